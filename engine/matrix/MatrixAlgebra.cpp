// Module Matrix, general algebra: product, sum, difference, inverse,
// transpose, identity and the two matrix-vector products. Each result gets
// exactly the bounds its routine promises, because later code takes orders
// from upper bounds. The inverse and the transpose skip failing element
// statements and go on; the other routines stop at their first failure and
// leave what they wrote.
#include "base/core/Checked.h"
#include "engine/matrix/Matrix.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace Matrix {

using zefo::checkedAdd;
using zefo::checkedMul;
using zefo::checkedSub;
using zefo::FailureLog;

namespace {

// Counts the element statements a skipping routine left out, by reason, in
// plain counters: an elimination can skip millions of them inside its
// innermost loops, where even a lookup in the failure log per statement would
// show. The counts go to the log once, at the end.
class SkipTally {
public:
    SkipTally(FailureLog& log, const char* step) : log_(log), step_(step) {}
    ~SkipTally() {
        log_.add(step_, "", "division by zero in an element operation, skipped", zeroDivisions);
        log_.add(step_, "", "overflow or invalid floating-point operation in an element operation, skipped", overflows);
        log_.add(step_, "", "subscript out of range in an element operation, skipped", outOfRange);
    }
    SkipTally(const SkipTally&) = delete;
    SkipTally& operator=(const SkipTally&) = delete;

    std::size_t zeroDivisions = 0;
    std::size_t overflows = 0;
    std::size_t outOfRange = 0;

private:
    FailureLog& log_;
    const char* step_;
};

// dst[c] := dst[c] - src[c] x f for c < count, each element on its own:
// one whose result is not finite (a failing product makes the difference
// infinite or not a number too) keeps its value. Returns how many failed.
std::size_t reduceRow(double* __restrict dst, const double* __restrict src, double f, std::size_t count) {
    std::size_t bad = 0;
    for (std::size_t c = 0; c < count; ++c) {
        const double d = dst[c] - src[c] * f;
        if (std::isfinite(d)) dst[c] = d; else ++bad;
    }
    return bad;
}

}  // namespace

// C := A x B. The product of each element is summed from 0 in ascending s,
// as the result element stored so far plus the next product; a failing
// product or sum stops the routine with that partial sum written.
void MultMatr(Host& host, const DMatrix& a, const DMatrix& b, DMatrix& c) {
    const int m = a.ubound1(), p = a.ubound2();
    const int q = b.ubound1(), k = b.ubound2();
    if (q != p) {
        host.messageBox(kMultiplicationNotPossible);
        return;
    }
    const bool aliased = &c == &a || &c == &b;
    c.redim(1, m, 1, k);
    // The fast path needs A(1..m, 1..p) and B(1..p, 1..k) to exist and C to be
    // a third array; otherwise the checked path fails where it must.
    const bool inside = a.lbound1() <= 1 && a.lbound2() <= 1 && b.lbound1() <= 1 && b.lbound2() <= 1;
    if (aliased || !inside || p < 1) {
        for (int col = 1; col <= k; ++col)
            for (int r = 1; r <= m; ++r)
                for (int s = 1; s <= p; ++s) c(r, col) = checkedAdd(c(r, col), checkedMul(a(r, s), b(s, col)));
        return;
    }
    std::vector<double> bcol(static_cast<std::size_t>(p));
    const double* ad = a.data();
    const double* bd = b.data();
    const std::ptrdiff_t as = a.stride(), bs = b.stride();
    const int alo1 = a.lbound1(), alo2 = a.lbound2(), blo1 = b.lbound1(), blo2 = b.lbound2();
    for (int col = 1; col <= k; ++col) {
        for (int s = 1; s <= p; ++s) bcol[s - 1] = bd[(s - blo1) * bs + (col - blo2)];
        for (int r = 1; r <= m; ++r) {
            const double* arow = ad + (r - alo1) * as + (1 - alo2);  // A(r, 1)
            double acc = 0.0;
            for (int s = 0; s < p; ++s) {
                const double prod = arow[s] * bcol[s];
                const double sum = acc + prod;
                if (!std::isfinite(sum)) {
                    c(r, col) = acc;
                    zefo::checked(prod);  // throws for a failing product,
                    zefo::checked(sum);   // else for the failing sum
                }
                acc = sum;
            }
            c(r, col) = acc;
        }
    }
}

// C := A + B and C := A - B over A's bounds; B must reach them.
void AddMatr(const DMatrix& a, const DMatrix& b, DMatrix& c) {
    const int m = a.ubound1(), k = a.ubound2();
    c.redim(1, m, 1, k);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= k; ++j) c(i, j) = checkedAdd(a(i, j), b(i, j));
}

void SubMatr(const DMatrix& a, const DMatrix& b, DMatrix& c) {
    const int m = a.ubound1(), k = a.ubound2();
    c.redim(1, m, 1, k);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= k; ++j) c(i, j) = checkedSub(a(i, j), b(i, j));
}

