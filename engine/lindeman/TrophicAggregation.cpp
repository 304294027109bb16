#include "base/core/Checked.h"
#include "engine/core/GlobalVar.h"
#include "engine/lindeman/Lindeman.h"
#include "engine/lindeman/LindemanSheet.h"
#include "engine/matrix/Matrix.h"
#include "base/workbook/WorkbookFrame.h"

namespace Lindeman {

namespace G = GlobalVar;
using zefo::checkedAdd;
using zefo::checkedDiv;
using zefo::checkedMul;

namespace {

// External input enters at level 1, detrital input at level 2, and each
// living step raises the level by one: row r of A is e G^(r-1) + d G^(r-2).
// The tests against 0 are exact, and the sums run in the listed order: the
// figures of the sheet are compared with published aggregations.
DMatrix trophicDistribution(zefo::Host& host, const DMatrix& x, int nLiving, int n) {
    DVector total(0, nLiving), external(0, nLiving), detrital(0, nLiving);
    DMatrix living(0, nLiving, 0, nLiving);
    for (int j = 1; j <= nLiving; ++j) {
        double t = 0.0;
        for (int i = 1; i <= nLiving; ++i) t = checkedAdd(t, x(i, j));
        t = checkedAdd(checkedAdd(G::Import(j), t), G::UnbalIn(j));
        for (int i = nLiving + 1; i <= n; ++i) t = checkedAdd(t, G::Flow(i, j));
        total(j) = t;
    }
    for (int j = 1; j <= nLiving; ++j)
        for (int i = 1; i <= nLiving; ++i)
            living(i, j) = total(j) != 0.0 ? checkedDiv(x(i, j), total(j)) : 0.0;
    for (int j = 1; j <= nLiving; ++j)
        external(j) = total(j) != 0.0
                          ? checkedDiv(checkedAdd(G::UnbalIn(j), G::Import(j)), total(j))
                          : 0.0;
    for (int j = 1; j <= nLiving; ++j) {
        double s = 0.0;
        for (int i = nLiving + 1; i <= n; ++i) s = checkedAdd(s, G::Flow(i, j));
        // Without any intake the plain sum of the detrital inflows stays.
        detrital(j) = total(j) != 0.0 ? checkedDiv(s, total(j)) : s;
    }

    DMatrix power;
    Matrix::IdentMatr(static_cast<std::int16_t>(nLiving), power);
    DMatrix externalPart(0, nLiving, 0, nLiving), detritalPart(0, nLiving, 0, nLiving);
    DVector v;
    for (int r = 1; r <= nLiving; ++r) {
        Matrix::VectMatr(power, external, v);
        for (int j = 1; j <= nLiving; ++j) externalPart(r, j) = v(j);
        Matrix::VectMatr(power, detrital, v);
        // Detrital input that would reach level N + 1 is dropped.
        if (r < nLiving)
            for (int j = 1; j <= nLiving; ++j) detritalPart(r + 1, j) = v(j);
        const DMatrix left = power;
        Matrix::MultMatr(host, left, living, power);
    }
    DMatrix a;
    Matrix::AddMatr(externalPart, detritalPart, a);
    return a;
}

}  // namespace

void TrophicAggregation(zefo::Host& host, const DMatrix& x, const std::filesystem::path& path) {
    const int nLiving = G::NLiving;
    const int n = G::NComp;
    if (nLiving <= 0) return;  // nothing to aggregate: the sheet is not written

    TrophDist = trophicDistribution(host, x, nLiving, n);

    TrophPos.redim(0, n);
    for (int r = 1; r <= nLiving; ++r)
        for (int j = 1; j <= nLiving; ++j)
            TrophPos(j) = checkedAdd(checkedMul(r, TrophDist(r, j)), TrophPos(j));
    for (int j = nLiving + 1; j <= n; ++j) TrophPos(j) = 1.0;

    // A enlarged to n by n: the non-living compartments lie wholly in row n.
    const DMatrix living = TrophDist;
    TrophDist.redim(0, n, 0, n);
    for (int r = 1; r <= nLiving; ++r)
        for (int j = 1; j <= nLiving; ++j) TrophDist(r, j) = living(r, j);
    for (int j = nLiving + 1; j <= n; ++j) TrophDist(n, j) = 1.0;

    // No failure handling: a failing step ends the frame and leaves the
    // instance to be dropped without a save, so a half-written sheet never
    // reaches the file.
    zefo::WorkbookVisit visit;
    visit.path = path;
    visit.passes = {{"Lindeman", "write the sheet Lindeman", [&](sheet::Sheet& s) { writeLindemanSheet(host, s); }}};
    visit.save = true;
    visit.skipFailures = false;
    zefo::visitWorkbook(host.office(), host.failures(), visit);
}

}  // namespace Lindeman
