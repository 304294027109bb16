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
#include <string>
#include <string_view>
#include <vector>

namespace zefo {

struct VisitOptions {
    bool save = true;        // readers never save
    bool waitCursor = false; // show the wait cursor for the whole visit
};

// One pass over the sheets of each open workbook: the work done on every
// sheet whose name equals the target, ignoring case.
struct SheetPass {
    std::string_view target;
    std::string step;  // names the work for the failure record
    std::function<void(sheet::Sheet&)> work;
};

// Runs the frame with several passes in turn over each workbook (a reader
// takes the counts of "main" before the flows), one instance and one save
// for all of them. `onStart` sees the instance once it has started. Returns
// whether the instance started, for callers that do their work regardless.
bool visitSheets(Host& host, const std::filesystem::path& path, const std::vector<SheetPass>& passes,
                 VisitOptions options = {},
                 const std::function<void(sheet::Instance&)>& onStart = {});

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
