// The workbook reader's rules on small workbooks laid out in memory.
#include "engine/core/GlobalVar.h"
#include "engine/core/Reader.h"
#include "support/RecordingHost.h"

#include <QtTest>

using zefo::test::RecordingHost;
namespace G = GlobalVar;

namespace {

// Lays out a network in which each number tells its own cell, so a value read from the wrong row
// or column shows at once.
sheet::MemoryWorkbookData network(const std::string& mainName, const std::string& flowsName, int n,
                                  int nLiving) {
    sheet::MemoryWorkbookData wb;
    auto& main = wb.add(mainName);
    main.cells[{2, 1}] = sheet::Value::of(std::string("Test net"));
    main.cells[{4, 1}] = sheet::Value::of(double(n));
    main.cells[{7, 1}] = sheet::Value::of(double(nLiving));
    for (int k = 1; k <= n; ++k) {
        main.cells[{9 + k, 2}] = sheet::Value::of("c" + std::to_string(k));
        // Compartment 2 in column 3 holds 2 * 10 + 3 = 23.
        for (int col = 3; col <= 9; ++col) main.cells[{9 + k, col}] = sheet::Value::of(k * 10.0 + col);
    }
    auto& flows = wb.add(flowsName);
    // Goes two rows and columns beyond n, so a reader that does not stop at the count would find
    // values there.
    for (int i = 1; i <= n + 2; ++i)
        for (int j = 1; j <= n + 2; ++j) flows.cells[{i + 1, j + 1}] = sheet::Value::of(i * 100.0 + j);
    return wb;
}

}  // namespace

class TestReader : public QObject {
    Q_OBJECT
private slots:
    // The network lives in module state, so each test has to start from an empty one.
    void init() { G::Reset(); }

    void readsCountsNamesVectorsAndFlows() {
        RecordingHost host;
        // The sheet names differ in case from the "main" and "flows" used elsewhere; both must be
        // found.
        host.memory.files["/n.xls"] = network("MAIN", "Flows", 3, 2);
        QuarloMOD::ReadNetworkXls(host, "/n.xls");
        QCOMPARE(QuarloMOD::NetName, std::string("Test net"));
        QCOMPARE(int(G::NComp), 3);
        QCOMPARE(int(G::NLiving), 2);
        QCOMPARE(G::CompName(3), std::string("c3"));
        // The values name their columns: biomass comes from column 3, import from 4, UnbalOut from
        // 8 and UnbalIn from 9.
        QCOMPARE(G::Biomass(2), 23.0);
        QCOMPARE(G::Import(1), 14.0);
        QCOMPARE(G::UnbalOut(3), 38.0);
        QCOMPARE(G::UnbalIn(3), 39.0);
        // The flow from 2 to 3 stands in row 3, column 4, one further each way than its indices.
        QCOMPARE(G::Flow(2, 3), 203.0);
        QCOMPARE(G::Flow.ubound1(), 3);  // only the counted rows and columns are read
        // Three more than the count of 3.
        QCOMPARE(G::ExtFlow.ubound1(), 6);
        QVERIFY(host.log.empty());
        QCOMPARE(host.viewers.size(), std::size_t(1));
        QCOMPARE(host.viewers[0].caption, std::string("Transfer"));
        QVERIFY(host.viewers[0].maximised);
        QCOMPARE(host.memory.instancesQuit, 1);
        QCOMPARE(host.memory.files["/n.xls"].saves, 0);  // never saved
    }

    void countsRoundHalvesToEven() {
        RecordingHost host;
        auto wb = network("main", "flows", 3, 2);
        // 2.5 must give 2, where rounding halves up would give 3. The 1.5 below goes up to 2 and
        // also shows that a count may be a number held as text.
        wb.sheets[0].cells[{4, 1}] = sheet::Value::of(2.5);
        wb.sheets[0].cells[{7, 1}] = sheet::Value::of(std::string("1.5"));
        host.memory.files["/n.xls"] = wb;
        QuarloMOD::ReadNetworkXls(host, "/n.xls");
        QCOMPARE(int(G::NComp), 2);
        QCOMPARE(int(G::NLiving), 2);
    }

