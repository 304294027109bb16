// The information indices and the cycling index: the worked example, a
// uniform network with known closed forms, the ascendency + overhead =
// capacity identity, and where bad input stops the computation.
#include "base/core/Checked.h"
#include "engine/core/GlobalVar.h"
#include "engine/matrix/Matrix.h"
#include "matrix/Networks.h"
#include "support/RecordingHost.h"

#include <QtTest>

#include <cmath>

using zefo::DMatrix;
using zefo::test::RecordingHost;
namespace G = GlobalVar;

namespace {

// Rows 1..6, columns 1..3 of InfoInd against a table, within tol.
void checkTable(const double (&want)[6][3], double tol) {
    for (int r = 1; r <= 6; ++r)
        for (int k = 1; k <= 3; ++k)
            if (!(std::abs(G::InfoInd(r, k) - want[r - 1][k - 1]) <= tol))
                QFAIL(qPrintable(QString("InfoInd(%1, %2) is %3, expected %4")
                                     .arg(r).arg(k).arg(G::InfoInd(r, k), 0, 'f', 6).arg(want[r - 1][k - 1])));
}

void checkIdentity() {
    for (int r = 1; r <= 5; ++r) {
        const double cap = G::InfoInd(r, 3);
        const double sum = G::InfoInd(r, 1) + G::InfoInd(r, 2);
        QVERIFY2(std::abs(sum - cap) <= 1e-9 * std::max(1.0, std::abs(cap)), qPrintable(QString("row %1").arg(r)));
    }
}

// Rows 1..5 and (6, 1), (6, 2) as a sentinel table that a stopped
// computation must leave alone.
void fillSentinel() {
    for (int r = 1; r <= 6; ++r)
        for (int k = 1; k <= 3; ++k) G::InfoInd(r, k) = 100 * r + k;
}

}  // namespace

class TestInfoIndices : public QObject {
    Q_OBJECT
private slots:
    void init() { G::Reset(); }

    void workedExample() {
        zefo::test::threeCompartmentExample();
        Matrix::InfoIndices();
        QCOMPARE(G::TST, 58.0);
        const double want[6][3] = {{30.7211, 0, 30.7211},       {18.4381, 44.6411, 63.0791},
                                   {2.8580, 3.0000, 5.8580},    {12.9966, 47.3924, 60.3890},
                                   {65.0137, 95.0335, 160.0472}, {1.6701, 1.6932, 1.0000}};
        checkTable(want, 0.5e-4);
        checkIdentity();
        // The outside nodes of the extended matrix.
        QCOMPARE(G::ExtFlow(4, 1), 20.0);
        QCOMPARE(G::ExtFlow(3, 5), 1.0);
        QCOMPARE(G::ExtFlow(2, 6), 7.0);
        QCOMPARE(G::ExtFlow(1, 2), 8.0);

        // A second computation reproduces everything exactly.
        const DMatrix table = G::InfoInd;
        Matrix::InfoIndices();
        QVERIFY(G::InfoInd == table);
        QCOMPARE(G::TST, 58.0);
    }

    void cyclingIndexOfTheWorkedExample() {
        zefo::test::threeCompartmentExample();
        RecordingHost host;
        Matrix::CalcGMatr(G::GMatr, G::Import);
        Matrix::CalcFMatr(G::FMatr, G::Export, G::Respir);
        Matrix::IntegralMatrT(host, G::FMatr, G::IntF);
        QCOMPARE(G::ThroughIn(2), 10.0);
        QVERIFY(std::abs(G::IntF(2, 2) - 40.0 / 37.0) < 1e-15);
        QVERIFY(std::abs(Matrix::CyclingIndex() - 27.0 / 760.0) < 1e-15);

        // Without the cycle 2 <-> 3 the index is 0.
        G::Flow(3, 2) = 0;
        G::Import(2) = 2;
        Matrix::CalcGMatr(G::GMatr, G::Import);
        Matrix::CalcFMatr(G::FMatr, G::Export, G::Respir);
        Matrix::IntegralMatrT(host, G::FMatr, G::IntF);
        QCOMPARE(Matrix::CyclingIndex(), 0.0);
    }

