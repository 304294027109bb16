// The workbook reader's rules on small workbooks laid out in memory.
#include "engine/core/GlobalVar.h"
#include "engine/core/Reader.h"
#include "support/RecordingHost.h"

#include <QtTest>

using zefo::test::RecordingHost;
namespace G = GlobalVar;

namespace {

// Builds a workbook the tests can predict cell by cell. Cell keys are {row, column}, both from 1:
// A2 holds the title, A4 the compartment count, A7 the living count, and compartment k has row 9 +
// k. The two sheet names are parameters so that a test can vary their case or leave out the
// expected flow sheet.
sheet::MemoryWorkbookData network(const std::string& mainName, const std::string& flowsName, int n,
                                  int nLiving) {
    sheet::MemoryWorkbookData wb;
    auto& main = wb.add(mainName);
    main.cells[{2, 1}] = sheet::Value::of(std::string("Test net"));
    main.cells[{4, 1}] = sheet::Value::of(double(n));
    main.cells[{7, 1}] = sheet::Value::of(double(nLiving));
    for (int k = 1; k <= n; ++k) {
        main.cells[{9 + k, 2}] = sheet::Value::of("c" + std::to_string(k));
        // Each value tells its own cell: k * 10 + col gives 23 for compartment 2 in column 3, so a
        // reader that takes the wrong row or column yields a visibly different number.
        for (int col = 3; col <= 9; ++col) main.cells[{9 + k, col}] = sheet::Value::of(k * 10.0 + col);
    }
    auto& flows = wb.add(flowsName);
    // Runs two rows and columns past the count, so a reader that ignores A4 would pick up extra
    // flows. The flow from i to j lies one row down and one column right: 203, from 2 to 3, is in
    // D3.
    for (int i = 1; i <= n + 2; ++i)
        for (int j = 1; j <= n + 2; ++j) flows.cells[{i + 1, j + 1}] = sheet::Value::of(i * 100.0 + j);
    return wb;
}

}  // namespace

