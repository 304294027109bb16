// Module SaveToXls: the writers of the output workbook that belong to no
// analysis. Each starts its own spreadsheet instance, opens the workbook,
// writes, saves and quits; failing steps are skipped and recorded.
#pragma once

#include "base/core/Array.h"
#include "engine/core/Host.h"

#include <filesystem>
#include <string_view>

namespace SaveToXls {

// Copies the template OutputBase.xls of the data folder over `path` (a
// failing copy throws) and echoes the network into "main" and "flows".
void CreateOutputXls(zefo::Host& host, const std::filesystem::path& path);
// Deletes every sheet named `name` (ignoring case), alerts off; saves.
void DeleteSheet(zefo::Host& host, std::string_view name, const std::filesystem::path& path);
// Writes m(i, j) to row i+1, column j+1 of the sheet `name`.
void SaveMatrix(zefo::Host& host, std::string_view name, const std::filesystem::path& path,
                const zefo::DMatrix& m);
// The information indices, the total system throughput and the cycling index.
void SaveInfoIndices(zefo::Host& host, std::string_view name, const std::filesystem::path& path,
                     const zefo::DMatrix& info);
// LoopCount to B2 and LoopLengths(i) to B(i+4) of "CycleCount".
void SaveCycleCount(zefo::Host& host, const std::filesystem::path& path);

}  // namespace SaveToXls
