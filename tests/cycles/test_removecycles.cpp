// Cycle removal by nexus and weak arc (NexusFind::RemoveCycles): the worked
// example, the weak arc as the plain minimum, self-loops, networks without
// cycles, failures of the database and the spreadsheet, and real networks.
#include "engine/core/GlobalVar.h"
#include "engine/cycles/NexusFind.h"
#include "support/CycleRows.h"
#include "support/FlowMatrix.h"
#include "support/DiscardingOffice.h"
#include "support/RecordingHost.h"
#include "support/ScorFixture.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using zefo::DMatrix;
using zefo::test::RecordingHost;
using zefo::test::Arc;
using zefo::test::matrixOf;
using zefo::test::storedRows;
using Row = zefo::test::CycleRow;
using sheet::Value;

namespace {


void nameCompartments(int n) {
    GlobalVar::InitArrays(static_cast<std::int16_t>(n));
    for (int i = 1; i <= n; ++i) GlobalVar::CompName(i) = std::string(1, static_cast<char>('A' + i - 1));
}

const char* const kSheets[] = {"CycleAnalysis", "Residual", "feedingcycles", "acycmatliv"};

}  // namespace

class TestRemoveCycles : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    std::filesystem::path folder() const { return tmp_.path().toStdString(); }
    std::filesystem::path book() const { return folder() / "out.xls"; }
    std::filesystem::path db() const { return folder() / "dbCyc.db"; }

    // A host whose data folder is the temporary folder and whose in-memory
    // office holds the output workbook with its four cycle sheets.
    void prepare(RecordingHost& host) {
        host.data = folder();
        auto& wb = host.memory.files[book()];
        for (const char* name : kSheets) wb.add(name);
    }
    sheet::MemorySheetData& saved(RecordingHost& host, const char* name) {
        return *host.memory.files.at(book()).find(name);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        NexusFind::Reset();
        GlobalVar::Reset();
    }
    void cleanupTestCase() { NexusFind::Reset(); }

    // Flows 1->2 = 3, 2->1 = 4, 2->3 = 6, 3->1 = 6: one pass with weak arc 2
    // (residual 3), probabilities 0.6 and 0.4, shares 1.8 and 1.2.
    void workedExample() {
        nameCompartments(3);
        RecordingHost host;
        prepare(host);
        const DMatrix input = matrixOf(3, {{1, 2, 3}, {2, 1, 4}, {2, 3, 6}, {3, 1, 6}});
        DMatrix output;
        NexusFind::RemoveCycles(host, input, output, book(), "CycleAnalysis", "Residual");
        QVERIFY2(host.log.empty(), host.log.report().c_str());

        // The cycles in the order found: 3->1->2->3 from 3, then 2->1->2.
        const auto rows = storedRows(db());
        QCOMPARE(rows.size(), std::size_t{2});
        QCOMPARE(rows[0].idpath, std::string("-00007-00002-00006-"));
        QCOMPARE(rows[1].idpath, std::string("-00004-00002-"));
        for (const Row& r : rows) {
            QCOMPARE(r.removed, std::string("T"));
            QCOMPARE(r.weakarc, 2);
            QCOMPARE(r.value, 3.0);
        }
        const double eps = 1e-12;
        const double expected[4][4] = {{}, {0, 0, 0, 0}, {0, 2.8, 0, 4.2}, {0, 4.2, 0, 0}};
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) QVERIFY(std::abs(output(i, j) - expected[i][j]) < eps);

        auto& cyc = saved(host, "CycleAnalysis");
        QCOMPARE(cyc.at(2, 1), Value::of("C-> A-> B-> "));
        QCOMPARE(cyc.at(2, 2), Value::of("A-> B-> "));
        QCOMPARE(cyc.at(2, 3), Value::of(3.0));
        QCOMPARE(cyc.at(2, 4), Value::of(3.0));
        QCOMPARE(cyc.at(3, 1), Value::of("B-> A-> "));
        QCOMPARE(cyc.at(3, 2), Value::of("A-> B-> "));
        QCOMPARE(cyc.at(3, 3), Value::of(3.0));
        QCOMPARE(cyc.at(3, 4), Value::of(2.0));
        QCOMPARE(cyc.cells.size(), std::size_t{8});

        auto& res = saved(host, "Residual");
        QCOMPARE(res.at(2, 1), Value::of("Residual Flows"));
        QCOMPARE(res.at(8, 1), Value::of("Aggregated Cycles"));
        for (int i = 1; i <= 3; ++i) {
            const Value name = Value::of(std::string(1, static_cast<char>('A' + i - 1)));
            QCOMPARE(res.at(3, i + 1), name);
            QCOMPARE(res.at(i + 3, 1), name);
            QCOMPARE(res.at(9, i + 1), name);
            QCOMPARE(res.at(9 + i, 1), name);
            for (int j = 1; j <= 3; ++j) {
                QVERIFY(std::abs(res.at(i + 3, j + 1).number - expected[i][j]) < eps);
                QVERIFY(std::abs(res.at(9 + i, j + 1).number - (input(i, j) - expected[i][j])) < eps);
            }
        }
        QVERIFY(std::abs(res.at(11, 2).number - 1.2) < eps);  // aggregated 2->1
        QVERIFY(std::abs(res.at(10, 4).number - 0.0) < eps);

        QCOMPARE(host.memory.files.at(book()).saves, 1);
        QCOMPARE(host.memory.instancesStarted, 1);
        QVERIFY(host.memory.shown);
        QCOMPARE(host.viewers.size(), std::size_t{1});
        QCOMPARE(host.viewers[0].caption, std::string("Removed"));
        QCOMPARE(host.viewers[0].title, std::string("Removed"));
        QVERIFY(!NexusFind::CycConn.isOpen());
    }

    // The weak arc is the plain minimum: of equal residuals the first in
    // row-major order, a zero residual included. Here 1->2 and 2->1 tie, and
    // after the first pass 2->1 is left at 0 while still on the cycle
    // 3->2->1->3: that arc, not the next listed one, is the next weak arc, and
    // no residual falls below zero.
    void weakArcIsThePlainMinimum() {
        nameCompartments(3);
        RecordingHost host;
        prepare(host);
        const DMatrix input = matrixOf(3, {{1, 2, 1}, {1, 3, 5}, {2, 1, 1}, {3, 2, 5}});
        DMatrix output;
        NexusFind::RemoveCycles(host, input, output, book(), "CycleAnalysis", "Residual");
        QVERIFY2(host.log.empty(), host.log.report().c_str());
        const auto rows = storedRows(db());
        QCOMPARE(rows.size(), std::size_t{2});
        QCOMPARE(rows[0].idpath, std::string("-00008-00004-00003-"));
        QCOMPARE(rows[0].weakarc, 4);  // 2->1, residual 0 after the first pass
        QCOMPARE(rows[0].value, 1.0);
        QCOMPARE(rows[1].idpath, std::string("-00004-00002-"));
        QCOMPARE(rows[1].weakarc, 2);  // 1->2, tied with 2->1 and earlier in row order
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) QVERIFY(output(i, j) >= 0.0);
        QCOMPARE(output(1, 3), 5.0);
        QCOMPARE(output(3, 2), 5.0);
        // Rows continue across passes: the second pass wrote row 3.
        QCOMPARE(saved(host, "CycleAnalysis").at(3, 2), Value::of("B-> A-> "));
    }

    // Self-loops only: one pass, then the stop test ends (it counts only
    // cycles longer than one arc); the positive diagonal is 0 in the result
    // but shown unchanged in the residual sheet and the window.
    void selfLoopsOnly() {
        nameCompartments(2);
        RecordingHost host;
        prepare(host);
        const DMatrix input = matrixOf(2, {{1, 1, 1}, {1, 2, 2}, {2, 2, 3}});
        DMatrix output;
        NexusFind::RemoveCycles(host, input, output, book(), "CycleAnalysis", "Residual");
        const auto rows = storedRows(db());
        QCOMPARE(rows.size(), std::size_t{2});
        QCOMPARE(rows[0].idpath, std::string("-00001-"));
        QCOMPARE(rows[0].removed, std::string("T"));
        QCOMPARE(rows[0].weakarc, 1);
        QCOMPARE(rows[1].idpath, std::string("-00004-"));
        QCOMPARE(rows[1].removed, std::string("F"));
        QCOMPARE(output(1, 1), 0.0);
        QCOMPARE(output(2, 2), 0.0);
        QCOMPARE(output(1, 2), 2.0);
        QCOMPARE(host.viewers.at(0).values(2, 2), 3.0);
        QCOMPARE(saved(host, "Residual").at(5, 3), Value::of(3.0));
        QCOMPARE(saved(host, "CycleAnalysis").at(2, 1), Value::of("A-> "));
    }

    // No cycle (a negative diagonal element is no arc): the input comes back
    // unchanged, no workbook is opened and no window shown.
    void noCycle() {
        nameCompartments(3);
        RecordingHost host;
        prepare(host);
        const DMatrix input = matrixOf(3, {{1, 2, 1}, {2, 3, 2}, {2, 2, -1}});
        DMatrix output;
        NexusFind::RemoveCycles(host, input, output, book(), "CycleAnalysis", "Residual");
        QVERIFY(output == input);
        QCOMPARE(host.memory.instancesStarted, 0);
        QVERIFY(host.viewers.empty());
        QVERIFY(host.log.empty());
        QVERIFY(storedRows(db()).empty());
    }

    // A spreadsheet application that cannot start: the passes and the
    // residual sheet still run once, each loss recorded once.
    void spreadsheetCannotStart() {
        nameCompartments(3);
        RecordingHost host;
        prepare(host);
        host.memory.failStart = true;
        const DMatrix input = matrixOf(3, {{1, 2, 3}, {2, 1, 4}, {2, 3, 6}, {3, 1, 6}});
        DMatrix output;
        NexusFind::RemoveCycles(host, input, output, book(), "CycleAnalysis", "Residual");
        QVERIFY(std::abs(output(2, 1) - 2.8) < 1e-12);
        QCOMPARE(host.viewers.size(), std::size_t{1});
        QCOMPARE(host.log.entries().size(), std::size_t{3});
        const std::string report = host.log.report();
        QVERIFY(report.find("start the spreadsheet application") != std::string::npos);
        QVERIFY(report.find("write the cycle rows of the sheet CycleAnalysis (" + book().string() +
                            "): a row could not be written, the first is row 2: the spreadsheet application did not "
                            "start [2 times]") != std::string::npos);
        QVERIFY(report.find("write the sheet Residual") != std::string::npos);
    }

    // A workbook that cannot be opened, or one without the cycle sheet: no
    // pass runs, every stored cycle keeps "F", and the result is the input
    // with its positive diagonal set to 0, which the removal reports as its
    // failure; a residual sheet that is there still gets the input as
    // residual and zero aggregated flows.
    void workbookWithoutCycleSheet_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("workbook missing") << false;
        QTest::newRow("no cycle sheet") << true;
    }
    void workbookWithoutCycleSheet() {
        QFETCH(bool, opens);
        nameCompartments(3);
        RecordingHost host;
        host.data = folder();
        if (opens) host.memory.files[book()].add("Residual");
        const DMatrix input = matrixOf(3, {{1, 2, 3}, {2, 1, 4}, {2, 3, 6}, {3, 1, 6}, {3, 3, 2}});
        DMatrix output;
        NexusFind::RemoveCycles(host, input, output, book(), "CycleAnalysis", "Residual");
        const auto rows = storedRows(db());
        QCOMPARE(rows.size(), std::size_t{3});
        for (const Row& r : rows) QCOMPARE(r.removed, std::string("F"));
        DMatrix expected = input;
        expected(3, 3) = 0;
        QVERIFY(output == expected);
        QCOMPARE(host.viewers.size(), std::size_t{1});
        QCOMPARE(host.viewers[0].values(3, 3), 2.0);
        QVERIFY(!host.memory.shown);
        // The cyclic residual is reported as the removal's failure.
        const auto& entries = host.log.entries();
        QVERIFY(std::any_of(entries.begin(), entries.end(), [&](const zefo::Failure& f) {
            return f.step == "remove the cycles" && f.file == book().string() &&
                   f.reason.find("no sheet CycleAnalysis, so no cycle was removed") != std::string::npos;
        }));
        QCOMPARE(entries.size(), opens ? std::size_t{1} : std::size_t{2});
        if (!opens) return;
        auto& res = saved(host, "Residual");
        QCOMPARE(host.memory.files.at(book()).saves, 1);
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) {
                QCOMPARE(res.at(i + 3, j + 1), Value::of(input(i, j)));
                QCOMPARE(res.at(9 + i, j + 1), Value::of(0.0));
            }
    }

    // Cycles that would take more memory or disk than the budget gives them
    // (made small here) are not stored: the removal fails with what the
    // whole set needs (counted to the end, or only as far as the budget is
    // sure to be passed), its sheets untouched and the database empty and
    // sound, so that the next removal stores its cycles. 1 stands for plenty.
    void tooManyCyclesForTheBudget_data() {
        QTest::addColumn<qulonglong>("memory");
        QTest::addColumn<qulonglong>("disk");
        QTest::addColumn<QString>("need");
        QTest::newRow("memory") << qulonglong{100000} << qulonglong{1} << "all 2365 cycles would need about";
        QTest::newRow("disk") << qulonglong{1} << qulonglong{100000} << "all 2365 cycles would need about";
        QTest::newRow("far too little") << qulonglong{150} << qulonglong{1}
                                        << "its more than 11 cycles would need more than";
    }
    void tooManyCyclesForTheBudget() {
        QFETCH(qulonglong, memory);
        QFETCH(qulonglong, disk);
        QFETCH(QString, need);
        const std::uint64_t plenty = std::uint64_t{1} << 40;
        NexusFind::BudgetLimit = cycles::Budget{memory == 1 ? plenty : memory, disk == 1 ? plenty : disk};
        nameCompartments(7);
        RecordingHost host;
        prepare(host);
        DMatrix output;
        try {
            NexusFind::RemoveCycles(host, zefo::test::completeDigraph(7), output, book(), "CycleAnalysis", "Residual");
            QFAIL("the cycles were stored");
        } catch (const std::exception& e) {
            const std::string what = e.what();
            for (const std::string& part : {std::string("the network has too many cycles for this machine"),
                                            std::string("0 cycles were stored"), need.toStdString()})
                QVERIFY2(what.find(part) != std::string::npos, what.c_str());
        }
        QCOMPARE(NexusFind::StoredCount, 0);
        QVERIFY(storedRows(db()).empty());
        QVERIFY(saved(host, "CycleAnalysis").cells.empty());
        QVERIFY(host.viewers.empty());

        NexusFind::BudgetLimit.reset();
        NexusFind::RemoveCycles(host, matrixOf(3, {{1, 2, 3}, {2, 1, 4}}), output, book(), "CycleAnalysis",
                                "Residual");
        QCOMPARE(storedRows(db()).size(), std::size_t{1});
    }

    // A database that cannot be opened anywhere is a failure the run
    // reports; the cycles then cannot be stored, so the removal is skipped.
    // A data folder that cannot take the file moves it to the user's folder.
    void databaseFolders() {
        nameCompartments(3);
        const DMatrix input = matrixOf(3, {{1, 2, 3}, {2, 1, 4}});
        const std::filesystem::path user =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
        std::filesystem::remove_all(user / "dbCyc.db");  // what an earlier, failed run may have left
        {
            RecordingHost host;
            prepare(host);
            host.data = folder() / "missing" / "data";
            DMatrix output;
            NexusFind::RemoveCycles(host, input, output, book(), "CycleAnalysis", "Residual");
            QVERIFY2(host.log.empty(), host.log.report().c_str());
            QCOMPARE(storedRows(user / "dbCyc.db").size(), std::size_t{1});
        }
        std::filesystem::remove(user / "dbCyc.db");
        std::filesystem::create_directories(user / "dbCyc.db");  // a folder where the file should be
        std::filesystem::create_directories(folder() / "blocked" / "dbCyc.db");
        {
            RecordingHost host;
            prepare(host);
            host.data = folder() / "blocked";
            DMatrix output;
            try {
                NexusFind::RemoveCycles(host, input, output, book(), "CycleAnalysis", "Residual");
                QFAIL("the removal went on without a database");
            } catch (const cycles::DatabaseError& e) {
                QVERIFY(std::string(e.what()).find("the cycle removal and its sheets were skipped") !=
                        std::string::npos);
            }
            QCOMPARE(host.memory.instancesStarted, 0);
            QVERIFY(host.viewers.empty());
            QVERIFY(host.log.report().find("open the cycle database") != std::string::npos);
        }
        std::filesystem::remove_all(user / "dbCyc.db");
    }

    // Real networks: every cycle longer than one arc removed, no residual
    // below zero beyond rounding, and the rows past the sheet's last row
    // recorded once with their number.
    void realNetworks_data() {
        QTest::addColumn<QString>("network");
        for (const char* n : {"cone_spring", "oyster_reef", "chesapeake_bay_nitrogen", "okefenokee_swamp",
                              "mdloti_estuary_march2002"})
            QTest::newRow(n) << n;
    }
    void realNetworks() {
        QFETCH(QString, network);
        zefo::test::loadScor(zefo::test::scorFixture(network.toStdString()));
        const int lastRow = 65536;
        zefo::test::DiscardingOffice office({"CycleAnalysis", "Residual"}, lastRow);
        RecordingHost host(&office);
        host.data = folder();
        DMatrix output;
        NexusFind::RemoveCycles(host, GlobalVar::Flow, output, book(), "CycleAnalysis", "Residual");
        const int n = GlobalVar::NComp;
        double maxFlow = 0;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) maxFlow = std::max(maxFlow, GlobalVar::Flow(i, j));
        double lowest = 0;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) lowest = std::min(lowest, NexusFind::Resid(i, j));
        QVERIFY2(lowest >= -1e-9 * maxFlow, qPrintable(QString::number(lowest)));
        long long removed = 0, openLong = 0;
        for (const Row& r : storedRows(db())) {
            removed += r.removed == "T";
            openLong += r.removed == "F" && r.length > 1;
        }
        QCOMPARE(openLong, 0LL);
        QCOMPARE(office.lastRowWritten["Residual"], 2 * n + 6);
        const long long lost = removed + 1 - lastRow;
        if (lost > 0) {
            QCOMPARE(office.lastRowWritten["CycleAnalysis"], lastRow);
            QCOMPARE(host.log.entries().size(), std::size_t{1});
            const std::string report = host.log.report();
            QVERIFY(report.find("a row could not be written, the first is row " + std::to_string(lastRow + 1)) !=
                    std::string::npos);
            QCOMPARE(host.log.entries().at(0).count, static_cast<std::size_t>(lost));
        } else {
            QVERIFY2(host.log.empty(), host.log.report().c_str());
            QCOMPARE(office.cellsWritten["CycleAnalysis"], 4 * removed);
        }
        QVERIFY(office.shown);
    }
};

QTEST_GUILESS_MAIN(TestRemoveCycles)
#include "test_removecycles.moc"