class TestReader : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row. The network lives in globals,
    // so without the reset one test would see the compartments and flows of the one before.
    void init() { G::Reset(); }

    void readsCountsNamesVectorsAndFlows() {
        RecordingHost host;
        // "MAIN" and "Flows" here, "main" and "flows" in the other tests: the sheets must be found
        // whatever the case of their names.
        host.memory.files["/n.xls"] = network("MAIN", "Flows", 3, 2);
        QuarloMOD::ReadNetworkXls(host, "/n.xls");
        QCOMPARE(QuarloMOD::NetName, std::string("Test net"));
        QCOMPARE(int(G::NComp), 3);
        QCOMPARE(int(G::NLiving), 2);
        QCOMPARE(G::CompName(3), std::string("c3"));
        QCOMPARE(G::Biomass(2), 23.0);
        QCOMPARE(G::Import(1), 14.0);
        QCOMPARE(G::UnbalOut(3), 38.0);
        QCOMPARE(G::UnbalIn(3), 39.0);
        QCOMPARE(G::Flow(2, 3), 203.0);
        QCOMPARE(G::Flow.ubound1(), 3);  // only the counted rows and columns are read
        // The extended matrix has three more rows than there are compartments: 3 + 3 = 6 here, and
        // 2 + 3 = 5 in the refusal test.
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
        // The two halves only work as a pair: 2.5 must give 2, which rules out rounding up, and
        // 1.5 must give 2, which rules out truncation. The second is stored as text, so a count
        // typed as text has to be read as a number too.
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
        // Row 2, column 3 is C2, the flow from 1 to 2. The other bad cell, D10, is the import of
        // compartment 1. Each must stay 0 while its neighbours are still read.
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

    // A wide workbook whose every flow is text gives a report that fits a
    // message box: 25 lines and a count of the rest, the cells named in full
    // past column Z.
    void aWideWorkbookOfBadCellsGivesAShortReport() {
        RecordingHost host;
        auto wb = network("main", "flows", 400, 400);
        // Turns all 402 * 402 filled cells into text, yet only 400 * 400 failures may be logged,
        // as cells outside the count are not read.
        for (auto& [cell, value] : wb.sheets[1].cells) value = sheet::Value::of(std::string("x"));
        host.memory.files["/n.xls"] = wb;
        QuarloMOD::ReadNetworkXls(host, "/n.xls");
        QCOMPARE(host.log.size(), std::size_t(400 * 400));
        const QStringList lines = QString::fromStdString(host.log.report()).split('\n', Qt::SkipEmptyParts);
        // 25 failures in full and one closing line, which counts the other 160000 - 25 = 159975.
        QCOMPARE(lines.size(), 26);
        QCOMPARE(lines.back(), QString("- and %1 further failures").arg(400 * 400 - 25));
        host.log.clear();
        auto one = network("main", "flows", 400, 400);
        // Column 401 is 15 * 26 + 11, the letters O and K, hence "OK2" in the report.
        one.sheets[1].cells[{2, 401}] = sheet::Value::of(std::string("x"));  // the flow from 1 to 400
        host.memory.files["/n.xls"] = one;
        QuarloMOD::ReadNetworkXls(host, "/n.xls");
        QCOMPARE(host.log.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(host.log.report()).startsWith("- read cell OK2 of sheet flows"));
    }

    // A workbook whose counts cannot shape a network is not loaded: the
    // network read before stays whole (title, counts, names, values, flows,
    // array shapes), no viewer opens, and the record says why in words.
    void refusedCountsKeepThePreviousNetwork_data() {
        QTest::addColumn<int>("row");  // 4 (A4) or 7 (A7)
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");  // used instead of the number when not empty
        QTest::addColumn<QString>("why");
        QTest::newRow("A4 negative") << 4 << -3.0 << "" << "cannot be negative";
        QTest::newRow("A4 above the limit") << 4 << 1001.0 << "" << "at most 1000 compartments";
        QTest::newRow("A4 far above") << 4 << 1e9 << "" << "at most 1000 compartments";
        QTest::newRow("A4 unreadable") << 4 << 0.0 << "x" << "holds \"x\", which is not a number";
        // The upper bound 3 in the A7 messages is the compartment count of the second workbook,
        // not the 2 of the network already loaded.
        QTest::newRow("A7 negative") << 7 << -1.0 << "" << "must lie between 0 and 3";
        QTest::newRow("A7 above n") << 7 << 4.0 << "" << "must lie between 0 and 3";
        QTest::newRow("A7 unreadable") << 7 << 0.0 << "many" << "holds \"many\", which is not a number";
    }
    void refusedCountsKeepThePreviousNetwork() {
        QFETCH(int, row);
        QFETCH(double, number);
        QFETCH(QString, text);
        QFETCH(QString, why);
        RecordingHost host;
        host.memory.files["/a.xls"] = network("main", "flows", 2, 1);
        QCOMPARE(QuarloMOD::ReadNetworkXls(host, "/a.xls"), QuarloMOD::ReadResult::Loaded);
        // Plain auto, not references: the globals are compared with these after the second read,
        // and a reference would only compare a global with itself.
        const auto names = G::CompName;
        const auto biomass = G::Biomass;
        const auto flow = G::Flow;

        auto wb = network("main", "flows", 3, 2);
        wb.sheets[0].cells[{2, 1}] = sheet::Value::of(std::string("Other net"));
        wb.sheets[0].cells[{row, 1}] =
            text.isEmpty() ? sheet::Value::of(number) : sheet::Value::of(text.toStdString());
        // Without the shift both workbooks would hold the same values for compartments 1 and 2
        // (biomass 13 and 23), and values written before the refusal could go unnoticed. Rows from
        // 10 on hold the compartments, so the title and the counts under test stay as set.
        for (auto& [cell, value] : wb.sheets[0].cells)
            if (cell.first >= 10 && value.isNumber()) value.number += 1000;
        host.memory.files["/b.xls"] = wb;
        host.log.clear();
        QCOMPARE(QuarloMOD::ReadNetworkXls(host, "/b.xls"), QuarloMOD::ReadResult::Refused);

        QCOMPARE(QuarloMOD::NetName, std::string("Test net"));
        QCOMPARE(int(G::NComp), 2);
        QCOMPARE(int(G::NLiving), 1);
        QVERIFY(G::CompName == names);
        QVERIFY(G::Biomass == biomass);
        QVERIFY(G::Flow == flow);
        QCOMPARE(G::ExtFlow.ubound1(), 5);
        QCOMPARE(host.viewers.size(), std::size_t(1));  // only that of the first network
        const std::string report = host.log.report();
        QVERIFY2(report.find(why.toStdString()) != std::string::npos, report.c_str());
        QVERIFY2(report.find("the workbook was not loaded") != std::string::npos, report.c_str());
    }

    void missingWorkbookOrSheetIsReported() {
        RecordingHost host;
        // A workbook that cannot be opened is a different outcome from a refused one: the result
        // is Unchanged and the viewer still opens, whereas a refusal opens none.
        QCOMPARE(QuarloMOD::ReadNetworkXls(host, "/none.xls"), QuarloMOD::ReadResult::Unchanged);
        QCOMPARE(int(G::NComp), 0);
        QVERIFY(!G::Flow.allocated());
        QCOMPARE(host.viewers.size(), std::size_t(1));  // the viewer opens all the same
        QVERIFY(!host.log.empty());

        // The main sheet is sound and only the flow sheet has another name, so the counts are
        // still taken and the flows stay at zero.
        sheet::MemoryWorkbookData noFlows = network("main", "other", 2, 2);
        host.memory.files["/nf.xls"] = noFlows;
        host.log.clear();
        QuarloMOD::ReadNetworkXls(host, "/nf.xls");
        QCOMPARE(int(G::NComp), 2);
        QCOMPARE(G::Flow(1, 2), 0.0);
        QVERIFY(QString::fromStdString(host.log.report()).contains("no sheet \"flows\""));
    }

    void emptyCountGivesAnEmptyModel() {
        RecordingHost host;
        auto wb = network("main", "flows", 2, 2);
        // An empty count cell reads as 0 and is no failure, unlike one holding text, which is
        // refused.
        wb.sheets[0].cells.erase({4, 1});
        wb.sheets[0].cells.erase({7, 1});  // 0 living of 0: a living count of 2 would be refused
        host.memory.files["/e.xls"] = wb;
        QuarloMOD::ReadNetworkXls(host, "/e.xls");
        QCOMPARE(int(G::NComp), 0);
        QCOMPARE(G::Flow.ubound1(), 0);
        QVERIFY(host.log.empty());
    }
};

// Supplies a main without a GUI application, so the tests run without a display. The moc file has
// to be included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestReader)
#include "test_reader.moc"
