// SCOR to workbook against a template laid out in memory: counts, names,
// the value and flow sections, unreadable numbers, the end of the text, and
// bad input of every shape.
#include "converter/convert/QuarloMOD.h"
#include "convert/ConvertSupport.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace quarlo::test;

namespace {

// One cell the conversion must have left as given: sheet, row, column, value.
struct Cell {
    std::string sheet;
    int row;
    int col;
    sheet::Value value;
};
using Cells = std::vector<Cell>;

// These paths exist only in the in-memory office. kTemplate must be the path the conversion forms
// from kData, or the template is not found.
const std::filesystem::path kData = "/data";
const std::filesystem::path kTemplate = "/data/networkinput.xls";
const QString kOut = QStringLiteral("/out/net.xls");

sheet::Value num(double x) { return sheet::Value::of(x); }
sheet::Value txt(const char* s) { return sheet::Value::of(std::string(s)); }
const sheet::Value kEmpty = sheet::Value::empty();

// No line end follows the last line. A case that wants one adds an empty string at the end of its
// list.
QString crlf(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

// Lines of a small text: title, counts, names, then what the case adds.
QString network(const QString& counts, const QStringList& names, const QStringList& rest) {
    return crlf(QStringList{QStringLiteral("title"), counts} + names + rest);
}

// The base class is built first, so the office and the view exist when the body lays in the
// template and the text. Each Run has its own office, and no case sees another's files.
struct Run : Conversion {
    explicit Run(const QString& text) : Conversion(kData) {
        office.files[kTemplate] = networkTemplate();
        view.text = text;
    }
    void convert(const QString& path = kOut) { QuarloMOD::ScorToWorkbook(context, path); }
    // Searches with find so that a missing result gives null and is not created by the lookup. It
    // looks only under kOut, whatever path convert was given.
    sheet::MemoryWorkbookData* saved() {
        auto it = office.files.find(kOut.toStdString());
        return it == office.files.end() ? nullptr : &it->second;
    }
};

}  // namespace

Q_DECLARE_METATYPE(Cells)

class TestScorToWorkbook : public QObject {
    Q_OBJECT
private slots:
    // A row lists just the cells that matter to its case; other cells are not checked. Sections
    // one to four fill columns 3 to 6 of main, and the fifth fills flows.
    void cells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Cells>("cells");
        // Ends all five sections at once: four value sections with " -1 0." and the flow section
        // with " -1 -1 0.".
        const QStringList none{" -1 0.", " -1 0.", " -1 0.", " -1 0.", " -1 -1 0."};

