// Module NexusFind: enumerates every simple cycle of a flow matrix into the
// cycle database, then removes the cycles by nexus and weak arc.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Host.h"

#include <filesystem>
#include <string_view>

namespace NexusFind {

// The complete cycle analysis of `input` (0..n x 0..n, used from 1): stores
// its cycles, removes them pass by pass while writing the cycle sheet of the
// workbook at `path`, writes the residual sheet, shows the viewer "Removed"
// and leaves the residual (positive diagonal set to 0) in `output`.
void RemoveCycles(zefo::Host& host, const zefo::DMatrix& input, zefo::DMatrix& output,
                  const std::filesystem::path& path, std::string_view cycleSheet,
                  std::string_view residualSheet);

void Reset();

}  // namespace NexusFind
