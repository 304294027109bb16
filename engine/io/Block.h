// The block that the input and output analyses write per analysed
// compartment: a label row, a heading row, one data row per compartment with
// the value columns, the compartment names and the compartment's flow matrix.
#pragma once

#include "base/core/Array.h"
#include "engine/core/Host.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace I_O_Analysis {

// What differs between the two blocks; the tables live in Block.cpp.
struct BlockLayout {
    std::string_view sheetName;                // target sheet, matched ignoring case
    std::string_view labelPrefix;              // row R, column 1, before the name
    std::span<const std::string_view> headings;  // row R + 1, columns 1.. (one per value column)
    bool redFormatting;                        // red border under the label, red data range
};

const BlockLayout& inputBlock();
const BlockLayout& outputBlock();

// First row of the block with index b (0 for the first analysed compartment).
// Rows are 32-bit: every block of any network gets its own rows; a sheet
// shorter than that makes the writes beyond its end fail (and be recorded).
int blockRow(int b, int n);

// Writes one compartment's block into the workbook at `path` through one
// spreadsheet instance: open, write into each matching sheet, save, quit.
// Every failing operation is skipped and recorded; the save and the quit are
// still attempted. `columns` holds one vector per heading (indexed 1..n).
void writeBlock(zefo::Host& host, const std::filesystem::path& path, const BlockLayout& layout,
                int blockIndex, std::int16_t k, const std::vector<const zefo::DVector*>& columns,
                const zefo::DMatrix& m);

}  // namespace I_O_Analysis