        QTest::newRow("counts with blanks") << network(" 17 13", {}, {}) << Cells{{"main", 4, 1, num(17)}, {"main", 7, 1, num(13)}};
        QTest::newRow("counts 100 50") << network("100 50", {}, {}) << Cells{{"main", 4, 1, num(100)}, {"main", 7, 1, num(50)}};
        // With no blank to divide them, "150100" gives its first three characters, 150, and its
        // last three, 100.
        QTest::newRow("counts without blank") << network("150100", {}, {}) << Cells{{"main", 4, 1, num(150)}, {"main", 7, 1, num(100)}};
        // Without a blank the first and the last 3 characters, even where they overlap.
        QTest::newRow("four characters: first and last three") << network("  1285", {}, {}) << Cells{{"main", 4, 1, num(128)}, {"main", 7, 1, num(285)}};
        QTest::newRow("five characters: first and last three") << network("12345", {}, {}) << Cells{{"main", 4, 1, num(123)}, {"main", 7, 1, num(345)}};
        // Only the first blank divides: the rest, "1 3", closes up to 13.
        QTest::newRow("blanks after the first are removed") << network("17 1 3", {}, {}) << Cells{{"main", 4, 1, num(17)}, {"main", 7, 1, num(13)}};
        QTest::newRow("one digit counts twice") << network("5", {}, {}) << Cells{{"main", 4, 1, num(5)}, {"main", 7, 1, num(5)}};
        // With a count of 0 no line is taken as a name, so "n1" leaves row 10 empty.
        QTest::newRow("unreadable counts are 0")
            << network("x y", {"n1"}, none) << Cells{{"main", 4, 1, num(0)}, {"main", 7, 1, num(0)}, {"main", 10, 2, kEmpty}};
        // The name is stored whole, number included. The text's own title does not replace the
        // template's.
        QTest::newRow("name keeps its number")
            << network("  1  1", {"1-Phytoplankton"}, none)
            << Cells{{"main", 10, 2, txt("1-Phytoplankton")}, {"main", 2, 1, txt("Template title")}};
        // The first terminator closes section one, so index 3 lands in row 9 + 3 = 12 of column 4.
        // Column 3 stays empty, and the template's cell in column 7 survives.
        QTest::newRow("value line into the second section")
            << network("  3  3", {"A", "B", "C"}, {" -1 0.", "  3 .250E+03", " -1 0.", " -1 0.", " -1 0.", " -1 -1 0."})
            << Cells{{"main", 12, 4, num(250)}, {"main", 12, 3, kEmpty}, {"main", 10, 7, txt("kept")}};
        // From 2 to 1 means row 3, column 2, and .500E+01 is 5. The mirrored cell is checked too,
        // so swapped indices would show.
        QTest::newRow("flow line")
            << network("  2  2", {"A", "B"}, {" -1 0.", " -1 0.", " -1 0.", " -1 0.", "  2  1 .500E+01", " -1 -1 0."})
            << Cells{{"flows", 3, 2, num(5)}, {"flows", 2, 3, kEmpty}};
        // Index 2.5 rounds to the even 2, so 7 goes to row 11. The value "1,5" cannot be read, and
        // row 12 therefore gets the 7 of the line before.
        QTest::newRow("point first, halves to even, comma unreadable")
            << network("3 3", {"A", "B", "C"},
                       {"1 .5", "2.5 7", "3 1,5", " -1 0.", " -1 0.", " -1 0.", " -1 0.", "  1  1 2E1", " -1 -1 0."})
            << Cells{{"main", 10, 3, num(0.5)}, {"main", 11, 3, num(7)}, {"main", 12, 3, num(7)},
                     {"flows", 2, 2, num(20)}};
        // The index stays 2 from the line before, so the 9 overwrites the 4 in row 11.
        QTest::newRow("unreadable index: the cell of the line before")
            << network("3 3", {"A", "B", "C"}, {"2 4", "x 9", " -1 0."})
            << Cells{{"main", 11, 3, num(9)}, {"main", 10, 3, kEmpty}};
        QTest::newRow("unreadable first index writes nothing (index 0)")
            << network("3 3", {"A", "B", "C"}, {"x 9", "1 4", " -1 0."})
            << Cells{{"main", 9, 3, kEmpty}, {"main", 10, 3, num(4)}};
        // The index left over from the terminator is -1, so "x 9" ends section two at once. "2 8"
        // then belongs to section three and is written in column 5, not 4.
        QTest::newRow("unreadable first index of a later section ends it")
            << network("3 3", {"A", "B", "C"}, {"1 4", " -1 0.", "x 9", "2 8", " -1 0.", " -1 0.", " -1 0."})
            << Cells{{"main", 10, 3, num(4)}, {"main", 11, 4, kEmpty}, {"main", 11, 5, num(8)}};
        // "-5 1" is passed over and the section goes on to "2 6", but "-10 1" begins with -1 and
        // ends it. That is why only three terminators follow before the flow lines.
        QTest::newRow("indices outside 1..n write nothing")
            << network("2 2", {"A", "B"}, {"0 1", "3 1", "-5 1", "2 6", "-10 1", " -1 0.", " -1 0.", " -1 0.",
                                            "3 1 5", "1 0 5", "1 2 6", " -1 -1 0."})
            << Cells{{"main", 9, 3, kEmpty}, {"main", 12, 3, kEmpty}, {"main", 10, 3, kEmpty}, {"main", 11, 3, num(6)},
                     {"flows", 4, 2, kEmpty}, {"flows", 2, 1, kEmpty}, {"flows", 2, 3, num(6)}};
        QTest::newRow("text ends after the names")
            << network("2 1", {"A", "B"}, {}) << Cells{{"main", 4, 1, num(2)}, {"main", 11, 2, txt("B")}, {"main", 10, 3, kEmpty}};
        // Once the text has run out, the last line is used again for each remaining name.
        QTest::newRow("text runs out in the names: last line again")
            << network("3 1", {"A"}, {}) << Cells{{"main", 10, 2, txt("A")}, {"main", 11, 2, txt("A")}, {"main", 12, 2, txt("A")}};
        // The text now ends in a line end, so the line used again is the empty one.
        QTest::newRow("text ends with a line end in the names: empty names")
            << network("3 1", {"A", ""}, {}) << Cells{{"main", 10, 2, txt("A")}, {"main", 11, 2, kEmpty}, {"main", 12, 2, kEmpty}};
        // Indices are three characters wide: " 81100" is from 81 to 100, written at row 82, column
        // 101. In "100 5 4" blanks divide the fields, giving from 100 to 5.
        QTest::newRow("flow fields run together by a target of 100 or more")
            << network("120 120", QStringList(120, QStringLiteral("n")), {" -1 0.", " -1 0.", " -1 0.", " -1 0.", " 81100 .136E-04", "  1100 2", "120119 3",
                                      "100 5 4", " -1 -1 0."})
            << Cells{{"flows", 82, 101, num(0.0000136)}, {"flows", 2, 101, num(2)}, {"flows", 121, 120, num(3)},
                     {"flows", 101, 6, num(4)}};
        // The last line counts even though no terminator follows it.
        QTest::newRow("flows without terminator")
            << network("2 2", {"A", "B"}, {" -1 0.", " -1 0.", " -1 0.", " -1 0.", "1 2 3", "2 1 4"})
            << Cells{{"flows", 2, 3, num(3)}, {"flows", 3, 2, num(4)}};
        // Unlike a name, a value line is not used again: "1 3" fills column 3, and the sections
        // after it stay empty.
        QTest::newRow("last line taken ends every later section")
            << network("2 2", {"A", "B"}, {"1 3"}) << Cells{{"main", 10, 3, num(3)}, {"main", 10, 4, kEmpty}, {"flows", 2, 2, kEmpty}};
        QTest::newRow("blank rest ends the sections")
            << (network("2 2", {"A", "B"}, {"1 3"}) + QStringLiteral("\r\n   \r\n  "))
            << Cells{{"main", 10, 3, num(3)}, {"main", 10, 4, kEmpty}};
        // "-1" alone has no readable index; it writes nothing all the same.
        QTest::newRow("a line beginning -1 ends its section")
            << network("2 2", {"A", "B"}, {"1 3", "-1", "2 4", " -1 0."})
            << Cells{{"main", 10, 3, num(3)}, {"main", 11, 3, kEmpty}, {"main", 11, 4, num(4)}};
        // 30000 still fits a signed 16-bit number, so it is read and then cut; a number beyond
        // 32767 takes the path of the next case and becomes 0.
        QTest::newRow("a huge count is cut to 999")
            << network("30000 5", {}, {}) << Cells{{"main", 4, 1, num(999)}, {"main", 7, 1, num(5)}};
        QTest::newRow("a count past 16 bits is unreadable")
            << network("99999 5", {"A"}, {}) << Cells{{"main", 4, 1, num(0)}, {"main", 10, 2, kEmpty}};
        QTest::newRow("empty text") << QString() << Cells{{"main", 4, 1, num(0)}, {"main", 7, 1, num(0)}};
    }
    void cells() {
        QFETCH(QString, text);
        QFETCH(Cells, cells);
        Run run(text);
        run.convert();
        auto* saved = run.saved();
        // Even a text with nothing usable in it must produce a workbook, so this holds for each
        // row, the empty text included.
        QVERIFY(saved);
        for (const Cell& c : cells) {
            auto* s = saved->find(c.sheet);
            QVERIFY(s);
            const sheet::Value got = s->at(c.row, c.col);
            // The message prints both text and number because a value may hold either, and a text
            // "5" would otherwise look like the number 5.
            if (!(got == c.value))
                QFAIL(qPrintable(QStringLiteral("%1 (%2, %3): got \"%4\" %5")
                                     .arg(QString::fromStdString(c.sheet))
                                     .arg(c.row)
                                     .arg(c.col)
                                     .arg(QString::fromStdString(got.text))
                                     .arg(got.number)));
        }
        QCOMPARE(run.view.text, text);  // the box is not changed
    }

