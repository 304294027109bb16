// Module NexusFind: enumerates every simple cycle of a flow matrix into the
// cycle database, then removes the cycles by nexus and weak arc.
#pragma once

#include "base/core/Array.h"
#include "engine/core/Host.h"
#include "engine/cycles/Budget.h"
#include "engine/cycles/CycleDb.h"
#include "engine/cycles/CycleStore.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace NexusFind {

inline zefo::Array2<std::uint8_t> AdjMatr;      // 0..n x 0..n: arcs still present (1 = arc)
inline zefo::Array1<std::int32_t> StoredLengths;  // 0..n: stored cycles of each length
inline std::int32_t StoredCount = 0;             // rows stored by the current enumeration
inline std::chrono::steady_clock::time_point StartTime;  // set-up time of the enumeration
inline cycles::CycleDb CycConn;                  // the cycle database (table cycrem)
inline cycles::CycleStore StoredCycles;          // the rows of cycrem in memory, in row order
inline std::int16_t NDim = 0;                    // n of the last removal
inline zefo::DMatrix Resid;                      // residual flows of the last removal
// Worker threads for the searches of the different start compartments
// (0: one per core). The rows, their order and the log do not depend on it.
inline int Threads = 0;
// What an enumeration may take of memory and disk; unset, it is worked out
// from what the machine has free (cycles::machineBudget). Tests make it small.
inline std::optional<cycles::Budget> BudgetLimit;

// Sets up an enumeration on the arcs where matrix(i, j) > 0 and shows the
// cycle log. Refuses networks of more than 316 compartments.
void InitCycleSearch(zefo::Host& host, const zefo::DMatrix& matrix);
// Stores every simple cycle in cycrem (one transaction) and in StoredCycles,
// in the order the search finds them; fails at the first cycle when the
// database is not open. The cycles are counted first: a set that does not
// fit the budget is not stored at all, and one that outgrows it while it is
// stored stops there (cycles::BudgetExceeded), the table holding exactly
// the StoredCount rows stored.
void EnumerateCycles(zefo::Host& host);

// The file of the cycle database: dbCyc.db in the data folder, or in the
// user's application data folder when the data folder cannot take it.
std::filesystem::path DatabaseFile(const zefo::Host& host, bool fallback);

// The complete cycle analysis of `input` (0..n x 0..n, used from 1): stores
// its cycles, removes them pass by pass while writing the cycle sheet of the
// workbook at `path`, writes the residual sheet, shows the viewer "Removed"
// and leaves the residual (positive diagonal set to 0) in `output`.
void RemoveCycles(zefo::Host& host, const zefo::DMatrix& input, zefo::DMatrix& output,
                  const std::filesystem::path& path, std::string_view cycleSheet,
                  std::string_view residualSheet);

void Reset();

}  // namespace NexusFind
