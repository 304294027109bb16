// The network workbook reader: fills the network model from the sheets
// "main" and "flows" of a workbook and shows the flow matrix.
#pragma once

#include "engine/core/Host.h"

#include <filesystem>

namespace QuarloMOD {

// What a read did to the network in memory.
enum class ReadResult {
    Loaded,     // the workbook's network replaced it
    Unchanged,  // the workbook could not be opened, or has no sheet "main"
    Refused,    // its counts (A4, A7 of "main") cannot shape a network
};

// Reads the workbook at `path` into GlobalVar; never changes the file. Steps
// that fail are skipped and recorded in host.failures(). A workbook whose
// counts cannot shape a network is refused whole: the model stays as it
// was, no viewer opens, and the record says why.
ReadResult ReadNetworkXls(zefo::Host& host, const std::filesystem::path& path);

}  // namespace QuarloMOD
