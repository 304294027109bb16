// Workbook to SCOR on workbooks laid out in memory: the text line by line,
// the skip rule, the indices, the missing sheets and the frame around it.
#include "converter/convert/QuarloMOD.h"
#include "convert/ConvertSupport.h"

#include <QtTest>

using namespace quarlo::test;

// Lets a workbook be a QTest data column: QFETCH takes values out of a QVariant, which needs the
// type known to Qt's meta-type system.
Q_DECLARE_METATYPE(sheet::MemoryWorkbookData)

namespace {

// A network of n compartments numbered 1..n in column A, named c1..cn,
// without values or flows.
sheet::MemoryWorkbookData network(int n, int living) {
    sheet::MemoryWorkbookData wb;
    auto& main = wb.add("Main");
    put(main, 2, 1, "Title");
    put(main, 4, 1, double(n));
    put(main, 7, 1, double(living));
    for (int k = 1; k <= n; ++k) {
        // Compartment k sits in row 9 + k, so c1 and its value cells are in row 10. Another number
        // in column A changes the index printed, not the row read.
        put(main, 9 + k, 1, double(k));
        main.cells[{9 + k, 2}] = sheet::Value::of("c" + std::to_string(k));
    }
    wb.add("FLOWS");
    return wb;
}

// What follows the names of a network without values or flows: four value sections, one for each
// of the columns C to F, each closed by -1 0., then the flow section closed by -1 -1 0.
QStringList emptySections() {
    return {" -1 0.", " -1 0.", " -1 0.", " -1 0.", " -1 -1 0."};
}

QStringList namesOf(int n) {
    QStringList out;
    for (int k = 1; k <= n; ++k) out << QStringLiteral("%1-c%1").arg(k);
    return out;
}

}  // namespace

// The data rows pair a workbook with the lines and the number of logged failures it should give;
// the other tests look at what surrounds the text. QuarloMOD keeps its compartment count from one
// conversion to the next, so the tests are independent of each other only through the Reset in
// init.
class TestWorkbookToScor : public QObject {
    Q_OBJECT
private slots:
    void init() { QuarloMOD::Reset(); }

    void lines_data() {
        QTest::addColumn<sheet::MemoryWorkbookData>("workbook");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("failures");

        {
            // Values and flows of each kind, with the worked value texts.
            auto wb = network(2, 1);
            auto& main = wb.sheets[0];
            wb.sheets[0].cells[{10, 2}] = sheet::Value::of(std::string("Phyto"));
            // Values print as three digits behind the point and an exponent: 1230 is .123 times
            // ten to the fourth, hence .123E+04, and 0.0456 becomes .456E-01.
            put(main, 10, 3, 1230);  // stock of 1
            put(main, 11, 3, 0.0);   // a stock of 0: no line
            put(main, 11, 5, 5);     // export of 2
            put(main, 10, 6, 0.5);
            put(main, 11, 6, 0.0456);
            put(main, 10, 8, 99);    // H and I are not read
            put(main, 10, 9, 98);
            auto& flows = wb.sheets[1];
            // A flow cell lies one row and one column past its pair: row 3, column 2 is from 2 to
            // 1. The expected order, 2 1 before 1 2, has the sheet read column by column.
            put(flows, 3, 2, 5);        // from 2 to 1
            // Rounding to three digits carries over here: 0.99999 becomes 1.00, so the digits go
            // back to .100 and the exponent rises to +01.
            put(flows, 2, 3, 0.99999);  // from 1 to 2
            put(flows, 2, 2, "  ");     // a blank text: skipped
            QTest::newRow("values and flows")
                << wb
                << QStringList{"/n/bay", "  2  1", "1-Phyto", "2-c2", "  1 .123E+04", " -1 0.", " -1 0.",
                               "  2 .500E+01", " -1 0.", "  1 .500E+00", "  2 .456E-01", " -1 0.",
                               "  2  1 .500E+01", "  1  2 .100E+01", " -1 -1 0."}
                << 0;
        }
        QTest::newRow("17 of which 13 living")
            << network(17, 13)
            << (QStringList{"/n/bay", " 17 13"} + namesOf(17) + emptySections()) << 0;
        {
            // Column A numbers the rows 5, 6, 7: values are indexed so, flows by position.
            auto wb = network(3, 3);
            for (int k = 1; k <= 3; ++k) {
                put(wb.sheets[0], 9 + k, 1, double(k + 4));
                put(wb.sheets[0], 9 + k, 4, 10.0 * k);
            }
            // Row 4, column 3 gives 3 and 2 by position; through column A the same cell would have
            // been 7 and 6.
            put(wb.sheets[1], 4, 3, 5);  // from 3 to 2
            QTest::newRow("column A numbered 5, 6, 7")
                << wb
                << QStringList{"/n/bay", "  3  3", "5-c1", "6-c2", "7-c3", " -1 0.", "  5 .100E+02",
                               "  6 .200E+02", "  7 .300E+02", " -1 0.", " -1 0.", " -1 0.",
                               "  3  2 .500E+01", " -1 -1 0."}
                << 0;
        }
        {
            auto wb = network(1, 1);
            wb.sheets.pop_back();
            QTest::newRow("no sheet flows")
                << wb << QStringList{"/n/bay", "  1  1", "1-c1", " -1 0.", " -1 0.", " -1 0.", " -1 0.", ""}
                << 0;
        }
        {
            auto wb = network(1, 1);
            wb.sheets.erase(wb.sheets.begin());
            QTest::newRow("no sheet main: flows of the count before (0)") << wb << QStringList{" -1 -1 0."} << 1;
        }
        {
            // A text that is a number counts as one; one that is not is written as it stands.
            auto wb = network(2, 2);
            put(wb.sheets[0], 10, 3, "12");
            put(wb.sheets[0], 11, 3, "lots");
            QTest::newRow("texts in value cells")
                << wb
                << (QStringList{"/n/bay", "  2  2", "1-c1", "2-c2", "  1 .120E+02", "  2 lots", " -1 0.",
                                " -1 0.", " -1 0.", " -1 0.", " -1 -1 0."})
                << 1;
        }
        {
            auto wb = network(1, 1);
            put(wb.sheets[0], 10, 2, "two\nlines");
            QTest::newRow("a name on two lines stays one line")
                << wb << (QStringList{"/n/bay", "  1  1", "1-two lines"} + emptySections()) << 0;
        }
        {
            auto wb = network(1, 1);
            // 1000 is written whole behind a blank, which makes the line longer than fields of
            // three characters would, and one failure is logged. Only the filled row 10 yields a
            // name.
            put(wb.sheets[0], 4, 1, 1000);
            QTest::newRow("more compartments than the fields hold")
                << wb << (QStringList{"/n/bay", " 1000  1"} + emptySections()) << 1;
        }
        {
            auto wb = network(1, 1);
            // The text goes into the count line as it stands while the kept count stays 0. The
            // name 1-c1 is still expected, so the name lines do not depend on that count.
            put(wb.sheets[0], 4, 1, "many");
            QTest::newRow("a count that is no number keeps the count before (0)")
                << wb << (QStringList{"/n/bay", " many  1"} + emptySections()) << 1;
        }
    }
    void lines() {
        QFETCH(sheet::MemoryWorkbookData, workbook);
        QFETCH(QStringList, lines);
        QFETCH(int, failures);
        Conversion run;
        run.office.files["/n/bay.xls"] = workbook;
        QuarloMOD::WorkbookToScor(run.context, QStringLiteral("/n/bay.xls"));
        QCOMPARE(scorLines(run.view.text), lines);
        QCOMPARE(int(run.log.size()), failures);
    }

