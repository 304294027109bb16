#include "engine/lindeman/LindemanSheet.h"

#include "base/core/Checked.h"
#include "engine/core/GlobalVar.h"
#include "engine/lindeman/Lindeman.h"
#include "engine/matrix/Matrix.h"

#include <array>

namespace Lindeman {

namespace G = GlobalVar;
using zefo::checkedAdd;

namespace {

struct Context {
    zefo::Host& host;
    sheet::Sheet& sheet;
    int nLiving;  // N
    int n;
};

// Rows 30..: A(r, j), one row per level, one column per living compartment
// from column B.
void distribution(Context& c) {
    for (int r = 1; r <= c.nLiving; ++r)
        for (int j = 1; j <= c.nLiving; ++j) c.sheet.write(29 + r, 1 + j, TrophDist(r, j));
}

// Row 3: the trophic position of every compartment.
void positions(Context& c) {
    for (int col = 1; col <= c.n; ++col) c.sheet.write(3, col, TrophPos(col));
}

// Rows 6 and 9: A x Export and A x Respir; column n holds the non-living.
void exports(Context& c) {
    Matrix::MatrVect(TrophDist, G::Export, LevelVect);
    for (int col = 1; col <= c.n; ++col) c.sheet.write(6, col, LevelVect(col));
}
void respirations(Context& c) {
    Matrix::MatrVect(TrophDist, G::Respir, LevelVect);
    for (int col = 1; col <= c.n; ++col) c.sheet.write(9, col, LevelVect(col));
}

// L = A x Flow x A transposed, from the model's flows with their cycles.
void levelFlows(Context& c) {
    Matrix::MultMatr(c.host, TrophDist, G::Flow, DistFlow);
    TrophDistT = TrophDist;
    Matrix::TranspMatr(TrophDistT, c.host.failures());
    Matrix::MultMatr(c.host, DistFlow, TrophDistT, LevelFlow);
}

// Row 15: flow from each living level to the non-living compartments.
void toNonLiving(Context& c) {
    for (int col = 1; col <= c.nLiving; ++col) {
        double s = 0.0;
        for (int k = c.nLiving + 1; k <= c.n; ++k) s = checkedAdd(s, LevelFlow(col, k));
        c.sheet.write(15, col, s);
    }
}

// Row 12: the input of each level. Level 1 takes the external input,
// accumulated as Import + running sum + UnbalIn (kept in that order); level c
// takes what level c - 1 passes to the living levels.
void levelInputs(Context& c) {
    for (int col = 1; col <= c.n; ++col) {
        double s = 0.0;
        if (col == 1) {
            for (int f = 1; f <= c.nLiving; ++f) s = checkedAdd(checkedAdd(G::Import(f), s), G::UnbalIn(f));
        } else if (col <= c.nLiving) {
            for (int k = 1; k <= c.nLiving; ++k) s = checkedAdd(s, LevelFlow(col - 1, k));
        }
        c.sheet.write(12, col, s);
    }
}

// D17: flow from the non-living compartments to the living levels.
void fromNonLiving(Context& c) {
    double s = 0.0;
    for (int r = c.nLiving + 1; r <= c.n; ++r)
        for (int k = 1; k <= c.nLiving; ++k) s = checkedAdd(s, LevelFlow(r, k));
    c.sheet.write(17, 4, s);
}

// D18: external input of the non-living compartments.
void nonLivingInput(Context& c) {
    double s = 0.0;
    for (int a = c.nLiving + 1; a <= c.n; ++a) s = checkedAdd(checkedAdd(s, G::Import(a)), G::UnbalIn(a));
    c.sheet.write(18, 4, s);
}

// D19: the flow among the non-living compartments.
void amongNonLiving(Context& c) { c.sheet.write(19, 4, LevelFlow(c.n, c.n)); }

// The sheet in the order it is written.
constexpr std::array<void (*)(Context&), 10> kCells = {
    distribution, positions, exports,       respirations,   levelFlows,
    toNonLiving,  levelInputs, fromNonLiving, nonLivingInput, amongNonLiving,
};

}  // namespace

void writeLindemanSheet(zefo::Host& host, sheet::Sheet& sheet) {
    Context c{host, sheet, G::NLiving, G::NComp};
    for (auto write : kCells) write(c);
}

}  // namespace Lindeman
