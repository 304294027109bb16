// The general matrix routines: result bounds, the two refusals, the inverse's
// skipped element operations, and failures passed to the caller.
#include "base/core/Checked.h"
#include "engine/matrix/Matrix.h"
#include "support/RecordingHost.h"

#include <QtTest>

#include <cmath>
#include <initializer_list>
#include <vector>

using zefo::DMatrix;
using zefo::DVector;
using zefo::test::RecordingHost;

namespace {

// A matrix with bounds lo..rows x lo..cols filled from rows of values
// (index lo + 1 upward when lo is 0, so row and column 0 keep `junk`).
DMatrix matrix(int lo, std::initializer_list<std::initializer_list<double>> rows, double junk = 0.0) {
    // The column count comes from the first row, so there must be at least one row, and no later
    // row may be longer than the first.
    const int m = static_cast<int>(rows.size());
    const int k = static_cast<int>(rows.begin()->size());
    DMatrix a(lo, m, lo, k);
    // The junk makes a routine that wrongly reads row or column 0 give a visibly different result.
    if (lo == 0) {
        for (int j = 0; j <= k; ++j) a(0, j) = junk;
        for (int i = 0; i <= m; ++i) a(i, 0) = junk;
    }
    int i = 1;
    for (auto r : rows) {
        int j = 1;
        for (double v : r) a(i, j++) = v;
        ++i;
    }
    return a;
}

// A failing QCOMPARE returns from this helper only; the calling test is marked failed but runs on.
void checkBounds(const DMatrix& a, int lo1, int hi1, int lo2, int hi2) {
    QCOMPARE(a.lbound1(), lo1);
    QCOMPARE(a.ubound1(), hi1);
    QCOMPARE(a.lbound2(), lo2);
    QCOMPARE(a.ubound2(), hi2);
}

// Compares exactly and only the listed elements, from (1, 1) on. Row and column 0 and the extent
// of the matrix go unchecked, which is why callers pair it with checkBounds.
void checkValues(const DMatrix& a, std::initializer_list<std::initializer_list<double>> rows) {
    int i = 1;
    for (auto r : rows) {
        int j = 1;
        for (double v : r) {
            if (a(i, j) != v) QFAIL(qPrintable(QString("(%1, %2) is %3, expected %4").arg(i).arg(j).arg(a(i, j)).arg(v)));
            ++j;
        }
        ++i;
    }
}

}  // namespace

// Each slot builds its operands with matrix() and pins exact results, mostly small integers or
// powers of two that doubles hold without rounding. Refusals are looked for in host.messages,
// skipped operations in the failure log, and other failures as exceptions, so the tests also check
// which of the three routes was taken.
class TestAlgebra : public QObject {
    Q_OBJECT
private slots:
    void productHasBoundsOfRowsOfAAndColumnsOfB() {
        RecordingHost host;
        DMatrix c;
        // Element (1, 1) is 1*1 + 2*0 + 3*1 = 4 and (2, 2) is 4*0 + 5*1 + 6*1 = 11.
        Matrix::MultMatr(host, matrix(1, {{1, 2, 3}, {4, 5, 6}}), matrix(1, {{1, 0}, {0, 1}, {1, 1}}), c);
        checkBounds(c, 1, 2, 1, 2);
        checkValues(c, {{4, 5}, {10, 11}});
        QVERIFY(host.messages.empty());

        // Row and column 0 of operands allocated from 0 are never read.
        Matrix::MultMatr(host, matrix(0, {{1, 2}, {3, 4}}, 99), matrix(0, {{1, 1}, {0, 1}}, -7), c);
        checkBounds(c, 1, 2, 1, 2);
        checkValues(c, {{1, 3}, {3, 7}});
    }

    void productOfMismatchedOperandsIsRefused() {
        RecordingHost host;
        // The result starts with bounds from 0 and known values, so a refusal that had already
        // resized or cleared it would show in the comparison.
        DMatrix c = matrix(0, {{5}}, 3);
        const DMatrix before = c;
        // Three columns of A meet two rows of B.
        Matrix::MultMatr(host, matrix(1, {{1, 2, 3}, {4, 5, 6}}), matrix(1, {{1, 0}, {0, 1}}), c);
        QCOMPARE(host.messages, std::vector<std::string>{"Multiplication not possible."});
        QVERIFY(c == before);

        DMatrix never;  // a result that was never allocated stays so
        Matrix::MultMatr(host, matrix(1, {{1, 2}}), matrix(1, {{1, 2}}), never);
        QVERIFY(!never.allocated());
        QCOMPARE(host.messages.size(), std::size_t(2));
    }

