// The record of skipped failures and the report the user reads.
#include "base/core/Failures.h"

#include <QtTest>

#include <stdexcept>

using zefo::FailureLog;

class TestFailures : public QObject {
    Q_OBJECT
private slots:
    void skipRecordsAndGoesOn() {
        FailureLog log;
        int after = 0;
        QVERIFY(!zefo::skipOnFailure(log, "write B2", "/o.xls", [] { throw std::runtime_error("disk full"); }));
        QVERIFY(zefo::skipOnFailure(log, "write B3", "/o.xls", [&] { ++after; }));
        QCOMPARE(after, 1);
        QCOMPARE(log.size(), std::size_t(1));
        QCOMPARE(log.report(), std::string("- write B2 (/o.xls): disk full\n"));
    }

    void interruptionIsNoFailure() {
        FailureLog log;
        bool passed = false;
        try {
            zefo::skipOnFailure(log, "search", "", [] { throw zefo::Interrupted{}; });
        } catch (const zefo::Interrupted&) {
            passed = true;
        }
        QVERIFY(passed);
        QVERIFY(log.empty());
    }

    void repeatsAreCountedAndTheReportStaysShort() {
        FailureLog log;
        for (int i = 0; i < 5; ++i) log.add("read a cell", "/n.xls", "type mismatch");
        for (int i = 0; i < 1000; ++i) log.add("write row " + std::to_string(i), "/o.xls", "outside the sheet");
        QCOMPARE(log.size(), std::size_t(1005));
        const std::string report = log.report();
        QVERIFY(report.find("- read a cell (/n.xls): type mismatch [5 times]\n") == 0);
        QCOMPARE(std::count(report.begin(), report.end(), '\n'), 26L);  // 25 lines and the rest counted
        QVERIFY(report.find("- and 976 further failures\n") != std::string::npos);
        log.clear();
        QVERIFY(log.empty());
        QCOMPARE(log.report(), std::string());
    }

    // A hot loop pays nothing for a step's text while it succeeds; the text
    // is made only for a step that failed.
    void stepTextsAreMadeOnlyOnFailure() {
        FailureLog log;
        int made = 0;
        auto name = [&] {
            ++made;
            return std::string("write row 7");
        };
        for (int i = 0; i < 1000; ++i) zefo::skipOnFailure(log, name, "/o.xls", [] {});
        QCOMPARE(made, 0);
        zefo::skipOnFailure(log, name, "/o.xls", [] { throw std::runtime_error("outside the sheet"); });
        QCOMPARE(made, 1);
        QCOMPARE(log.report(), std::string("- write row 7 (/o.xls): outside the sheet\n"));
    }

    // Under a caller's key, failures whose texts vary are one entry, counted,
    // with the texts of the first; other keys and other texts stay apart.
    void keyedFailuresGroup() {
        FailureLog log;
        const auto bad = FailureLog::key("an unreadable value");
        int made = 0;
        for (int line = 4; line < 1004; ++line)
            log.add(bad, "read the SCOR text", "/n.dat", [&] {
                ++made;
                return "an unreadable value, the first is line " + std::to_string(line);
            });
        log.add(FailureLog::key("an unreadable index"), "read the SCOR text", "/n.dat", "an unreadable index");
        log.add("read the SCOR text", "/n.dat", "an unreadable value, the first is line 4", 2);
        QCOMPARE(made, 1);
        QCOMPARE(log.size(), std::size_t(1003));
        QCOMPARE(log.entries().size(), std::size_t(3));
        QCOMPARE(log.entries()[0].count, std::size_t(1000));
        QCOMPARE(log.entries()[2].count, std::size_t(2));
        QCOMPARE(log.report(), std::string("- read the SCOR text (/n.dat): an unreadable value, the first is line 4 [1000 times]\n"
                                           "- read the SCOR text (/n.dat): an unreadable index\n"
                                           "- read the SCOR text (/n.dat): an unreadable value, the first is line 4 [2 times]\n"));
    }

    // A key first met when the list of distinct failures is full is still
    // kept: its later failures are counted without making their texts again.
    void keyedFailuresAfterAFullListAreOnlyCounted() {
        FailureLog log;
        for (int i = 0; i < 1000; ++i) log.add("write row " + std::to_string(i), "/o.xls", "outside the sheet");
        int made = 0;
        for (int i = 0; i < 500; ++i)
            log.add(FailureLog::key("late"), [&] {
                ++made;
                return std::string("read a late cell");
            }, "/o.xls", "type mismatch");
        QCOMPARE(made, 1);
        QCOMPARE(log.size(), std::size_t(1500));
        QVERIFY(log.report().find("- and ") != std::string::npos);
    }

    // Whatever was recorded, the report fits a message box: at most 25
    // lines and a count of the rest, no line broken or longer than 300
    // characters and its count.
    void reportFitsTheScreen_data() {
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("last");
        QTest::newRow("one cell of every column of a wide sheet")
            << 58000 << 1 << "type mismatch" << 26 << "- and 57975 further failures";
        QTest::newRow("one failure repeated")
            << 1 << 58000 << "type mismatch" << 1 << "- step 0 (/n.xls): type mismatch [58000 times]";
        QTest::newRow("a reason of many lines")
            << 1 << 1 << QString("\"1\n2\n3\" is not a number").repeated(2) << 1
            << "- step 0 (/n.xls): \"1 2 3\" is not a number\"1 2 3\" is not a number";
        QTest::newRow("a reason of a whole column's text")
            << 2 << 3 << QString("x").repeated(100000) << 2
            << "- step 1 (/n.xls): " + QString("x").repeated(300 - 19) + "... [3 times]";
    }
    void reportFitsTheScreen() {
        QFETCH(int, distinct);
        QFETCH(int, repeats);
        QFETCH(QString, reason);
        QFETCH(int, lines);
        QFETCH(QString, last);
        FailureLog log;
        for (int i = 0; i < distinct; ++i)
            for (int r = 0; r < repeats; ++r)
                log.add("step " + std::to_string(i), "/n.xls", reason.toStdString());
        const QStringList shown = QString::fromStdString(log.report()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(shown.size(), lines);
        QCOMPARE(shown.back(), last);
        for (const QString& line : shown) QVERIFY(line.size() <= 300 + 20);
    }
};

QTEST_GUILESS_MAIN(TestFailures)
#include "test_failures.moc"
