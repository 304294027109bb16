// Module I_O_Analysis: the input analysis (one unit of input into each
// importing compartment) and the output analysis (one unit of output from
// each exporting compartment), each writing one block per compartment.
#pragma once

#include "engine/core/Host.h"

#include <filesystem>

namespace I_O_Analysis {

void InputAnalysis(zefo::Host& host, const std::filesystem::path& path);
void OutputAnalysis(zefo::Host& host, const std::filesystem::path& path);

}  // namespace I_O_Analysis
