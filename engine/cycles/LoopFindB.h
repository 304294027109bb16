// Module LoopFindB: counts the simple cycles of a matrix by length, without
// storing them, and logs its progress in the cycle-log window.
#pragma once

#include "base/core/Array.h"
#include "engine/core/Host.h"

#include <chrono>
#include <cstdint>
#include <limits>

namespace LoopFindB {

inline std::int32_t LoopCount = 0;   // cycles counted so far
inline zefo::Array1<std::int32_t> LoopLengths;  // 0..n: cycles of each length
inline zefo::Array2<std::uint8_t> AdjMatr;      // 0..n x 0..n: arcs still present (1 = arc)
inline std::chrono::steady_clock::time_point StartTime;  // set-up time of the count
// Worker threads for the searches of the different start compartments
// (0: one per core). The results and the log do not depend on it.
inline int Threads = 0;
// The largest count: the count stops where the next cycle would pass it.
// It is what a 32-bit count holds; tests lower it.
inline std::int32_t Limit = std::numeric_limits<std::int32_t>::max();

// Sets up a count on the arcs where matrix(i, j) > 0 and shows the cycle log.
// Refuses networks of more than 316 compartments.
void InitLoopSearch(zefo::Host& host, const zefo::DMatrix& matrix);
// Counts every simple cycle; leaves LoopCount and LoopLengths. A count that
// would pass the 32-bit limit ends there with an ArithmeticError.
void CountCycles(zefo::Host& host);

void Reset();

}  // namespace LoopFindB
