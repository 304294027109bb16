// The cells of one sheet written (or formatted) one operation at a time: a
// failing operation loses that cell only and is recorded under "write a cell
// of the sheet <name>". The sheet is asked for its name (a call into the
// spreadsheet application) only when an operation fails, and then once.
#pragma once

#include "base/core/Failures.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <optional>
#include <string>

namespace zefo {

class SheetCells {
public:
    SheetCells(FailureLog& log, sheet::Sheet& sheet, std::string file)
        : log_(log), sheet_(sheet), file_(std::move(file)) {}

    // Writes a number or a text.
    template <class V>
    bool write(int row, int col, const V& value) {
        return attempt([&] { sheet_.write(row, col, value); });
    }
    // Writes what `value()` gives; taking the value (from a model that may
    // not hold it) is part of the cell's step.
    template <class F>
    bool put(int row, int col, F&& value) {
        return attempt([&] { sheet_.write(row, col, value()); });
    }
    // Any other operation on the sheet, as a step of the same name.
    template <class F>
    bool attempt(F&& f) {
        return skipOnFailure(log_, [this] { return step(); }, file_, std::forward<F>(f));
    }

    // The step's name, for failures the caller records under it.
    const std::string& step() {
        if (!step_) {
            std::string name;
            try {
                name = sheet_.name();
            } catch (const std::exception&) {
                name = "(its name could not be read)";
            }
            step_ = "write a cell of the sheet " + name;
        }
        return *step_;
    }

private:
    FailureLog& log_;
    sheet::Sheet& sheet_;
    std::string file_;
    std::optional<std::string> step_;
};

}  // namespace zefo