    void productOverflowStopsWithThePartialSumWritten() {
        RecordingHost host;
        DMatrix c;
        // 1e308 * 1 fits, but adding 1e308 * 2 passes the largest double, about 1.8e308.
        QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError,
                                 Matrix::MultMatr(host, matrix(1, {{1e308, 1e308}}), matrix(1, {{1, 2}, {1, 2}}), c));
        checkBounds(c, 1, 1, 1, 2);
        QCOMPARE(c(1, 1), 1e308);  // the first product, before the sum overflowed
        QCOMPARE(c(1, 2), 0.0);    // never reached
        // The failure reaches the caller as an exception and is not logged as well.
        QVERIFY(host.log.empty());
    }

    void sumAndDifferenceTakeTheBoundsOfA() {
        DMatrix c;
        // A starts at 0 and B at 1, yet the result starts at 1, so the 50s in A's row and column 0
        // play no part.
        const DMatrix a = matrix(0, {{1, 2}, {3, 4}}, 50);
        const DMatrix b = matrix(1, {{10, 20}, {30, 40}});
        Matrix::AddMatr(a, b, c);
        checkBounds(c, 1, 2, 1, 2);
        checkValues(c, {{11, 22}, {33, 44}});
        Matrix::SubMatr(a, b, c);
        checkBounds(c, 1, 2, 1, 2);
        checkValues(c, {{-9, -18}, {-27, -36}});

        // A B that does not reach A's bounds fails at its first missing
        // element; what was written stays.
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError, Matrix::AddMatr(a, matrix(1, {{1, 1}}), c));
        checkBounds(c, 1, 2, 1, 2);
        // Row 1 is 1 + 1 and 2 + 1. Row 2 held -27 and -36 from the subtraction, so its zeros show
        // that the result was cleared before the adding began.
        checkValues(c, {{2, 3}, {0, 0}});
    }

    void inverseExamples_data() {
        QTest::addColumn<DMatrix>("a");
        QTest::addColumn<DMatrix>("expected");
        // Tells whether the failure log must hold an entry after the inversion.
        QTest::addColumn<bool>("skips");
        // The expected matrices pin what the elimination leaves after a skip, not a true inverse:
        // this input is its own inverse, yet -1 is listed at (2, 2). In the next row, the second
        // row becomes (-2, 1), its division by the zero pivot is skipped, and subtracting it twice
        // from (1, 0) gives (5, -2).
        QTest::newRow("zero first pivot") << matrix(1, {{0, 1}, {1, 0}}) << matrix(1, {{0, 1}, {1, -1}}) << true;
        QTest::newRow("singular, zero second pivot") << matrix(1, {{1, 2}, {2, 4}}) << matrix(1, {{5, -2}, {-2, 1}})
                                                     << true;
        QTest::newRow("regular") << matrix(1, {{2, 1}, {1, 1}}) << matrix(1, {{1, -1}, {-1, 2}}) << false;
        QTest::newRow("from 0, row 0 kept") << matrix(0, {{2, 1}, {1, 1}}, 7) << matrix(0, {{1, -1}, {-1, 2}}, 7)
                                            << false;
        // 2^30 / 2^-1000 overflows: that one division is skipped, the rest
        // goes on (the true inverse would hold -2^1030).
        const double tiny = std::ldexp(1.0, -1000), big = std::ldexp(1.0, 30);
        // The undivided 2^30 stays in place and is cleared with the second row, which leaves -2^30
        // at (1, 2). Powers of two keep this exact.
        QTest::newRow("overflowing element") << matrix(1, {{tiny, big}, {0, 1}})
                                             << matrix(1, {{std::ldexp(1.0, 1000), -big}, {0, 1}}) << true;
    }
    void inverseExamples() {
        QFETCH(DMatrix, a);
        QFETCH(DMatrix, expected);
        QFETCH(bool, skips);
        RecordingHost host;
        Matrix::InvertMatr(host, a);
        QVERIFY(host.messages.empty());
        QVERIFY2(a == expected, "inverse differs from the listed result");
        // The log must be filled exactly when a skip is expected; an entry for a regular matrix
        // fails too.
        QCOMPARE(!host.log.empty(), skips);
    }

    void inverseOfALargerMatrixSolvesIt() {
        RecordingHost host;
        const DMatrix a = matrix(1, {{4, -2, 1, 0}, {3, 6, -4, 2}, {2, 1, 8, -1}, {1, 0, 2, 5}});
        // The inversion works in place, so a copy is inverted and the original stays available as
        // a factor.
        DMatrix inv = a, prod;
        Matrix::InvertMatr(host, inv);
        Matrix::MultMatr(host, a, inv, prod);
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) QVERIFY(std::abs(prod(i, j) - (i == j ? 1.0 : 0.0)) < 1e-14);
        // No pivot was zero and nothing overflowed, so the result came from the full elimination.
        QVERIFY(host.log.empty());
    }

    void nonSquareInverseIsRefused() {
        RecordingHost host;
        DMatrix a = matrix(1, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
        const DMatrix before = a;
        Matrix::InvertMatr(host, a);
        QCOMPARE(host.messages, std::vector<std::string>{"Inverting not possible."});
        QVERIFY(a == before);
    }

    void inverseOfOddArraysNeverTouchesMissingElements() {
        RecordingHost host;
        DMatrix never;
        // An unallocated matrix is not refused with a message like a non-square one; the failure
        // only goes to the log.
        Matrix::InvertMatr(host, never);
        QVERIFY(!never.allocated());
        QVERIFY(host.messages.empty());
        QVERIFY(!host.log.empty());

        // Bounds 1 to 0 describe an allocated matrix without elements, and they must survive the
        // call.
        DMatrix empty(1, 0, 1, 0);
        Matrix::InvertMatr(host, empty);
        checkBounds(empty, 1, 0, 1, 0);

        // Allocated from 2: row and column 1 do not exist, so every statement
        // on them is skipped; the block 2..3 is still eliminated with W's
        // row and column 1 left zero.
        RecordingHost host2;
        DMatrix high(2, 3, 2, 3);
        // The same values as the "regular" example, moved to 2..3, so the same inverse is expected
        // there.
        high(2, 2) = 2;
        high(2, 3) = 1;
        high(3, 2) = 1;
        high(3, 3) = 1;
        Matrix::InvertMatr(host2, high);
        QCOMPARE(high(2, 2), 1.0);
        QCOMPARE(high(2, 3), -1.0);
        QCOMPARE(high(3, 2), -1.0);
        QCOMPARE(high(3, 3), 2.0);
        QVERIFY(!host2.log.empty());
    }

    void transposeIsAllocatedFromZero() {
        zefo::FailureLog log;
        DMatrix a = matrix(1, {{1, 2, 3}, {4, 5, 6}});
        Matrix::TranspMatr(a, log);
        // A 2 x 3 matrix from 1 becomes 0..3 by 0..2: the upper bounds swap and the lower ones
        // become 0, with the added row and column zero.
        checkBounds(a, 0, 3, 0, 2);
        checkValues(a, {{1, 4}, {2, 5}, {3, 6}});
        for (int j = 0; j <= 2; ++j) QCOMPARE(a(0, j), 0.0);
        for (int i = 0; i <= 3; ++i) QCOMPARE(a(i, 0), 0.0);
        QVERIFY(log.empty());

        DMatrix junk = matrix(0, {{1, 2}}, 9);  // old row and column 0 are dropped
        Matrix::TranspMatr(junk);
        checkBounds(junk, 0, 2, 0, 1);
        QCOMPARE(junk(0, 1), 0.0);
        QCOMPARE(junk(1, 0), 0.0);
        QCOMPARE(junk(2, 1), 2.0);

        // Never allocated: the failing bounds are skipped and read as 0.
        DMatrix never;
        Matrix::TranspMatr(never, log);
        checkBounds(never, 0, 0, 0, 0);
        QCOMPARE(never(0, 0), 0.0);
        QVERIFY(!log.empty());
    }

    void identity() {
        DMatrix i = matrix(1, {{5, 5}});
        // Order 0 still allocates the single element (0, 0), and it is 0 because the ones start at
        // (1, 1).
        Matrix::IdentMatr(0, i);
        checkBounds(i, 0, 0, 0, 0);
        QCOMPARE(i(0, 0), 0.0);
        Matrix::IdentMatr(3, i);
        checkBounds(i, 0, 3, 0, 3);
        checkValues(i, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        QCOMPARE(i(0, 0), 0.0);
        // An order of -5 would need bounds 0 to -5, which the allocation rejects.
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError, Matrix::IdentMatr(-5, i));
    }

    void matrixVectorProducts() {
        const DMatrix a = matrix(0, {{1, 2}, {3, 4}}, 8);
        DVector v(0, 2), r;
        // Element 0 must be ignored; if it were used, the 100 would swamp the small expected sums.
        v(0) = 100;
        v(1) = 1;
        v(2) = 10;
        Matrix::MatrVect(a, v, r);
        QCOMPARE(r.lbound(), 0);
        QCOMPARE(r.ubound(), 2);
        QCOMPARE(r(0), 0.0);
        // Row times vector: 1*1 + 2*10 = 21 and 3*1 + 4*10 = 43. VectMatr sums down the columns
        // instead: 1*1 + 10*3 = 31 and 1*2 + 10*4 = 42.
        QCOMPARE(r(1), 21.0);
        QCOMPARE(r(2), 43.0);
        Matrix::VectMatr(a, v, r);
        QCOMPARE(r.ubound(), 2);
        QCOMPARE(r(1), 31.0);
        QCOMPARE(r(2), 42.0);

        // A vector shorter than the matrix's order fails at v(3); the partial
        // sum of r(1) is kept.
        const DMatrix b = matrix(1, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
        QVERIFY_THROWS_EXCEPTION(zefo::IndexError, Matrix::MatrVect(b, v, r));
        // The upper bound matches the vector's 2, not the matrix's order 3. The 11 is 1*1 + 1*10,
        // the two terms added before v(3) was needed.
        QCOMPARE(r.ubound(), 2);
        QCOMPARE(r(1), 11.0);
    }
};

// Runs the slots under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestAlgebra)
#include "test_algebra.moc"
