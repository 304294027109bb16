// Module LoopFindB: counts the simple cycles of a matrix by length, without
// storing them, and logs its progress in the cycle-log window.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Host.h"

#include <cstdint>

namespace LoopFindB {

inline std::int32_t LoopCount = 0;   // cycles counted so far
inline zefo::Array1<std::int32_t> LoopLengths;  // 0..n: cycles of each length

// Sets up a count on the arcs where matrix(i, j) > 0 and shows the cycle log.
void InitLoopSearch(zefo::Host& host, const zefo::DMatrix& matrix);
// Counts every simple cycle; leaves LoopCount and LoopLengths.
void CountCycles(zefo::Host& host);

void Reset();

}  // namespace LoopFindB