    void savesACopyAndKeepsTheTemplate() {
        Run run(network("1 1", {"A"}, {"1 5", " -1 0.", " -1 0.", " -1 0.", " -1 0.", " -1 -1 0."}));
        run.convert();
        QVERIFY(run.saved());
        QCOMPARE(run.office.files[kTemplate].saves, 0);
        // The text writes 5 to this cell of the copy, so an empty cell here shows that the
        // template in memory was not altered.
        QCOMPARE(run.office.files[kTemplate].find("main")->at(10, 3), kEmpty);
        QCOMPARE(run.office.instancesQuit, 1);
        QVERIFY(run.log.empty());
    }

    void unreadableLinesAreCountedOnce() {
        QStringList rest;
        // Each line has a different unreadable value, so the failures can become one entry only if
        // they are grouped by kind and not by their text.
        for (int i = 0; i < 1000; ++i) rest << QStringLiteral("1 x%1").arg(i);
        rest << " -1 0." << " -1 0." << " -1 0." << " -1 0." << " -1 -1 0.";
        Run run(network("1 1", {"A"}, rest));
        run.convert();
        QCOMPARE(run.log.entries().size(), std::size_t(1));
        QCOMPARE(run.log.entries()[0].count, std::size_t(1000));
        QVERIFY(QString::fromStdString(run.log.entries()[0].reason).contains(QStringLiteral("line 4")));
        QVERIFY(QString::fromStdString(run.log.report()).contains(QStringLiteral("[1000 times]")));
    }

