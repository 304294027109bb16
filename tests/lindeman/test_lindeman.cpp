// The trophic aggregation on small networks whose levels are worked out by
// hand, with the in-memory spreadsheet and a cycle database in a temporary
// data folder.
#include "engine/core/GlobalVar.h"
#include "engine/cycles/NexusFind.h"
#include "engine/lindeman/Lindeman.h"
#include "support/RecordingHost.h"

#include <QTemporaryDir>
#include <QtTest>

using zefo::test::RecordingHost;
namespace G = GlobalVar;

namespace {

const std::filesystem::path kOut = "/out/run.xls";

struct Arc {
    int from, to;
    double value;
};

struct Net {
    int n = 0, nLiving = 0;
    std::vector<double> imports, exports, respirations;  // by compartment, missing ones 0
    std::vector<Arc> arcs;
};

void fill(const Net& net) {
    G::InitArrays(static_cast<std::int16_t>(net.n));
    G::NComp = static_cast<std::int16_t>(net.n);
    G::NLiving = static_cast<std::int16_t>(net.nLiving);
    for (int k = 1; k <= net.n; ++k) G::CompName(k) = "c" + std::to_string(k);
    auto put = [](zefo::DVector& v, const std::vector<double>& values) {
        for (std::size_t k = 0; k < values.size(); ++k) v(int(k) + 1) = values[k];
    };
    put(G::Import, net.imports);
    put(G::Export, net.exports);
    put(G::Respir, net.respirations);
    for (const Arc& a : net.arcs) G::Flow(a.from, a.to) = a.value;
}

// The output workbook with the sheets the aggregation and its cycle removal write.
void workbook(RecordingHost& host) {
    sheet::MemoryWorkbookData wb;
    wb.add("main");
    wb.add("LINDEMAN");
    wb.add("feedingcycles");
    wb.add("acycmatliv");
    host.memory.files[kOut] = wb;
}

const sheet::MemorySheetData& sheetOf(RecordingHost& host, const std::string& name) {
    return *host.memory.files[kOut].find(name);
}

// A cell as the aggregation left it: (row, column) -> expected number.
struct Cell {
    int row, col;
    double value;
};

void expectCells(const sheet::MemorySheetData& s, const std::vector<Cell>& cells) {
    for (const Cell& c : cells) {
        const sheet::Value v = s.at(c.row, c.col);
        QVERIFY2(v.isNumber(), qPrintable(QString("(%1, %2) holds no number").arg(c.row).arg(c.col)));
        QVERIFY2(std::abs(v.number - c.value) < 1e-12,
                 qPrintable(QString("(%1, %2) = %3, expected %4").arg(c.row).arg(c.col).arg(v.number).arg(c.value)));
    }
}

// Every cell the aggregation writes, for N living of n compartments.
std::size_t cellCount(int nLiving, int n) {
    return std::size_t(nLiving * nLiving + 3 * n + nLiving + n + 3);
}

bool onlyNumbers(const sheet::MemorySheetData& s) {
    for (const auto& [at, v] : s.cells)
        if (!v.isNumber()) return false;
    return true;
}

// Three compartments, the third non-living.
Net threeCompartments() {
    return {3, 2, {10}, {0, 1.5, 0.5}, {3, 5, 4}, {{1, 2, 4}, {1, 3, 3}, {2, 3, 1}, {3, 2, 2}}};
}

// Four compartments, the fourth non-living; compartment 3 feeds half on
// level 1 and half on level 2.
Net fourCompartments() {
    return {4, 3, {10}, {0, 0, 1, 0}, {3, 2, 0.5, 4},
            {{1, 2, 4}, {4, 2, 2}, {2, 3, 1}, {1, 3, 1}, {1, 4, 3}, {2, 4, 1}, {3, 4, 0.5}}};
}

}  // namespace

class TestLindeman : public QObject {
    Q_OBJECT
    QTemporaryDir data_;

