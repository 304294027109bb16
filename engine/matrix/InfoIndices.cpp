// Module Matrix, information indices and the cycling index. InfoIndices
// extends the flow matrix by three outside nodes (import source, export sink,
// dissipation sink) and derives ascendency, overhead and development capacity
// per kind of flow, their totals, three effective connectances and the total
// system throughput. Neither routine handles failures: the first failing
// term ends it, with the cells it wrote before kept.
#include "base/core/Checked.h"
#include "engine/core/GlobalVar.h"
#include "engine/matrix/Matrix.h"

#include <cmath>
#include <string>

namespace Matrix {

namespace G = GlobalVar;
using zefo::checkedAdd;
using zefo::checkedDiv;
using zefo::checkedLog2;
using zefo::checkedMul;
using zefo::checkedPow2;
using zefo::checkedSub;

namespace {

// Row sums, column sums and total of one pass over nodes 1..m of ExtFlow,
// each accumulated in ascending order.
struct PassSums {
    DVector row, col;
    double total = 0.0;
};

PassSums passSums(int m) {
    // The sums are dimensioned 0..m, which a negative count cannot be.
    if (m < 0) throw zefo::IndexError("subscript out of range: living count " + std::to_string(m));
    PassSums s;
    s.row.redim(0, m);
    s.col.redim(0, m);
    const DMatrix& x = G::ExtFlow;
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= m; ++j) {
            s.row(i) = checkedAdd(s.row(i), x(i, j));
            s.col(i) = checkedAdd(s.col(i), x(j, i));
        }
        s.total = checkedAdd(s.total, s.row(i));
    }
    return s;
}

// x log2(x^2 / (c r)): the overhead-like term, with c the column sum of the
// receiving node and r the row sum of the giving node.
double squareTerm(double x, double c, double r) {
    return checkedMul(checkedLog2(checkedDiv(checkedMul(x, x), checkedMul(c, r))), x);
}
// x log2(T x / (c r)): the ascendency term.
double ascendTerm(double t, double x, double c, double r) {
    return checkedMul(checkedLog2(checkedDiv(checkedMul(t, x), checkedMul(c, r))), x);
}
// x log2(x / T): the capacity term.
double capacityTerm(double x, double t) { return checkedMul(checkedLog2(checkedDiv(x, t)), x); }
// 2x log2(x / s): an outside flow's share of the extended connectance.
double outsideTerm(double x, double s) {
    return checkedMul(checkedMul(checkedLog2(checkedDiv(x, s)), 2.0), x);
}

// cell := cell / T, then 2 to the power cell / 2. The quotient is stored
// before it is judged: a pass whose total is zero leaves its cell not a
// number (infinite when its terms did not cancel), and the later steps, which
// the failure skips, rely on nothing else.
void finishConnectance(double& cell, double total) {
    cell = cell / total;
    zefo::checked(cell);
    cell = checkedPow2(cell / 2.0);
}

// Effective connectance of the internal flows over nodes 1..m into cell.
void connectancePass(int m, double& cell) {
    const PassSums s = passSums(m);
    const DMatrix& x = G::ExtFlow;
    cell = 0.0;
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= m; ++j) {
            const double v = x(i, j);
            if (v > 0.0) cell = checkedSub(cell, squareTerm(v, s.col(j), s.row(i)));
        }
    finishConnectance(cell, s.total);
}

}  // namespace

// The steps run in a fixed order (extended matrix, living pass, whole pass,
// extended pass with the four kinds of flow per compartment, totals, TST),
// each cell accumulated in place term by term: a failure stops at that term,
// and what the sheet then shows is what was written before it, with the
// throughput 0 until its last step.
void InfoIndices() {
    const int n = G::NComp;
    DMatrix& x = G::ExtFlow;
    DMatrix& info = G::InfoInd;

    // Reading a network clears the table but not the throughput, so a
    // computation that stops early (a living total of zero) would leave the
    // throughput of whatever network was analysed before, and the sheet would
    // show it beside this network's figures. Cleared here, every value left
    // belongs to this network: computed, or zero.
    G::TST = 0.0;

    // 1. The extended flow matrix: imports, exports, dissipation, flows.
    for (int i = 1; i <= n; ++i) x(n + 1, i) = checkedAdd(G::UnbalIn(i), G::Import(i));
    for (int i = 1; i <= n; ++i) x(i, n + 2) = G::Export(i);
    for (int i = 1; i <= n; ++i) x(i, n + 3) = checkedAdd(G::UnbalOut(i), G::Respir(i));
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) x(i, j) = G::Flow(i, j);

    // 2. and 3. Effective connectance of the living and of all compartments.
    connectancePass(G::NLiving, info(6, 3));
    connectancePass(n, info(6, 2));

    // 4. The extended pass; its total is the total system throughput.
    const PassSums s = passSums(n + 3);
    const double t = s.total;
    info(6, 1) = 0.0;
    for (int r = 1; r <= 5; ++r)
        for (int k = 1; k <= 3; ++k) info(r, k) = 0.0;

    // Adds one flow x of a category row from giving node g to receiving node
    // h to ascendency, overhead and capacity.
    auto category = [&](int row, double v, int g, int h) {
        info(row, 1) = checkedAdd(info(row, 1), ascendTerm(t, v, s.col(h), s.row(g)));
        info(row, 2) = checkedSub(info(row, 2), squareTerm(v, s.col(h), s.row(g)));
        info(row, 3) = checkedSub(info(row, 3), capacityTerm(v, t));
    };
    for (int i = 1; i <= n; ++i) {
        const double imp = x(n + 1, i);
        if (imp > 0.0) {
            category(1, imp, n + 1, i);
            info(6, 1) = checkedSub(info(6, 1), outsideTerm(imp, s.col(i)));
        }
        const double expo = x(i, n + 2);
        if (expo > 0.0) {
            category(3, expo, i, n + 2);
            info(6, 1) = checkedSub(info(6, 1), outsideTerm(expo, s.row(i)));
        }
        const double dis = x(i, n + 3);
        if (dis > 0.0) {
            category(4, dis, i, n + 3);
            info(6, 1) = checkedSub(info(6, 1), outsideTerm(dis, s.row(i)));
        }
        for (int j = 1; j <= n; ++j) {
            const double v = x(i, j);
            if (v > 0.0) {
                category(2, v, i, j);
                info(6, 1) = checkedSub(info(6, 1), squareTerm(v, s.col(j), s.row(i)));
            }
        }
    }
    finishConnectance(info(6, 1), t);

    // 5. Totals over the four kinds of flow.
    for (int r = 1; r <= 4; ++r)
        for (int k = 1; k <= 3; ++k) info(5, k) = checkedAdd(info(5, k), info(r, k));

    // 6.
    G::TST = t;
}

// Finn cycling index: the share of the input throughflow that is recycled,
// sum of (IntF(i, i) - 1) / IntF(i, i) x ThroughIn(i) over the sum of
// ThroughIn (not TST).
double CyclingIndex() {
    const int n = G::NComp;
    double s = 0.0, u = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double d = G::IntF(i, i);
        s = checkedAdd(checkedMul(checkedDiv(checkedSub(d, 1.0), d), G::ThroughIn(i)), s);
        u = checkedAdd(G::ThroughIn(i), u);
    }
    return checkedDiv(s, u);
}

}  // namespace Matrix
