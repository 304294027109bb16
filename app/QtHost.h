// The Host of the engine over Zefo's windows: matrix viewers, the single
// progress window and the single cycle-log window as children of the main
// window's client area, message boxes titled "Zefo", yielding to the event
// loop, the wait cursor, the one LibreOffice of the session (started on
// first use), the failure record and the data folder beside the program.
#pragma once

#include "app/frmDebugP.h"
#include "app/frmFeedback.h"
#include "engine/core/Host.h"

#include <QElapsedTimer>
#include <QPointer>

#include <memory>

class QMdiArea;
class QWidget;

class QtHost : public zefo::Host {
public:
    // Children go into `area`; message boxes are owned by `owner`.
    QtHost(QMdiArea* area, QWidget* owner);
    ~QtHost() override;
    QtHost(const QtHost&) = delete;
    QtHost& operator=(const QtHost&) = delete;

    void showMatrix(const zefo::DMatrix& values, const zefo::TextArray& names, std::string_view caption,
                    std::string_view title, bool maximised) override;
    void setProgressText(std::string_view text) override;
    std::string progressText() const override;
    void showProgress() override;
    void showCycleLog() override;
    void appendCycleLog(std::string_view text) override;
    void messageBox(std::string_view text) override;
    void yield() override;
    void setWaitCursor(bool on) override;
    sheet::Office& office() override;
    zefo::FailureLog& failures() override { return failures_; }
    std::filesystem::path dataFolder() const override;

    // The progress window as the run driver uses it: load (it opens; an
    // already loaded one stays as it is), give it the focus, unload.
    frmFeedback* loadProgress();
    void focusProgress();
    void unloadProgress();

    // The single windows while they are loaded, else null.
    frmFeedback* progressWindow() const { return feedback_; }
    frmDebugP* cycleLogWindow() const { return debugLog_; }

    // The program is closing: every later yield throws zefo::Interrupted.
    void interrupt() { interrupted_ = true; }
    bool interrupted() const { return interrupted_; }

    // Replaces the office (tests: an in-memory one).
    void setOffice(std::unique_ptr<sheet::Office> office);
    // Replaces the data folder beside the program (tests).
    void setDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }

private:
    frmDebugP* loadCycleLog();

    QMdiArea* area_;
    QWidget* owner_;
    QPointer<frmFeedback> feedback_;
    QPointer<frmDebugP> debugLog_;
    std::unique_ptr<sheet::Office> office_;
    zefo::FailureLog failures_;
    QElapsedTimer sincePump_;
    std::filesystem::path dataFolder_;  // empty: the one beside the program
    int placed_ = 0;  // viewers placed so far, for the cascade of new ones
    bool interrupted_ = false;
    bool waitCursor_ = false;
};
