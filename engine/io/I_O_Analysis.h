// Module I_O_Analysis: the input analysis (one unit of input into each
// importing compartment) and the output analysis (one unit of output from
// each exporting compartment), each writing one block per compartment.
#pragma once

#include "base/core/Array.h"
#include "engine/core/Host.h"

#include <cstdint>
#include <filesystem>

namespace I_O_Analysis {

// For every compartment with import above 0: its progress text, the viewer
// of the flows one unit of input into it generates, and its block in the
// sheet "Input_Analysis" of the workbook at `path`. Reads the model and the
// structure matrices of the run (FMatr held transposed) and changes neither.
void InputAnalysis(zefo::Host& host, const std::filesystem::path& path);
// The same for every compartment with export above 0: the flows one unit of
// output from it requires, in the sheet "Output_Analysis".
void OutputAnalysis(zefo::Host& host, const std::filesystem::path& path);

// M(i, j) := NF(i, k) * FMatr(j, i): the flow from i to j that one unit of
// input into k generates (NF is IntF transposed). Opens the viewer
// "Input on <name>". n is taken from GMatr's upper bound.
void InputFlowMatrix(zefo::Host& host, std::int16_t k, const zefo::DMatrix& nf, zefo::DMatrix& m);
// M(i, j) := NG(i, k) * GMatr(j, i): the flow from j into i that one unit of
// output from k requires (NG is a copy of IntG). Opens the viewer
// "Output from <name>" with M in this transposed form.
void OutputFlowMatrix(zefo::Host& host, std::int16_t k, const zefo::DMatrix& ng, zefo::DMatrix& m);

}  // namespace I_O_Analysis
