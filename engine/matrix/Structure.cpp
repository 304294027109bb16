// Module Matrix, flow structure: the throughflows, the partial feeding and
// host matrices, their integral matrices, and the total dependency and total
// contribution matrices, from the network model of GlobalVar. None of these
// handles failures: a failing element operation ends the routine with the
// elements written so far, and the caller decides (the run driver skips the
// step). Sums are taken in a fixed order, each partial sum a double, so that
// results are reproducible to the last bit.
#include "base/core/Checked.h"
#include "engine/core/GlobalVar.h"
#include "engine/matrix/Matrix.h"

#include <string>

namespace Matrix {

namespace G = GlobalVar;
using zefo::checkedAdd;
using zefo::checkedDiv;
using zefo::checkedMul;
using zefo::checkedSub;

// ThroughIn(i) := column sum of Flow + V(i) + UnbalIn(i), in that order, and
// G(j, i) := Flow(j, i) / ThroughIn(i); a column whose throughflow is
// exactly 0 is zero (a tiny one is still divided by).
void CalcGMatr(DMatrix& g, const DVector& imports) {
    const int n = imports.ubound();
    for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int k = 1; k <= n; ++k) s = checkedAdd(s, G::Flow(k, i));
        const double t = checkedAdd(checkedAdd(s, imports(i)), G::UnbalIn(i));
        G::ThroughIn(i) = t;
        for (int j = 1; j <= n; ++j) g(j, i) = t == 0.0 ? 0.0 : checkedDiv(G::Flow(j, i), G::ThroughIn(i));
    }
}

// ThroughOut(i) := row sum of Flow + X(i) + UnbalOut(i) + R(i), in that
// order, and F(i, j) := Flow(i, j) / ThroughOut(i), row = giving compartment.
// n is the upper bound of the model's Import vector, not of X.
void CalcFMatr(DMatrix& f, const DVector& exports, const DVector& respirations) {
    const int n = G::Import.ubound();
    for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int k = 1; k <= n; ++k) s = checkedAdd(s, G::Flow(i, k));
        const double t = checkedAdd(checkedAdd(checkedAdd(s, exports(i)), G::UnbalOut(i)), respirations(i));
        G::ThroughOut(i) = t;
        for (int j = 1; j <= n; ++j) f(i, j) = t == 0.0 ? 0.0 : checkedDiv(G::Flow(i, j), G::ThroughOut(i));
    }
}

// R := (I - P)^-1 with bounds 1..n, n being P's first upper bound; P is
// left as it was. A singular I - P is not reported: the inverse goes past
// its zero pivots.
void IntegralMatr(Host& host, const DMatrix& p, DMatrix& r) {
    const std::int16_t n = zefo::toInt16(p.ubound1());
    DMatrix identity;
    IdentMatr(n, identity);
    DMatrix w;
    SubMatr(identity, p, w);
    InvertMatr(host, w);
    r = std::move(w);
}

// P := P transposed (it stays so: the partial host matrix is held that way),
// then R := (I - P)^-1 of the P passed in, bounds 0..n. The elimination runs
// on I minus the transpose, so its pivots are those of that matrix.
void IntegralMatrT(Host& host, DMatrix& p, DMatrix& r) {
    TranspMatr(p, host.failures());
    IntegralMatr(host, p, r);
    TranspMatr(r, host.failures());
}

namespace {

// The steady-state complaints, kept exactly as users have always seen them:
// the compartment number runs into "has", and "steday" is misspelt.
std::string noOutputsText(int j) {
    return "Compartment " + std::to_string(j) +
           "has no outputs to any compartment or to the outside! That's not possible if the system is in steday state!";
}
std::string noInputsText(int i) {
    return "Compartment " + std::to_string(i) +
           "has no inputs from any compartment or from the outside! That's not possible if the system is in steday state!";
}

}  // namespace

// M(i, j) := ThroughOut(i) / ThroughIn(j) x IntF(i, j) / IntF(i, i), with
// IntF(i, i) - 1 on the diagonal. A compartment j with no input throughflow
// gets its message once for every element it zeroes, as users know it.
void TotalDepend(Host& host, DMatrix& m) {
    const int n = G::GMatr.ubound1();
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            if (G::ThroughIn(j) == 0.0) {
                host.messageBox(noOutputsText(j));
                m(i, j) = 0.0;
                continue;
            }
            const double num = i == j ? checkedSub(G::IntF(i, j), 1.0) : G::IntF(i, j);
            const double q = checkedDiv(num, G::IntF(i, i));
            m(i, j) = checkedMul(checkedDiv(G::ThroughOut(i), G::ThroughIn(j)), q);
        }
}

// M(i, j) := ThroughIn(j) / ThroughOut(i) x IntG(i, j) / IntG(j, j), with
// IntG(i, i) - 1 on the diagonal. A compartment i with no output throughflow
// gets its message once for every element of its row.
void TotalContrib(Host& host, DMatrix& m) {
    const int n = G::GMatr.ubound1();
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            if (G::ThroughOut(i) == 0.0) {
                host.messageBox(noInputsText(i));
                m(i, j) = 0.0;
                continue;
            }
            const double num = i == j ? checkedSub(G::IntG(i, j), 1.0) : G::IntG(i, j);
            const double q = checkedDiv(num, G::IntG(j, j));
            m(i, j) = checkedMul(checkedDiv(G::ThroughIn(j), G::ThroughOut(i)), q);
        }
}

}  // namespace Matrix
