/*
 * Runs one spreadsheet session from start to quit, sending its office calls through a single step
 * wrapper that either records a failure and goes on or lets it reach the caller. The caller's
 * hooks, apart from the passes' work, run outside that wrapper, so an exception from one ends the
 * frame even when failures are skipped.
 */
#include "base/workbook/WorkbookFrame.h"

#include <memory>

namespace zefo {

namespace {

// Puts the cursor back however the frame ends.
class CursorGuard {
public:
    explicit CursorGuard(const std::function<void(bool)>& set) : set_(set) {}
    ~CursorGuard() {
        if (set_) set_(false);
    }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    // A reference, not a copy: the visit's callback must outlive the guard.
    const std::function<void(bool)>& set_;
};

bool isTarget(sheet::Sheet& s, std::string_view target, bool skipFailures) {
    if (!skipFailures) return sheet::sameSheetName(s.name(), target);
    try {
        return sheet::sameSheetName(s.name(), target);
    } catch (const std::exception&) {
        // An unreadable name only rules the sheet out; nothing is logged.
        return false;
    }
}

}  // namespace

VisitOutcome visitWorkbook(sheet::Office& office, FailureLog& log, const WorkbookVisit& visit) {
    const std::string file = visit.file.empty() ? visit.path.string() : visit.file;
    // One step of the frame: skipped and recorded, or passed to the caller.
    auto step = [&](std::string_view what, std::string_view stepFile, auto&& f) {
        // Only std::exception is caught here, so Interrupted still ends the frame.
        if (visit.skipFailures) return skipOnFailure(log, what, stepFile, f);
        f();
        return true;
    };

    VisitOutcome outcome;
    // Declared before the instance, so on any exit the instance is destroyed first and the cursor
    // restored after it.
    CursorGuard cursor(visit.waitCursor);
    if (visit.showWait && visit.waitCursor) visit.waitCursor(true);
    std::unique_ptr<sheet::Instance> instance;
    step("start the spreadsheet application", file, [&] { instance = office.newInstance(); });
    if (!instance) {
        if (visit.beforeQuit) visit.beforeQuit(outcome);
        return outcome;
    }
    outcome.started = true;

    if (visit.onStart) visit.onStart(*instance);
    if (visit.alertsOff) step("switch the alerts off", file, [&] { instance->setAlerts(false); });
    outcome.opened = step(visit.openStep, visit.openFile.empty() ? file : visit.openFile,
                          [&] { instance->open(visit.path); });
    // Stays empty when opening failed, so the loop is passed over but the quit below still runs.
    std::vector<sheet::Workbook*> books;
    if (outcome.opened) step("list the open workbooks", file, [&] { books = instance->workbooks(); });
    for (sheet::Workbook* book : books) {
        std::vector<sheet::Sheet*> sheets;
        if (!visit.passes.empty()) step("list the sheets", file, [&] { sheets = book->sheets(); });
        // Each pass covers all matching sheets before the next pass starts, so a later pass can
        // build on an earlier one's work across sheets.
        for (const SheetPass& pass : visit.passes)
            for (sheet::Sheet* s : sheets)
                if (isTarget(*s, pass.target, visit.skipFailures)) step(pass.step, file, [&] { pass.work(*s); });
        if (visit.eachWorkbook) visit.eachWorkbook(*book);
        // When both are set, saveAs wins over save.
        if (visit.saveAs) {
            if (step("save the workbook", file, [&] { book->saveAs(*visit.saveAs); })) ++outcome.saved;
        } else if (visit.save) {
            if (step("save the workbook", file, [&] { book->save(); })) ++outcome.saved;
        }
    }
    if (visit.beforeQuit) visit.beforeQuit(outcome);
    if (visit.alertsOff) step("switch the alerts on", file, [&] { instance->setAlerts(true); });
    step("quit the spreadsheet application", file, [&] { instance->quit(); });
    return outcome;
}

}  // namespace zefo
