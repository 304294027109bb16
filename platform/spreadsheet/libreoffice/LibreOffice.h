// The spreadsheet application as LibreOffice Calc, driven through UNO. One
// office process serves the program session: spawned on first use, restarted
// after a crash or a hang, ended when this object goes. Every instance still
// opens its workbooks, works on them, saves and closes them, so each writer
// sees what the previous one saved. The office keeps the last closed
// workbook loaded and hands it to the next open of the same file, but only
// while that file is byte for byte what it last loaded or stored.
//
// Saves of that kept workbook are joined: storing a large workbook costs the
// office one to two seconds, which a run would otherwise pay for every
// analysed compartment. A save is written to the file when the next open
// needs another file, at flush() (the end of every command), when this
// object goes, and at the first save once `storeInterval` has passed since
// the file last received the workbook, so that a crash loses at most that
// much work. Every store goes to a temporary file beside the target, moved
// over it only when whole: a failed store leaves the old file as it was.
#pragma once

#include "platform/spreadsheet/Spreadsheet.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace sheet {

class LibreOffice : public Office {
public:
    struct Options {
        // How long one remote call, or the office's start, may take before
        // the office is taken for hung, killed and the call fails.
        std::chrono::milliseconds timeout{60000};
        // Where the office process keeps its private profile; empty means a
        // new temporary folder, removed at the end.
        std::filesystem::path profileDir;
        // How long the office's start may take; zero means `timeout`.
        std::chrono::milliseconds startTimeout{0};
        // The office program; empty means LibreOffice's soffice.bin.
        std::filesystem::path program;
        // How long saved changes may wait in the office; zero writes every
        // save to its file at once.
        std::chrono::milliseconds storeInterval{10000};
    };

    LibreOffice();
    explicit LibreOffice(Options options);
    ~LibreOffice() override;
    LibreOffice(const LibreOffice&) = delete;
    LibreOffice& operator=(const LibreOffice&) = delete;

    std::unique_ptr<Instance> newInstance() override;
    std::vector<StoreFailure> flush() override;
    // Starts the office process in the background (the first call then
    // finds it up or starting); what fails is reported by the first call.
    void prestart();

    // The process id of the running office, or -1 before the first instance
    // (for tests and diagnostics).
    long pid() const;

    class Impl;

private:
    // Shared with the instances, so that one outliving this object fails
    // cleanly instead of touching freed memory.
    std::shared_ptr<Impl> impl_;
};

}  // namespace sheet
