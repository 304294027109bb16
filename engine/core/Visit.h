// The workbook frame (base/workbook/WorkbookFrame.h) for the engine's readers
// and writers, over the Host: its office, its failure log, its wait cursor.
// The cursor is put back at the end of every visit.
#pragma once

#include "base/workbook/WorkbookFrame.h"
#include "engine/core/Host.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace zefo {

struct VisitOptions {
    bool save = true;         // readers never save
    bool waitCursor = false;  // show the wait cursor for the whole visit
};

// Runs the frame with several passes in turn over each workbook (the echo
// writes "main" before "flows"), one instance and one save for all of them.
// `onStart` sees the instance once it has started. Returns whether the
// instance started, for callers that do their work regardless.
bool visitSheets(Host& host, const std::filesystem::path& path, std::vector<SheetPass> passes,
                 VisitOptions options = {}, std::function<void(sheet::Instance&)> onStart = {});

// Runs the frame with one target. `step` names the work for the failure
// record ("write the sheet CycleCount"). A failure inside `work` is recorded
// and ends the work on that sheet; work that must skip single cells writes
// them through SheetCells.
void visitSheets(Host& host, const std::filesystem::path& path, std::string_view target,
                 std::string_view step, std::function<void(sheet::Sheet&)> work, VisitOptions options = {});

}  // namespace zefo
