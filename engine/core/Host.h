// What the engine needs of the program around it, and nothing more: the
// matrix viewer, the progress text, the cycle log, a message box, yielding to
// the window system, the wait cursor, the spreadsheet application, the
// record of skipped failures and the data folder. The application implements
// it with Qt windows; tests implement it with a recorder.
#pragma once

#include "base/core/Array.h"
#include "base/core/Failures.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace sheet {
class Office;
}

namespace zefo {

class Host {
public:
    virtual ~Host() = default;

    // Creates a new matrix viewer and fills it (frmMatrixOut.InitMatr): the
    // viewer keeps its own copies. It is shown minimised, or maximised when
    // asked (the flow matrix of a newly read network).
    virtual void showMatrix(const DMatrix& values, const TextArray& names, std::string_view caption,
                            std::string_view title, bool maximised = false) = 0;

    // The progress window's one-line step text, and showing that window.
    // The text shown now lets a step that announces a wait put it back.
    virtual void setProgressText(std::string_view text) = 0;
    virtual std::string progressText() const = 0;
    virtual void showProgress() = 0;

    // The cycle-log window: make it visible (a window loaded anew starts with
    // an empty log), and append text to the end of its log exactly as given.
    virtual void showCycleLog() = 0;
    virtual void appendCycleLog(std::string_view text) = 0;

    // A message box with one OK button, captioned with the program's title.
    virtual void messageBox(std::string_view text) = 0;

    // Lets pending window events be handled. Cheap enough to call after every
    // step of a search. Throws Interrupted when the program is closing.
    virtual void yield() = 0;

    virtual void setWaitCursor(bool on) = 0;

    virtual sheet::Office& office() = 0;

    // Failures skipped by the current user command.
    virtual FailureLog& failures() = 0;

    // The data folder beside the program (templates, cycle database).
    virtual std::filesystem::path dataFolder() const = 0;
};

}  // namespace zefo
