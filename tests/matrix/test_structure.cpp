// The flow structure matrices on hand-computed networks: throughflows, the
// partial feeding and host matrices, the integral matrices and the total
// dependency and contribution matrices, with their zero tests and messages.
#include "base/core/Checked.h"
#include "engine/core/GlobalVar.h"
#include "engine/matrix/Matrix.h"
#include "matrix/Networks.h"
#include "support/RecordingHost.h"

#include <QtTest>

#include <string>
#include <vector>

using zefo::DMatrix;
using zefo::test::RecordingHost;
namespace G = GlobalVar;

namespace {

// The run driver's order: both partial matrices, both integral matrices.
void structureStep(RecordingHost& host) {
    Matrix::CalcGMatr(G::GMatr, G::Import);
    Matrix::CalcFMatr(G::FMatr, G::Export, G::Respir);
    Matrix::IntegralMatr(host, G::GMatr, G::IntG);
    Matrix::IntegralMatrT(host, G::FMatr, G::IntF);
}

// Every element (1..n) of a equals the listed one, the others 0.
void checkSparse(const DMatrix& a, int n, std::vector<std::tuple<int, int, double>> nonzero) {
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            double want = 0.0;
            for (auto [r, c, v] : nonzero)
                if (r == i && c == j) want = v;
            if (std::abs(a(i, j) - want) > 1e-15)
                QFAIL(qPrintable(QString("(%1, %2) is %3, expected %4").arg(i).arg(j).arg(a(i, j)).arg(want)));
        }
}

const std::string kNoOutputs3 =
    "Compartment 3has no outputs to any compartment or to the outside! That's not possible if the system is in steday state!";
const std::string kNoInputs3 =
    "Compartment 3has no inputs from any compartment or from the outside! That's not possible if the system is in steday state!";

}  // namespace

class TestStructure : public QObject {
    Q_OBJECT
private slots:
    void init() { G::Reset(); }

    void twoCompartmentChain() {
        zefo::test::twoCompartmentChain();
        RecordingHost host;
        structureStep(host);
        Matrix::TotalDepend(host, G::TotDepMatr);
        Matrix::TotalContrib(host, G::TotConMatr);

        QCOMPARE(G::ThroughIn(1), 10.0);
        QCOMPARE(G::ThroughIn(2), 8.0);
        QCOMPARE(G::ThroughOut(1), 10.0);
        QCOMPARE(G::ThroughOut(2), 8.0);
        checkSparse(G::GMatr, 2, {{1, 2, 1.0}});
        checkSparse(G::FMatr, 2, {{2, 1, 0.8}});  // held transposed
        checkSparse(G::IntG, 2, {{1, 1, 1.0}, {1, 2, 1.0}, {2, 2, 1.0}});
        checkSparse(G::IntF, 2, {{1, 1, 1.0}, {1, 2, 0.8}, {2, 2, 1.0}});
        checkSparse(G::TotConMatr, 2, {{1, 2, 0.8}});
        checkSparse(G::TotDepMatr, 2, {{1, 2, 1.0}});

        // Bounds that later code reads: IntG from 1, IntF and FMatr from 0
        // with a zero row and column 0.
        QCOMPARE(G::IntG.lbound1(), 1);
        QCOMPARE(G::IntG.ubound1(), 2);
        QCOMPARE(G::IntF.lbound1(), 0);
        QCOMPARE(G::IntF.ubound2(), 2);
        QCOMPARE(G::IntF(0, 1), 0.0);
        QCOMPARE(G::FMatr.lbound1(), 0);
        QCOMPARE(G::FMatr.ubound1(), 2);
        QVERIFY(host.messages.empty());
        QVERIFY(host.log.empty());

        // A second run leaves FMatr transposed once, not twice.
        const DMatrix f = G::FMatr, intF = G::IntF;
        structureStep(host);
        QVERIFY(G::FMatr == f);
        QVERIFY(G::IntF == intF);
    }

    void integralMatricesInvertOnARandomNetwork() {
        zefo::test::randomDenseNetwork(12, 6, 7);
        RecordingHost host;
        structureStep(host);
        // (I - G) IntG = I, and IntF inverts I - F with F(i, j) = FMatr(j, i).
        for (int i = 1; i <= 12; ++i)
            for (int j = 1; j <= 12; ++j) {
                double g = 0.0, f = 0.0;
                for (int k = 1; k <= 12; ++k) {
                    g += ((i == k) - G::GMatr(i, k)) * G::IntG(k, j);
                    f += ((i == k) - G::FMatr(k, i)) * G::IntF(k, j);
                }
                QVERIFY(std::abs(g - (i == j)) < 1e-12);
                QVERIFY(std::abs(f - (i == j)) < 1e-12);
            }
        QVERIFY(host.log.empty());
    }

    void selfLoopCountsInBothThroughflows() {
        zefo::test::twoCompartmentChain();
        G::Flow(2, 2) = 2;
        RecordingHost host;
        structureStep(host);
        QCOMPARE(G::ThroughIn(2), 10.0);
        QCOMPARE(G::ThroughOut(2), 10.0);
        QCOMPARE(G::GMatr(2, 2), 0.2);
        QCOMPARE(G::FMatr(2, 2), 0.2);
    }

