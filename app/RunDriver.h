// The run driver: one complete analysis of the network in memory, in its
// fixed order, from the options dialog to "Complete!". It computes nothing
// itself; the windows it needs are reached through RunUi, everything else
// through the Host.
#pragma once

#include "engine/core/Host.h"

#include <optional>
#include <string>

namespace zefo {

// What the run driver needs of the main window and its dialogs.
class RunUi {
public:
    virtual ~RunUi() = default;
    // NetLoaded of the main window.
    virtual bool netLoaded() const = 0;
    // The workbook the network in memory was read from; empty before the
    // first. The run never takes it as its output workbook.
    virtual std::string networkPath() const = 0;
    // Shows frmOptionsRun modally; when it is gone the option flags of
    // GlobalVar hold the choice.
    virtual void showOptionsDialog() = 0;
    // The "Save Output As" dialog of the main window's one file dialog; no
    // value when it was cancelled or returned no name.
    virtual std::optional<std::string> askOutputPath() = 0;
    // The progress window: load (it opens), give it the focus, unload.
    virtual void loadProgress() = 0;
    virtual void focusProgress() = 0;
    virtual void unloadProgress() = 0;
    // The closing message box "Complete!" titled "ZEFO Analysis"; `failures`
    // is empty after a run in which nothing failed, else the list of what
    // failed, to be shown in the same box.
    virtual void showComplete(const std::string& failures) = 0;
    // A run is in progress: the commands that could start a second run or
    // open another network are disabled meanwhile.
    virtual void setRunning(bool running) = 0;
};

// The Click handler of MnuRun.
void RunAnalysis(Host& host, RunUi& ui);

}  // namespace zefo
