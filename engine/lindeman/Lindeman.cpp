#include "engine/lindeman/Lindeman.h"

#include "engine/core/GlobalVar.h"
#include "engine/cycles/NexusFind.h"

#include <string>

namespace Lindeman {

namespace G = GlobalVar;

// The living block goes through the cycle removal first, so that the
// trophic distribution is computed on acyclic feeding relations; the rows
// and columns of the non-living compartments keep the flows of the model.
void RunLindeman(zefo::Host& host, const std::filesystem::path& path) {
    const int nLiving = G::NLiving;
    const int n = G::NComp;
    // No living compartment: nothing to aggregate, no sheet is touched. A
    // negative count cannot dimension the living block: that fails, so the
    // run reports the aggregation as not done instead of passing over it.
    if (nLiving < 0)
        throw zefo::IndexError("subscript out of range: living count " + std::to_string(nLiving));
    if (nLiving == 0) return;

    DMatrix acyclic(0, nLiving, 0, nLiving);
    InitWorkArrays();
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) FlowCopy(i, j) = G::Flow(i, j);
    LivFlow.redim(0, nLiving, 0, nLiving);
    for (int i = 1; i <= nLiving; ++i)
        for (int j = 1; j <= nLiving; ++j) LivFlow(i, j) = FlowCopy(i, j);

    NexusFind::RemoveCycles(host, LivFlow, acyclic, path, "feedingcycles", "acycmatliv");

    for (int i = 1; i <= nLiving; ++i)
        for (int j = 1; j <= nLiving; ++j) FlowCopy(i, j) = acyclic(i, j);
    TrophicAggregation(host, FlowCopy, path);
}

void InitWorkArrays() {
    FlowCopy.redim(0, G::NComp, 0, G::NComp);
    G::ZeroMatr(FlowCopy);
}

void Reset() {
    for (DMatrix* m : {&FlowCopy, &LivFlow, &TrophDist, &DistFlow, &TrophDistT, &LevelFlow}) m->clear();
    TrophPos.clear();
    LevelVect.clear();
}

}  // namespace Lindeman
