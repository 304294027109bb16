/*
 * Runs one spreadsheet instance through a whole visit to a workbook, handing matching sheets to
 * the caller's passes. Failing steps go to host.failures(), which is not cleared here, so records
 * add up over several visits. The single-target overload wraps its work in one pass, and writeCell
 * is meant to be called from inside such work.
 */
#include "engine/core/Visit.h"

#include <memory>
#include <string>

namespace zefo {

bool visitSheets(Host& host, const std::filesystem::path& path, const std::vector<SheetPass>& passes,
                 VisitOptions options, const std::function<void(sheet::Instance&)>& onStart) {
    FailureLog& log = host.failures();
    const std::string file = path.string();
    if (options.waitCursor) host.setWaitCursor(true);
    std::unique_ptr<sheet::Instance> instance;
    skipOnFailure(log, "start the spreadsheet application", file,
                  [&] { instance = host.office().newInstance(); });
    if (instance) {
        if (onStart) onStart(*instance);
        // A failed open does not end the visit: the workbooks are still listed, and the instance
        // is still quit below.
        skipOnFailure(log, "open the workbook", file, [&] { instance->open(path); });
        std::vector<sheet::Workbook*> books;
        skipOnFailure(log, "list the open workbooks", file, [&] { books = instance->workbooks(); });
        for (sheet::Workbook* book : books) {
            std::vector<sheet::Sheet*> sheets;
            skipOnFailure(log, "list the sheets", file, [&] { sheets = book->sheets(); });
            // Passes form the outer loop, so with "main" before "flows" the work on "main" is
            // finished first, whatever the order of the sheets in the workbook.
            for (const SheetPass& pass : passes)
                for (sheet::Sheet* s : sheets)
                    if (sheet::sameSheetName(s->name(), pass.target))
                        skipOnFailure(log, pass.step, file, [&] { pass.work(*s); });
            // Saving does not depend on the passes having succeeded; what was written before a
            // failure is saved as well.
            if (options.save) skipOnFailure(log, "save the workbook", file, [&] { book->save(); });
        }
        skipOnFailure(log, "quit the spreadsheet application", file, [&] { instance->quit(); });
    }
    host.setWaitCursor(false);
    return instance != nullptr;
}

void visitSheets(Host& host, const std::filesystem::path& path, std::string_view target,
                 std::string_view step, const std::function<void(sheet::Sheet&)>& work,
                 VisitOptions options) {
    // The result is dropped, so callers of this form learn of a failed start only from
    // host.failures().
    visitSheets(host, path, {SheetPass{target, std::string(step), work}}, options);
}

void writeCell(Host& host, sheet::Sheet& sheet, const std::filesystem::path& path, int row, int col,
               double value) {
    // The failure is swallowed here, so the surrounding pass carries on with its next cell.
    skipOnFailure(host.failures(), "write a cell of the sheet " + sheet.name(), path.string(),
                  [&] { sheet.write(row, col, value); });
}

void writeCell(Host& host, sheet::Sheet& sheet, const std::filesystem::path& path, int row, int col,
               std::string_view text) {
    skipOnFailure(host.failures(), "write a cell of the sheet " + sheet.name(), path.string(),
                  [&] { sheet.write(row, col, text); });
}

}  // namespace zefo
