// Module Lindeman: the canonical trophic aggregation of the living network,
// written to the sheet "Lindeman" of the output workbook.
#pragma once

#include "base/core/Array.h"
#include "engine/core/Host.h"

#include <filesystem>

namespace Lindeman {

using zefo::DMatrix;
using zefo::DVector;

// Module data: kept from one aggregation to the next; nothing else reads it.
inline DMatrix FlowCopy;    // 0..n: Flow with its living block made acyclic
inline DMatrix LivFlow;     // 0..N: the living block of Flow, given to the cycle removal
inline DMatrix TrophDist;   // A: 1..N, then enlarged to 0..n (non-living in row n)
inline DVector TrophPos;    // 0..n: trophic position of each compartment
inline DMatrix DistFlow;    // 1..n: A x Flow
inline DMatrix TrophDistT;  // 0..n: A transposed
inline DMatrix LevelFlow;   // 1..n: A x Flow x A transposed, flows between levels
inline DVector LevelVect;   // 0..n: exports, then respirations of each level

// Makes the living block acyclic (cycle sheets "feedingcycles" and
// "acycmatliv") and aggregates it into the sheet "Lindeman" of the workbook
// at `path`. Without living compartments there is nothing to aggregate and
// nothing is done; a negative living count fails. A failing step abandons
// the aggregation: the exception passes to the caller and nothing is saved.
void RunLindeman(zefo::Host& host, const std::filesystem::path& path);

// FlowCopy := 0..n by 0..n, all zero.
void InitWorkArrays();

// The aggregation of the flow matrix `x` (FlowCopy; not changed) and its
// sheet. Reads NComp, NLiving, Flow, Import, UnbalIn, Export and Respir.
void TrophicAggregation(zefo::Host& host, const DMatrix& x, const std::filesystem::path& path);

// Back to the state at program start (for tests).
void Reset();

}  // namespace Lindeman