    void framesTheConversion() {
        Conversion run;
        run.office.files["/n/a.xls"] = network(2, 2);
        run.office.files["/n/b.xls"] = network(1, 1);
        QuarloMOD::WorkbookToScor(run.context, QStringLiteral("/n/a.xls"));
        // The frame closes in the reverse order of its opening, cursor first. These checks come
        // before the second conversion, which shares the view and the office and would add to
        // their counts.
        QCOMPARE(run.view.events, (std::vector<std::string>{"wait shown", "cursor wait", "cursor normal", "wait hidden"}));
        QCOMPARE(run.view.repaints, 1);
        QCOMPARE(run.office.instancesQuit, 1);
        QCOMPARE(run.office.files["/n/a.xls"].saves, 0);  // never saved
        QCOMPARE(int(QuarloMOD::NumComp), 2);
        // A second conversion replaces the text.
        QuarloMOD::WorkbookToScor(run.context, QStringLiteral("/n/b.xls"));
        QCOMPARE(scorLines(run.view.text).first(), QStringLiteral("/n/b"));
        QVERIFY(!run.view.text.contains(QStringLiteral("c2")));
        QVERIFY(run.log.empty());
    }

    void countIsKeptForAWorkbookWithoutMain() {
        Conversion run;
        run.office.files["/n/a.xls"] = network(2, 2);
        auto flowsOnly = network(2, 2);
        flowsOnly.sheets.erase(flowsOnly.sheets.begin());
        // With Main erased, sheets[0] is FLOWS, and row 3, column 3 is the flow from 2 to 2. It is
        // reached only because the count 2 of a.xls is still held.
        put(flowsOnly.sheets[0], 3, 3, 7);
        run.office.files["/n/f.xls"] = flowsOnly;
        QuarloMOD::WorkbookToScor(run.context, QStringLiteral("/n/a.xls"));
        QuarloMOD::WorkbookToScor(run.context, QStringLiteral("/n/f.xls"));
        QCOMPARE(scorLines(run.view.text), (QStringList{"  2  2 .700E+01", " -1 -1 0."}));
    }

    void aWorkbookThatCannotOpenLeavesTheBoxAsItWasAndSaysSo() {
        Conversion run;
        run.view.text = QStringLiteral("an earlier conversion\r\n");
        // No workbook is registered under this path, so opening fails and the call returns false.
        // The earlier text must survive, so the box may be replaced only once the workbook is
        // open.
        QVERIFY(!QuarloMOD::WorkbookToScor(run.context, QStringLiteral("/n/missing.xls")));
        QCOMPARE(run.view.text, QStringLiteral("an earlier conversion\r\n"));
        QVERIFY(!run.log.empty());
        QCOMPARE(run.log.entries().front().step, std::string("open the workbook"));
        QCOMPARE(run.log.entries().front().file, std::string("/n/missing.xls"));
        QCOMPARE(run.view.waitVisible, false);
        QCOMPARE(run.view.waitCursor, false);
    }

    void valueTextsIgnoreTheLocale() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Conversion run;
        auto wb = network(1, 1);
        put(wb.sheets[0], 10, 3, 1234.5);
        run.office.files["/n/bay.xls"] = wb;
        QuarloMOD::WorkbookToScor(run.context, QStringLiteral("/n/bay.xls"));
        // The default locale is process-wide and a failed QCOMPARE leaves the function at once, so
        // it goes back to C before the check.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(scorLines(run.view.text).at(3), QStringLiteral("  1 .123E+04"));
    }
};

QTEST_GUILESS_MAIN(TestWorkbookToScor)
#include "test_workbook_to_scor.moc"
