// The spreadsheet application as LibreOffice Calc, driven through UNO. One
// office process serves the program session: spawned on first use, restarted
// after a crash or a hang, ended when this object goes. Every instance still
// opens its workbooks, works on them, saves and closes them, so each writer
// sees what the previous one saved. The office may keep the last closed
// workbook loaded and hand it to the next open of the same file, but only
// while that file is byte for byte what it last loaded or stored.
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
    };

    LibreOffice();
    explicit LibreOffice(Options options);
    ~LibreOffice() override;
    LibreOffice(const LibreOffice&) = delete;
    LibreOffice& operator=(const LibreOffice&) = delete;

    std::unique_ptr<Instance> newInstance() override;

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
