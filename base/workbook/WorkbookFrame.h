// The frame of every spreadsheet call of both programs: start an instance,
// open the workbook, and for each open workbook run the passes over its
// sheets (each sheet whose name equals the pass's target, ignoring case),
// then save that workbook if asked; at the end quit the instance and put the
// cursor back. Each step that fails is skipped and recorded, and the next
// one runs; a workbook that cannot be opened leaves nothing to visit.
//
// This is the one place outside the spreadsheet layer that opens a workbook.
#pragma once

#include "base/core/Failures.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zefo {

// One pass over the sheets of each open workbook: the work done on every
// sheet whose name equals the target, ignoring case. A sheet whose name
// cannot be read is taken for another sheet.
struct SheetPass {
    std::string_view target;
    std::string step;  // names the work for the failure record
    std::function<void(sheet::Sheet&)> work;
};

struct VisitOutcome {
    bool started = false;  // the instance started
    bool opened = false;   // the workbook opened
    int saved = 0;         // workbooks saved
};

struct WorkbookVisit {
    std::filesystem::path path;  // the workbook opened
    // The file the failures name, when it is not `path` as it stands.
    std::string file;
    // The opening's step and file, when they are not "open the workbook" and
    // `file` (a template opened to be saved under another name).
    std::string_view openStep = "open the workbook";
    std::string openFile;
    std::vector<SheetPass> passes;
    // Work on each open workbook after its passes and before its save.
    std::function<void(sheet::Workbook&)> eachWorkbook;
    bool save = false;                            // each workbook to its own file
    std::optional<std::filesystem::path> saveAs;  // or each under this path
    bool alertsOff = false;                       // no question while the frame runs
    // Without skipping, the first failure ends the frame and passes to the
    // caller; the instance is then dropped unsaved, so that a half-written
    // sheet never reaches the file.
    bool skipFailures = true;
    // The mouse cursor: `waitCursor(true)` at the start when `showWait`, and
    // `waitCursor(false)` at the end in any case. Left alone when empty.
    std::function<void(bool on)> waitCursor;
    bool showWait = false;
    // Sees the instance once it has started (a frame that shows it).
    std::function<void(sheet::Instance&)> onStart;
    // Runs after the last workbook, before the instance quits, and also
    // when no instance started (a reader shows what it read before it quits).
    std::function<void(const VisitOutcome&)> beforeQuit;
};

VisitOutcome visitWorkbook(sheet::Office& office, FailureLog& log, const WorkbookVisit& visit);

}  // namespace zefo
