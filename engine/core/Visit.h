// The frame every reader and writer of a workbook follows: start an
// instance, open the workbook, and for each open workbook visit each sheet
// whose name equals the target ignoring case, then save that workbook; at
// the end quit the instance and restore the cursor. Each step that fails is
// skipped and recorded, and the next one runs.
#pragma once

#include "engine/core/Host.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace zefo {

struct VisitOptions {
    bool save = true;        // readers never save
    bool waitCursor = false; // show the wait cursor for the whole visit
};

// Runs the frame with one target. `step` names the work for the failure
// record ("write the sheet CycleCount"). A failure inside `work` is recorded
// and ends the work on that sheet; work that must skip single cells does so
// itself (see writeCell).
void visitSheets(Host& host, const std::filesystem::path& path, std::string_view target,
                 std::string_view step, const std::function<void(sheet::Sheet&)>& work,
                 VisitOptions options = {});

// Writes one cell as a step of its own: a failure loses that cell only.
void writeCell(Host& host, sheet::Sheet& sheet, const std::filesystem::path& path, int row, int col,
               double value);
void writeCell(Host& host, sheet::Sheet& sheet, const std::filesystem::path& path, int row, int col,
               std::string_view text);

}  // namespace zefo