    void badCellsAreSkippedAndReported() {
        RecordingHost host;
        auto wb = network("main", "flows", 2, 2);
        // Row 2, column 3 is cell C2, the flow from 1 to 2. It is left at 0 while its neighbours
        // are still read.
        wb.sheets[1].cells[{2, 3}] = sheet::Value::of(std::string("lots"));
        wb.sheets[0].cells[{10, 4}] = sheet::Value::of(std::string("?"));
        host.memory.files["/n.xls"] = wb;
        QuarloMOD::ReadNetworkXls(host, "/n.xls");
        QCOMPARE(G::Flow(1, 2), 0.0);
        QCOMPARE(G::Flow(2, 1), 201.0);
        QCOMPARE(G::Import(1), 0.0);
        QCOMPARE(G::Import(2), 24.0);
        QCOMPARE(host.log.size(), std::size_t(2));
        QVERIFY(QString::fromStdString(host.log.report()).contains("C2 of sheet flows"));
    }

    void badCountsKeepThePreviousNetwork() {
        RecordingHost host;
        host.memory.files["/a.xls"] = network("main", "flows", 2, 1);
        QuarloMOD::ReadNetworkXls(host, "/a.xls");
        // One count below zero, one that is no number and one far too large; all three must leave
        // the network of /a.xls in place.
        for (auto bad : {sheet::Value::of(-3.0), sheet::Value::of(std::string("x")),
                         sheet::Value::of(1e9)}) {
            auto wb = network("main", "flows", 2, 1);
            wb.sheets[0].cells[{4, 1}] = bad;
            host.memory.files["/b.xls"] = wb;
            // Emptied each time, so the check at the end of the loop speaks for this count alone.
            host.log.clear();
            QuarloMOD::ReadNetworkXls(host, "/b.xls");
            QCOMPARE(int(G::NComp), 2);
            QCOMPARE(G::Flow.ubound1(), 2);
            QVERIFY(!host.log.empty());
        }
    }

    void missingWorkbookOrSheetIsReported() {
        RecordingHost host;
        QuarloMOD::ReadNetworkXls(host, "/none.xls");
        QCOMPARE(int(G::NComp), 0);
        // Nothing was read, so the matrix does not exist at all, unlike the matrix of size 0 in
        // emptyCountGivesAnEmptyModel.
        QVERIFY(!G::Flow.allocated());
        QCOMPARE(host.viewers.size(), std::size_t(1));  // the viewer opens all the same
        QVERIFY(!host.log.empty());

        sheet::MemoryWorkbookData noFlows = network("main", "other", 2, 2);
        host.memory.files["/nf.xls"] = noFlows;
        host.log.clear();
        QuarloMOD::ReadNetworkXls(host, "/nf.xls");
        QCOMPARE(int(G::NComp), 2);
        // The main sheet still counts: the matrix is sized for its two compartments and filled
        // with zeros.
        QCOMPARE(G::Flow(1, 2), 0.0);
        QVERIFY(QString::fromStdString(host.log.report()).contains("no sheet \"flows\""));
    }

    void emptyCountGivesAnEmptyModel() {
        RecordingHost host;
        auto wb = network("main", "flows", 2, 2);
        // An empty count cell is read as 0 and is no failure, in contrast to the bad counts above,
        // which keep the old network.
        wb.sheets[0].cells.erase({4, 1});
        host.memory.files["/e.xls"] = wb;
        QuarloMOD::ReadNetworkXls(host, "/e.xls");
        QCOMPARE(int(G::NComp), 0);
        QCOMPARE(G::Flow.ubound1(), 0);
        QVERIFY(host.log.empty());
    }
};

QTEST_GUILESS_MAIN(TestReader)
#include "test_reader.moc"
