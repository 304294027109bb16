// The network workbook reader: fills the network model from the sheets
// "main" and "flows" of a workbook and shows the flow matrix.
#pragma once

#include "engine/core/Host.h"

#include <filesystem>

namespace QuarloMOD {

// Reads the workbook at `path` into GlobalVar; never changes the file. Steps
// that fail are skipped and recorded in host.failures(). A workbook whose
// counts (A4, A7 of "main") cannot shape a network is refused whole: the
// model stays as it was, no viewer opens, the record says why, and the
// result is false.
bool ReadNetworkXls(zefo::Host& host, const std::filesystem::path& path);

}  // namespace QuarloMOD