    void prepare(RecordingHost& host) {
        host.data = data_.path().toStdString();
        workbook(host);
    }

private slots:
    void init() {
        G::Reset();
        Lindeman::Reset();
        NexusFind::Reset();
    }

    void threeCompartmentsWorkedExample() {
        RecordingHost host;
        prepare(host);
        fill(threeCompartments());
        Lindeman::RunLindeman(host, kOut);

        const auto& s = sheetOf(host, "Lindeman");
        expectCells(s, {
                           {30, 2, 1}, {30, 3, 0}, {31, 2, 0}, {31, 3, 1},  // A
                           {3, 1, 1}, {3, 2, 2}, {3, 3, 1},                 // positions
                           {6, 1, 0}, {6, 2, 1.5}, {6, 3, 0.5},             // exports of the levels
                           {9, 1, 3}, {9, 2, 5}, {9, 3, 4},                 // respirations
                           {15, 1, 3}, {15, 2, 1},                          // to the non-living
                           {12, 1, 10}, {12, 2, 4}, {12, 3, 0},             // level inputs
                           {17, 4, 2}, {18, 4, 0}, {19, 4, 0},
                       });
        QCOMPARE(s.cells.size(), cellCount(2, 3));
        QVERIFY(onlyNumbers(s));
        // The enlarged A is the identity of order 3, so L equals Flow.
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) {
                QCOMPARE(Lindeman::TrophDist(i, j), i == j ? 1.0 : 0.0);
                QCOMPARE(Lindeman::LevelFlow(i, j), G::Flow(i, j));
            }
        QCOMPARE(Lindeman::TrophDist.ubound1(), 3);
        QVERIFY(host.log.empty());
    }

    void fourCompartmentsWorkedExample() {
        RecordingHost host;
        prepare(host);
        fill(fourCompartments());
        Lindeman::RunLindeman(host, kOut);

        const auto& s = sheetOf(host, "lindeman");
        expectCells(s, {
                           {30, 2, 1}, {30, 3, 0}, {30, 4, 0},      // level 1
                           {31, 2, 0}, {31, 3, 1}, {31, 4, 0.5},    // level 2
                           {32, 2, 0}, {32, 3, 0}, {32, 4, 0.5},    // level 3
                           {3, 1, 1}, {3, 2, 2}, {3, 3, 2.5}, {3, 4, 1},
                           {6, 1, 0}, {6, 2, 0.5}, {6, 3, 0.5}, {6, 4, 0},
                           {9, 1, 3}, {9, 2, 2.25}, {9, 3, 0.25}, {9, 4, 4},
                           {15, 1, 3}, {15, 2, 1.25}, {15, 3, 0.25},
                           {12, 1, 10}, {12, 2, 5}, {12, 3, 1}, {12, 4, 0},
                           {17, 4, 2}, {18, 4, 0}, {19, 4, 0},
                       });
        QCOMPARE(s.cells.size(), cellCount(3, 4));
        QVERIFY(onlyNumbers(s));
        // The non-living compartment lies only in row n of A.
        for (int r = 1; r <= 4; ++r) QCOMPARE(Lindeman::TrophDist(r, 4), r == 4 ? 1.0 : 0.0);
    }

    // N = n: no detrital input, nothing non-living to flow to or from.
    void allLiving() {
        RecordingHost host;
        prepare(host);
        Net net{3, 3, {10, 0, 1}, {}, {4, 4, 3}, {{1, 2, 6}, {2, 3, 2}}};
        fill(net);
        Lindeman::RunLindeman(host, kOut);
        const auto& s = sheetOf(host, "Lindeman");
        // c3 takes 2 of its intake 3 at level 3 and 1 (its import) at level 1.
        expectCells(s, {
                           {30, 2, 1}, {31, 3, 1}, {30, 4, 1.0 / 3}, {32, 4, 2.0 / 3},
                           {3, 1, 1}, {3, 2, 2}, {3, 3, 1.0 / 3 + 2},
                           {15, 1, 0}, {15, 2, 0}, {15, 3, 0},
                           {12, 1, 11}, {12, 2, 6}, {12, 3, 2},
                           {17, 4, 0}, {18, 4, 0}, {19, 4, 0},
                       });
        QCOMPARE(s.cells.size(), cellCount(3, 3));
    }

    // Without living compartments nothing is aggregated and nothing opened.
    void noLivingCompartment() {
        RecordingHost host;
        prepare(host);
        Net net = threeCompartments();
        net.nLiving = 0;
        fill(net);
        Lindeman::RunLindeman(host, kOut);
        QCOMPARE(host.memory.instancesStarted, 0);
        QCOMPARE(host.memory.files[kOut].saves, 0);
        QVERIFY(sheetOf(host, "Lindeman").cells.empty());
        QVERIFY(host.viewers.empty());

        // A negative count fails, so the run reports it, and touches nothing.
        G::NLiving = -1;
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError, Lindeman::RunLindeman(host, kOut));
        QCOMPARE(host.memory.instancesStarted, 0);
        QVERIFY(host.viewers.empty());
    }

    // The living block 1 -> 2 -> 3 -> 1 holds a cycle; its removal leaves an
    // acyclic block, so every living compartment with intake is spread over
    // the levels in full. The level flows still use the model's flows.
    void livingCycleIsRemovedFirst() {
        RecordingHost host;
        prepare(host);
        Net net{4, 3, {10}, {0, 0, 0, 2}, {4, 3, 0, 0},
                {{1, 2, 5}, {2, 3, 3}, {3, 1, 1}, {3, 4, 2}, {4, 2, 1}}};
        fill(net);
        Lindeman::RunLindeman(host, kOut);

        QCOMPARE(Lindeman::LivFlow(3, 1), 1.0);    // the cycle went to the removal
        QCOMPARE(Lindeman::FlowCopy(3, 1), 0.0);   // its weak arc is gone
        QCOMPARE(Lindeman::FlowCopy(4, 2), 1.0);   // non-living rows keep Flow
        QCOMPARE(Lindeman::FlowCopy(3, 4), 2.0);
        for (int j = 1; j <= 3; ++j) {
            double sum = 0;
            for (int r = 1; r <= 3; ++r) sum += Lindeman::TrophDist(r, j);
            QVERIFY2(std::abs(sum - 1.0) < 1e-12, qPrintable(QString("compartment %1: %2").arg(j).arg(sum)));
        }
        QVERIFY(!sheetOf(host, "feedingcycles").cells.empty());
        QVERIFY(!sheetOf(host, "acycmatliv").cells.empty());
        // Level 1 (compartment 1) passes the cyclic flow 1 -> 2 of 5 to the living levels.
        double fromLevel1 = 0;
        for (int k = 1; k <= 3; ++k) fromLevel1 += Lindeman::LevelFlow(1, k);
        expectCells(sheetOf(host, "Lindeman"), {{12, 2, fromLevel1}, {12, 1, 10}});
        QVERIFY(std::abs(fromLevel1 - 5.0) < 1e-12);
    }

    // A failing step abandons the aggregation: the exception passes on, and
    // the cells written before it are never saved.
    void failureAbandonsWithoutSave() {
        RecordingHost host;
        prepare(host);
        fill(threeCompartments());
        G::Respir.redim(0, 2);  // too short for A x Respir (row 9)
        bool threw = false;
        try {
            Lindeman::RunLindeman(host, kOut);
        } catch (const std::exception&) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(sheetOf(host, "Lindeman").cells.empty());
        QCOMPARE(host.memory.instancesStarted, host.memory.instancesQuit);
    }
};

QTEST_GUILESS_MAIN(TestLindeman)
#include "test_lindeman.moc"
