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
};

QTEST_GUILESS_MAIN(TestFailures)
#include "test_failures.moc"
