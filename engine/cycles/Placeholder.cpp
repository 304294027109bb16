// Placeholder until the cycle modules land.
#include "engine/cycles/LoopFindB.h"
#include "engine/cycles/NexusFind.h"

#include <stdexcept>

namespace LoopFindB {
// Throws before reading the matrix, so AdjMatr and LoopCount keep their earlier values.
void InitLoopSearch(zefo::Host&, const zefo::DMatrix&) { throw std::logic_error("not built yet"); }
void CountCycles(zefo::Host&) { throw std::logic_error("not built yet"); }
void Reset() {}
}  // namespace LoopFindB

namespace NexusFind {
// Throws without touching the output matrix or the workbook, so callers keep both as they were.
void RemoveCycles(zefo::Host&, const zefo::DMatrix&, zefo::DMatrix&, const std::filesystem::path&,
                  std::string_view, std::string_view) {
    throw std::logic_error("not built yet");
}
void Reset() {}
}  // namespace NexusFind
