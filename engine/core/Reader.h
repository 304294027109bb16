// The network workbook reader: fills the network model from the sheets
// "main" and "flows" of a workbook and shows the flow matrix.
#pragma once

#include "engine/core/Host.h"

#include <filesystem>

namespace QuarloMOD {

// Reads the workbook at `path` into GlobalVar; never changes the file. Steps
// that fail are skipped and recorded in host.failures().
void ReadNetworkXls(zefo::Host& host, const std::filesystem::path& path);

}  // namespace QuarloMOD