    void compartmentWithoutInputThroughflow() {
        // Compartment 3 only gives: ThroughIn(3) = 0.
        zefo::test::emptyNetwork(3, 3);
        G::Flow(3, 1) = 4;
        G::Flow(1, 2) = 4;
        G::Respir(2) = 4;
        RecordingHost host;
        structureStep(host);
        QCOMPARE(G::ThroughIn(3), 0.0);
        for (int j = 1; j <= 3; ++j) QCOMPARE(G::GMatr(j, 3), 0.0);
        for (int i = 1; i <= 3; ++i) G::TotDepMatr(i, 3) = 5;  // must be zeroed
        Matrix::TotalDepend(host, G::TotDepMatr);
        QCOMPARE(host.messages, std::vector<std::string>(3, kNoOutputs3));
        for (int i = 1; i <= 3; ++i) QCOMPARE(G::TotDepMatr(i, 3), 0.0);
    }

    void compartmentWithoutOutputThroughflow() {
        // Compartment 3 only receives: ThroughOut(3) = 0.
        zefo::test::emptyNetwork(3, 3);
        G::Import(1) = 4;
        G::Flow(1, 2) = 4;
        G::Flow(2, 3) = 4;
        RecordingHost host;
        structureStep(host);
        QCOMPARE(G::ThroughOut(3), 0.0);
        for (int i = 1; i <= 3; ++i) QCOMPARE(G::FMatr(i, 3), 0.0);  // column 3 as held
        Matrix::TotalContrib(host, G::TotConMatr);
        QCOMPARE(host.messages, std::vector<std::string>(3, kNoInputs3));
        for (int j = 1; j <= 3; ++j) QCOMPARE(G::TotConMatr(3, j), 0.0);
        QCOMPARE(G::TotConMatr(1, 2), 1.0);
    }

    void messagesAlternateRowByRow() {
        // Compartments 1 and 2 have no input throughflow.
        zefo::test::emptyNetwork(2, 2);
        G::Export(1) = 1;
        G::Export(2) = 1;
        RecordingHost host;
        structureStep(host);
        Matrix::TotalDepend(host, G::TotDepMatr);
        QCOMPARE(host.messages.size(), std::size_t(4));
        for (std::size_t k = 0; k < 4; ++k) QVERIFY(host.messages[k].rfind(k % 2 ? "Compartment 2has" : "Compartment 1has", 0) == 0);
    }

    void exactZeroTestsAndTinyThroughflows() {
        zefo::test::emptyNetwork(3, 3);
        G::Flow(1, 2) = 5;
        G::Import(2) = -5;          // adds up to exactly 0: a zero column
        G::Flow(1, 3) = 1e-300;     // not zero: divided by
        G::Import(1) = 1;
        G::Respir(3) = 1e-300;
        G::Respir(2) = 1;
        RecordingHost host;
        Matrix::CalcGMatr(G::GMatr, G::Import);
        Matrix::CalcFMatr(G::FMatr, G::Export, G::Respir);
        QCOMPARE(G::ThroughIn(2), 0.0);
        QCOMPARE(G::GMatr(1, 2), 0.0);
        QCOMPARE(G::ThroughIn(3), 1e-300);
        QCOMPARE(G::GMatr(1, 3), 1.0);
        QCOMPARE(G::FMatr(3, 3), 0.0);
        QCOMPARE(G::ThroughOut(1), 5.0 + 1e-300);
        QCOMPARE(G::FMatr(1, 2), 1.0);
    }

    void overflowStopsWithWhatWasWritten() {
        zefo::test::emptyNetwork(3, 3);
        G::Import(1) = 1;
        G::Flow(1, 2) = 1e308;
        G::Flow(3, 2) = 1e308;  // column sum of 2 overflows
        G::ThroughIn(2) = -1;
        G::ThroughIn(3) = -1;
        QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, Matrix::CalcGMatr(G::GMatr, G::Import));
        QCOMPARE(G::ThroughIn(1), 1.0);   // finished before the failure
        QCOMPARE(G::ThroughIn(2), -1.0);  // never reached
        QCOMPARE(G::ThroughIn(3), -1.0);

        // A zero diagonal of IntF is an unguarded division by zero.
        zefo::test::twoCompartmentChain();
        RecordingHost host;
        structureStep(host);
        G::IntF(2, 2) = 0;
        QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, Matrix::TotalDepend(host, G::TotDepMatr));
        QCOMPARE(G::TotDepMatr(1, 2), 1.0);
    }

    void emptyModelFailsCleanly() {
        // No network read: nothing is allocated.
        RecordingHost host;
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError, Matrix::CalcGMatr(G::GMatr, G::Import));
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError, Matrix::CalcFMatr(G::FMatr, G::Export, G::Respir));
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError, Matrix::IntegralMatr(host, G::GMatr, G::IntG));
        Matrix::IntegralMatrT(host, G::FMatr, G::IntF);  // the transposes skip: order 0
        QCOMPARE(G::FMatr.ubound1(), 0);
        QCOMPARE(G::IntF.ubound1(), 0);
        QVERIFY(!host.log.empty());
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError, Matrix::TotalDepend(host, G::TotDepMatr));
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError, Matrix::TotalContrib(host, G::TotConMatr));
        QVERIFY(host.messages.empty());

        // Zero compartments: every routine does nothing.
        zefo::test::emptyNetwork(0, 0);
        structureStep(host);
        Matrix::TotalDepend(host, G::TotDepMatr);
        QCOMPARE(G::IntG.ubound1(), 0);
        QVERIFY(host.messages.empty());
    }
};

QTEST_GUILESS_MAIN(TestStructure)
#include "test_structure.moc"
