// The office's operating-system process: spawned by us (never through the
// UNO bootstrap, which waits forever for an office that fails to start),
// tied to our life by the parent-death signal, watched without blocking,
// killed and reaped only by its process id.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <sys/types.h>

namespace sheet::lo {

class OfficeProcess {
public:
    // Starts soffice.bin headless on `profile` (a folder), accepting UNO
    // connections on the named pipe. Throws SpreadsheetError when it cannot.
    OfficeProcess(const std::filesystem::path& program, const std::filesystem::path& profile,
                  const std::string& pipeName);
    ~OfficeProcess();  // kills and reaps a process that still runs
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Whether the process still runs; reaps it as soon as it has ended.
    bool running();
    // After the end: the exit status, or 128 + the signal that ended it.
    std::optional<int> exitCode() const;
    // SIGKILL, safe to call from the watchdog thread; no effect once reaped.
    void kill();
    // Waits up to `grace` for the process to end by itself, then kills it;
    // returns once it is reaped.
    void end(std::chrono::milliseconds grace);

private:
    bool reapLocked(bool block);

    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    mutable std::mutex mutex_;  // reaping and killing: a reaped id may be reused
};

// Writes the settings the layer relies on into the profile: no lock files
// beside the workbooks (a stale one makes the next load fail), no document
// recovery or autosave. Settings the profile already has are kept.
void seedProfile(const std::filesystem::path& profile);

}  // namespace sheet::lo