    void cyclingIndexFailures() {
        QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, Matrix::CyclingIndex());  // n = 0: 0 / 0
        zefo::test::twoCompartmentChain();
        G::IntF(1, 1) = 0;  // zero diagonal
        QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, Matrix::CyclingIndex());
        G::IntF(1, 1) = 1;
        G::IntF(2, 2) = 1;  // input throughflows still zero
        QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, Matrix::CyclingIndex());
    }

    void uniformNetwork_data() {
        QTest::addColumn<int>("m");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("5") << 5;
    }
    void uniformNetwork() {
        // Every flow 1.5, all living, nothing in or out: connectances m,
        // overhead and capacity 2 T log2(m), ascendency 0.
        QFETCH(int, m);
        zefo::test::emptyNetwork(m, m);
        for (int i = 1; i <= m; ++i)
            for (int j = 1; j <= m; ++j) G::Flow(i, j) = 1.5;
        Matrix::InfoIndices();
        const double t = 1.5 * m * m;
        const double h = 2 * t * std::log2(double(m));
        const double want[6][3] = {{0, 0, 0}, {0, h, h}, {0, 0, 0}, {0, 0, 0}, {0, h, h}, {double(m), double(m), double(m)}};
        checkTable(want, 1e-12 * std::max(1.0, h));
        QCOMPARE(G::TST, t);
    }

    void identityOnRandomNetworks() {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            zefo::test::randomDenseNetwork(30, 17, seed);
            Matrix::InfoIndices();
            checkIdentity();
            double tst = 0.0;
            for (int i = 1; i <= 33; ++i)
                for (int j = 1; j <= 33; ++j) tst += G::ExtFlow(i, j);
            QVERIFY(std::abs(G::TST - tst) <= 1e-12 * tst);
            for (int k = 1; k <= 3; ++k) QVERIFY(G::InfoInd(6, k) >= 1.0);
        }
    }

    // A zero living total stops the computation at the living pass; what it
    // leaves is this network's: the table as it was, the throughput 0, not
    // that of the network analysed before.
    void zeroLivingTotalLeavesNotANumber() {
        zefo::test::threeCompartmentExample();
        Matrix::InfoIndices();
        QCOMPARE(G::TST, 58.0);
        const DMatrix table = G::InfoInd;
        for (int living : {0, 1}) {  // one living compartment without a self-loop
            G::NLiving = static_cast<std::int16_t>(living);
            G::Flow(1, 2) = 9;  // rewritten into ExtFlow, but the run stops first
            QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, Matrix::InfoIndices());
            QVERIFY(std::isnan(G::InfoInd(6, 3)));
            for (int r = 1; r <= 6; ++r)
                for (int k = 1; k <= 3; ++k)
                    if (r != 6 || k != 3) QCOMPARE(G::InfoInd(r, k), table(r, k));
            QCOMPARE(G::TST, 0.0);
            QCOMPARE(G::ExtFlow(1, 2), 9.0);
        }
        // The same after reading a new network: its cleared table and no
        // throughput of the network before.
        G::InitArrays(G::NComp);
        G::NLiving = 1;
        G::Flow(1, 2) = 9;
        QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, Matrix::InfoIndices());
        for (int r = 1; r <= 6; ++r)
            for (int k = 1; k <= 3; ++k)
                if (r != 6 || k != 3) QCOMPARE(G::InfoInd(r, k), 0.0);
        QCOMPARE(G::TST, 0.0);
    }

    void zeroTotalWithTermsLeavesInfinity() {
        // Living cells (1, 1) = 2, (2, 1) = -1, (2, 2) = -1 sum to 0 while
        // (1, 1) gives a term.
        zefo::test::emptyNetwork(3, 2);
        G::Flow(1, 1) = 2;
        G::Flow(2, 1) = -1;
        G::Flow(2, 2) = -1;
        fillSentinel();
        QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, Matrix::InfoIndices());
        QVERIFY(std::isinf(G::InfoInd(6, 3)));
        QCOMPARE(G::InfoInd(6, 2), 602.0);
    }

    void badLivingCounts_data() {
        QTest::addColumn<int>("living");
        QTest::newRow("negative") << -1;
        QTest::newRow("far negative") << -300;
        QTest::newRow("above n + 3") << 7;
    }
    void badLivingCounts() {
        // The living pass cannot take its sums: nothing of the table is written.
        QFETCH(int, living);
        zefo::test::threeCompartmentExample();
        G::NLiving = static_cast<std::int16_t>(living);
        fillSentinel();
        G::TST = 1;
        QVERIFY_THROWS_EXCEPTION(std::exception, Matrix::InfoIndices());
        for (int r = 1; r <= 6; ++r)
            for (int k = 1; k <= 3; ++k) QCOMPARE(G::InfoInd(r, k), 100.0 * r + k);
        QCOMPARE(G::TST, 0.0);
    }

    void livingCountUpToNPlus3CoversOutsideNodes() {
        zefo::test::threeCompartmentExample();
        Matrix::InfoIndices();
        const DMatrix table = G::InfoInd;
        G::NLiving = 6;
        Matrix::InfoIndices();
        for (int r = 1; r <= 6; ++r)
            for (int k = 1; k <= 3; ++k)
                if (r != 6 || k != 3) QCOMPARE(G::InfoInd(r, k), table(r, k));
        QVERIFY(G::InfoInd(6, 3) > 1.0 && std::isfinite(G::InfoInd(6, 3)));
        QCOMPARE(G::TST, 58.0);
    }

    void negativeAndHugeCells() {
        // A negative import cell gives no term but counts in its sums.
        zefo::test::threeCompartmentExample();
        G::UnbalIn(2) = -1;
        Matrix::InfoIndices();
        QCOMPARE(G::ExtFlow(4, 2), -1.0);
        QCOMPARE(G::TST, 57.0);
        checkIdentity();

        // A negative row sum under a positive cell stops at that term, with
        // the earlier terms of the pass written.
        zefo::test::threeCompartmentExample();
        G::Respir(3) = -20;  // the dissipation column sums to -6 under 7 > 0
        fillSentinel();
        G::TST = 1;
        QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, Matrix::InfoIndices());
        QVERIFY(G::InfoInd(1, 1) > 0 && G::InfoInd(1, 1) != 101.0);  // import of 1, written
        QCOMPARE(G::InfoInd(4, 1), 0.0);  // zeroed; the failing term of 1 adds nothing
        QCOMPARE(G::InfoInd(2, 1), 0.0);  // zeroed; the flows of 1 come after it
        QCOMPARE(G::InfoInd(5, 1), 0.0);  // zeroed; the totals are never reached
        QCOMPARE(G::TST, 0.0);

        // Huge flows overflow the sums of the living pass.
        zefo::test::threeCompartmentExample();
        G::Flow(1, 2) = 1e308;
        G::Flow(2, 1) = 1e308;
        fillSentinel();
        QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, Matrix::InfoIndices());
        QCOMPARE(G::InfoInd(6, 3), 603.0);
    }

    void emptyModel() {
        // No network read: the living pass has a zero total.
        QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, Matrix::InfoIndices());
        QVERIFY(std::isnan(G::InfoInd(6, 3)));
        QCOMPARE(G::TST, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestInfoIndices)
#include "test_infoindices.moc"