    // A text that ends before its last terminator is still written as far
    // as it goes, but recorded once as incomplete, naming what was missing.
    void incompleteTextsAreRecorded_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("missing");  // in the record; empty for a complete text
        const QStringList values{" -1 0.", " -1 0.", " -1 0.", " -1 0."};
        QTest::newRow("complete") << network(" 2 2", {"A", "B"}, values + QStringList{" 2 1 .5E+01", " -1 -1 0."})
                                  << QString();
        QTest::newRow("cut in a flow line")
            << network(" 2 2", {"A", "B"}, values + QStringList{" 1 2 .5E+01", " 2 1 52"})
            << "it ends in the flow section, at line 10 \"2 1 52\", before the section's terminator \" -1 -1 0.\"";
        QTest::newRow("no flow section") << network(" 2 2", {"A", "B"}, values)
                                         << "it ends before the flow section";
        QTest::newRow("cut in the imports")
            << network(" 2 2", {"A", "B"}, {" -1 0.", " 1 .5E+01"})
            << "it ends in the imports section, at line 6";
        QTest::newRow("names run out") << network(" 3 3", {"A"}, {}) << "it ends after 1 of the 3 names: names 2 to 3";
    }
    void incompleteTextsAreRecorded() {
        QFETCH(QString, text);
        QFETCH(QString, missing);
        Run run(text);
        run.convert();
        QVERIFY(run.saved());
        const QString report = QString::fromStdString(run.log.report());
        if (missing.isEmpty()) {
            QVERIFY2(run.log.empty(), qPrintable(report));
        } else {
            // One cut gives one record, even when several later sections are missing as well.
            QCOMPARE(run.log.size(), std::size_t(1));
            QVERIFY2(report.contains(QStringLiteral("the text is incomplete: ") + missing), qPrintable(report));
        }
    }

    void missingTemplateWritesNothingAndSaysSo() {
        Run run(network("1 1", {"A"}, {}));
        // Run has already laid in the template, so it is removed here. The table must still be
        // empty afterwards, which shows that no output was saved.
        run.office.files.clear();
        run.convert();
        QVERIFY(run.office.files.empty());
        QCOMPARE(run.log.entries().front().step, std::string("open the template"));
        QCOMPARE(run.log.entries().front().file, kTemplate.string());
    }

    void templateWithoutMainIsSavedUnchanged() {
        Run run(network("1 1", {"A"}, {" -1 0.", " -1 0.", " -1 0.", " -1 0.", "1 1 5"}));
        auto& t = run.office.files[kTemplate];
        // networkTemplate adds main first, so the first sheet is the one to erase.
        t.sheets.erase(t.sheets.begin());
        run.convert();
        QVERIFY(run.saved());
        // The text holds a flow of 5 from 1 to 1, which belongs in this cell. Without main it is
        // not written, although the sheet flows is there.
        QCOMPARE(run.saved()->find("flows")->at(2, 2), kEmpty);
    }

    // Texts of any shape end, and write only inside the counted block.
    void noiseNeverWritesOutsideTheBlock() {
        // The fixed seed gives the same 300 texts in each run, so a failure can be repeated.
        QRandomGenerator rng(42);
        // The draw below uses the literal 14, which must match the number of pieces. A lone CR or
        // LF is among them, so broken line ends occur too.
        const char* pieces[] = {" ", "\r\n", "\r", "\n", "-1", "1", "2", ".5E+01", "999", "-", "E", "x", "\xe4", "0"};
        for (int round = 0; round < 300; ++round) {
            QString text;
            const int len = int(rng.bounded(200));
            for (int i = 0; i < len; ++i) text += QString::fromLatin1(pieces[rng.bounded(14)]);
            Run run(text);
            run.convert();
            auto* saved = run.saved();
            QVERIFY(saved);
            // The bound is the count the conversion itself wrote, which noise may make 0; then no
            // name, value or flow cell may be written at all.
            const double n = saved->find("main")->at(4, 1).number;
            // Only names and values are checked. Column 1 holds the template's numbers down to row
            // 29 and column 7 its kept cell, both outside this range. With a count of 2 the last
            // row allowed is 11.
            for (const auto& [rc, v] : saved->find("main")->cells)
                if (rc.first >= 10 && rc.second >= 2 && rc.second <= 6) QVERIFY(rc.first <= 9 + n);
            // The corner label comes from the template and is skipped. With a count of 2 the flows
            // must lie in rows and columns 2 to 3.
            for (const auto& [rc, v] : saved->find("flows")->cells)
                if (rc != std::pair{1, 1}) QVERIFY(rc.first >= 2 && rc.first <= 1 + n && rc.second >= 2 && rc.second <= 1 + n);
        }
    }

    void tenMegabytesOfNoise() {
        QByteArray noise(10 * 1024 * 1024, '\0');
        QRandomGenerator rng(9);
        // All 256 byte values can occur, control characters and further line ends included.
        for (char& c : noise) c = char(rng.bounded(256));
        // A text that passes the counts and names, then noise in short lines.
        for (qsizetype i = 0; i < noise.size(); i += 40) noise[i] = '\r', noise[i + 1] = '\n';
        // The noise itself starts with CR LF, so the first of the five names is empty. Latin-1
        // turns each byte into one character, so none is rejected or merged. Only the end of the
        // conversion and the saved workbook are checked, not the cells.
        Run run(QStringLiteral("t\r\n 5 5\r\n") + QString::fromLatin1(noise));
        run.convert();
        QVERIFY(run.saved());
    }
};

QTEST_GUILESS_MAIN(TestScorToWorkbook)
#include "test_scor_to_workbook.moc"
