/*
 * Builds one WorkbookVisit from the caller's passes and options and runs it on the Host's office
 * and failure log; the single-sheet form goes through the list form.
 */
#include "engine/core/Visit.h"

#include <string>
#include <utility>

namespace zefo {

bool visitSheets(Host& host, const std::filesystem::path& path, std::vector<SheetPass> passes,
                 VisitOptions options, std::function<void(sheet::Instance&)> onStart) {
    WorkbookVisit visit;
    visit.path = path;
    visit.passes = std::move(passes);
    visit.save = options.save;
    visit.waitCursor = [&host](bool on) { host.setWaitCursor(on); };
    visit.showWait = options.waitCursor;
    visit.onStart = std::move(onStart);
    return visitWorkbook(host.office(), host.failures(), visit).started;
}

void visitSheets(Host& host, const std::filesystem::path& path, std::string_view target,
                 std::string_view step, std::function<void(sheet::Sheet&)> work, VisitOptions options) {
    // The braces make a one-element list, which selects the other overload; its result is dropped,
    // so callers here never learn whether the instance started.
    visitSheets(host, path, {SheetPass{target, std::string(step), std::move(work)}}, options);
}

}  // namespace zefo
