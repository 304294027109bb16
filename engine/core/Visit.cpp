#include "engine/core/Visit.h"

#include <memory>
#include <string>

namespace zefo {

void visitSheets(Host& host, const std::filesystem::path& path, std::string_view target,
                 std::string_view step, const std::function<void(sheet::Sheet&)>& work,
                 VisitOptions options) {
    FailureLog& log = host.failures();
    const std::string file = path.string();
    if (options.waitCursor) host.setWaitCursor(true);
    std::unique_ptr<sheet::Instance> instance;
    skipOnFailure(log, "start the spreadsheet application", file,
                  [&] { instance = host.office().newInstance(); });
    if (instance) {
        skipOnFailure(log, "open the workbook", file, [&] { instance->open(path); });
        std::vector<sheet::Workbook*> books;
        skipOnFailure(log, "list the open workbooks", file, [&] { books = instance->workbooks(); });
        for (sheet::Workbook* book : books) {
            std::vector<sheet::Sheet*> sheets;
            skipOnFailure(log, "list the sheets", file, [&] { sheets = book->sheets(); });
            for (sheet::Sheet* s : sheets) {
                if (!sheet::sameSheetName(s->name(), target)) continue;
                skipOnFailure(log, step, file, [&] { work(*s); });
            }
            if (options.save) skipOnFailure(log, "save the workbook", file, [&] { book->save(); });
        }
        skipOnFailure(log, "quit the spreadsheet application", file, [&] { instance->quit(); });
    }
    host.setWaitCursor(false);
}

void writeCell(Host& host, sheet::Sheet& sheet, const std::filesystem::path& path, int row, int col,
               double value) {
    skipOnFailure(host.failures(), "write a cell of the sheet " + sheet.name(), path.string(),
                  [&] { sheet.write(row, col, value); });
}

void writeCell(Host& host, sheet::Sheet& sheet, const std::filesystem::path& path, int row, int col,
               std::string_view text) {
    skipOnFailure(host.failures(), "write a cell of the sheet " + sheet.name(), path.string(),
                  [&] { sheet.write(row, col, text); });
}

}  // namespace zefo