// A := inverse of A by Gauss-Jordan elimination in place, with no pivot
// search and no row exchange. Every element statement that fails (a division
// by a zero pivot, an overflow) is skipped on its own and the elimination
// goes on: deliberately so, because that decides what a zero pivot yields
// (the row stays undivided, the other rows are still reduced with it), and
// callers rely on those results. Skipped statements go to the failure log;
// no message is shown.
void InvertMatr(Host& host, DMatrix& a) {
    SkipTally tally(host.failures(), "invert a matrix");
    if (!a.allocated()) {
        // Its bounds cannot be read; every later statement finds no elements.
        tally.outOfRange += 2;
        return;
    }
    const int m = a.ubound1(), k = a.ubound2();
    if (k != m) {
        host.messageBox(kInvertingNotPossible);
        return;
    }
    if (m < 1) return;
    const auto n = static_cast<std::size_t>(m);

    // The work matrix W, bounds 0..m; row i starts at column 0.
    DMatrix work(0, m, 0, m);
    double* const w = work.data();
    const std::ptrdiff_t ws = work.stride();
    auto wrow = [&](int i) { return w + i * ws; };

    // The elements of A that exist: rows r0..m, columns c0..m. A's lower
    // bounds are 0 or 1 in practice; a higher one makes the statements on the
    // missing elements fail, and they are skipped like any other. arow(i)
    // points at A(i, c0), so A(i, c) is arow(i)[c - c0].
    const int r0 = a.lbound1() > 1 ? a.lbound1() : 1;
    const int c0 = a.lbound2() > 1 ? a.lbound2() : 1;
    const int alo1 = a.lbound1(), alo2 = a.lbound2();
    const std::ptrdiff_t as = a.stride();
    double* const ad = a.data();
    auto arow = [&](int i) { return ad + (i - alo1) * as + (c0 - alo2); };
    const auto validCols = static_cast<std::size_t>(m - c0 + 1);
    const std::size_t missingCols = n - validCols;

    // W := A, A := identity.
    for (int i = 1; i <= m; ++i) {
        if (i < r0) {
            tally.outOfRange += 2 * n;
            continue;
        }
        double* const ar = arow(i);
        double* const wr = wrow(i);
        tally.outOfRange += 2 * missingCols;
        for (int j = c0; j <= m; ++j) {
            wr[j] = ar[j - c0];
            ar[j - c0] = i == j ? 1.0 : 0.0;
        }
    }

    for (int t = 1; t <= m; ++t) {
        double* const wt = wrow(t);
        const bool rowT = t >= r0;
        double* const at = rowT ? arow(t) : nullptr;
        const double p = wt[t];

        // Row t divided by the saved pivot, element by element.
        if (p == 0.0) {
            tally.zeroDivisions += n + (rowT ? validCols : 0);
        } else {
            for (int c = 1; c <= m; ++c) {
                const double v = wt[c] / p;
                if (std::isfinite(v)) wt[c] = v; else ++tally.overflows;
            }
            if (rowT) {
                for (std::size_t c = 0; c < validCols; ++c) {
                    const double v = at[c] / p;
                    if (std::isfinite(v)) at[c] = v; else ++tally.overflows;
                }
            }
        }
        tally.outOfRange += rowT ? missingCols : n;

        // Every other row reduced with row t and its saved factor.
        for (int i = 1; i <= m; ++i) {
            if (i == t) continue;
            double* const wi = wrow(i);
            const double f = wi[t];
            std::size_t bad = reduceRow(wi + 1, wt + 1, f, n);
            if (rowT && i >= r0) {
                bad += reduceRow(arow(i), at, f, validCols);
                tally.outOfRange += missingCols;
            } else {
                tally.outOfRange += n;
            }
            tally.overflows += bad;
        }
    }
}

// A := transpose of A with bounds 0..k x 0..m. Failing statements are
// skipped, as in the inverse: an A that was never allocated yields the
// single zero element (0, 0), since its bounds then read as 0.
void TranspMatr(DMatrix& a, FailureLog& failures) {
    SkipTally tally(failures, "transpose a matrix");
    int m = 0, k = 0;
    if (a.allocated()) {
        m = a.ubound1();
        k = a.ubound2();
    } else {
        tally.outOfRange += 2;
    }
    if (m < -1 || k < -1) {
        // Neither the work matrix nor the new A can be dimensioned.
        tally.outOfRange += 2;
        return;
    }
    DMatrix t(0, k, 0, m);
    if (a.allocated()) {
        for (int i = 1; i <= m; ++i)
            for (int j = 1; j <= k; ++j) {
                if (i < a.lbound1() || j < a.lbound2()) {
                    ++tally.outOfRange;
                    continue;
                }
                t(j, i) = a(i, j);
            }
    }
    a = std::move(t);
}

void TranspMatr(DMatrix& a) {
    FailureLog unreported;
    TranspMatr(a, unreported);
}

// I := identity of order n, bounds 0..n with row and column 0 zero.
void IdentMatr(std::int16_t n, DMatrix& i) {
    i.redim(0, n, 0, n);
    for (int r = 1; r <= n; ++r) i(r, r) = 1.0;
}

// r := A . v: both loops run to A's first upper bound, so a v or r that is
// shorter fails at its first missing element.
void MatrVect(const DMatrix& a, const DVector& v, DVector& r) {
    r.redim(0, v.ubound());
    const int n = a.ubound1();
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) r(i) = checkedAdd(r(i), checkedMul(a(i, j), v(j)));
}

// r := v . A over the upper bound n of v.
void VectMatr(const DMatrix& a, const DVector& v, DVector& r) {
    r.redim(0, v.ubound());
    const int n = v.ubound();
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) r(i) = checkedAdd(r(i), checkedMul(v(j), a(j, i)));
}

}  // namespace Matrix
