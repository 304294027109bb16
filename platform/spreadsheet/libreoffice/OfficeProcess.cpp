#include "platform/spreadsheet/libreoffice/OfficeProcess.h"

#include "platform/spreadsheet/Spreadsheet.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sheet::lo {

namespace {

// The profile settings, as the office keeps them in registrymodifications.xcu.
// Locking is switched off altogether: the two lock-file settings alone still
// leave a ".~lock.<name>#" beside an open workbook in this office version.
constexpr const char* kSettingsHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
)";
constexpr const char* kSettingsTail = "</oor:items>\n";
struct Setting {
    const char* path;
    const char* name;
};
// Each entry is written with the value false, so only settings to be switched off belong here.
constexpr Setting kSettings[] = {
    {"/org.openoffice.Office.Common/Misc", "UseLocking"},
    {"/org.openoffice.Office.Common/Misc", "UseDocumentOOoLockFile"},
    {"/org.openoffice.Office.Common/Misc", "UseDocumentSystemFileLocking"},
    {"/org.openoffice.Office.Recovery/AutoSave", "Enabled"},
    {"/org.openoffice.Office.Recovery/RecoveryInfo", "Enabled"},
};

std::string settingItem(const Setting& s) {
    return std::string("<item oor:path=\"") + s.path + "\"><prop oor:name=\"" + s.name +
           "\" oor:op=\"fuse\"><value>false</value></prop></item>\n";
}

std::string errnoText() { return std::strerror(errno); }

}  // namespace

// A new profile without the office's build id among its extensions makes
// the office set it up, end with the restart code and be started again: a
// second start for every temporary profile. The id is the one the office's
// versionrc names.
static void seedBuildId(const std::filesystem::path& user) {
    const auto file = user / "extensions" / "buildid";
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return;
    std::ifstream version(std::filesystem::path(ZEFO_LO_PROGRAM) / "versionrc");
    std::string line;
    while (std::getline(version, line)) {
        if (!line.starts_with("buildid=")) continue;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream(file, std::ios::trunc) << line.substr(8);
        return;
    }
}

void seedProfile(const std::filesystem::path& profile) {
    const auto user = profile / "user";
    const auto file = user / "registrymodifications.xcu";
    std::error_code ec;
    std::filesystem::create_directories(user, ec);
    if (ec) throw SpreadsheetError("start the office: cannot create the profile " + user.string() + ": " + ec.message());
    seedBuildId(user);
    std::string text;
    {
        std::ifstream in(file);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto tail = text.rfind("</oor:items>");
    if (tail == std::string::npos) text = std::string(kSettingsHead) + kSettingsTail;
    // Adds the settings the profile lacks; one the office wrote back stays.
    std::string missing;
    for (const Setting& s : kSettings) {
        const std::string item = settingItem(s);
        const std::string key = item.substr(0, item.find("<value>"));
        if (text.find(key) == std::string::npos) missing += item;
    }
    if (missing.empty()) return;
    text.insert(text.rfind("</oor:items>"), missing);
    std::ofstream out(file, std::ios::trunc);
    out << text;
    if (!out) throw SpreadsheetError("start the office: cannot write " + file.string());
}

OfficeProcess::OfficeProcess(const std::filesystem::path& program, const std::filesystem::path& profile,
                             const std::string& pipeName) {
    // Everything the child needs is built before fork: between fork and exec
    // only async-signal-safe calls are allowed (the watchdog thread exists).
    const std::string exe = program.string();
    std::vector<std::string> args = {exe,
                                     "--headless",
                                     "--invisible",
                                     "--nologo",
                                     "--nodefault",
                                     "--norestore",
                                     "--nolockcheck",
                                     "-env:UserInstallation=file://" + profile.string(),
                                     "--accept=pipe,name=" + pipeName + ";urp;StarOffice.ComponentContext"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until execv.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ < 0) throw SpreadsheetError("start the office: fork failed: " + errnoText());
    if (pid_ == 0) {
        // The office dies with us, even when we are killed. The signal follows
        // the forking thread, which is the one UI thread of the programs.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent died before prctl took effect, no death signal would ever come; a changed
        // parent id shows that.
        if (getppid() != parent) _exit(1);
        // Blocked and ignored signals carry over through exec, so both are put back before the
        // office starts.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        // Otherwise the office would hold the parent's inheritable files and sockets open for as
        // long as it runs.
        close_range(3, ~0U, 0);
        execv(argv[0], argv.data());
        // Reached only when execv fails. The parent is not told, so a wrong program path shows up
        // as exit code 127, not as an exception. _exit skips the exit handlers and buffered output
        // copied from the parent.
        _exit(127);
    }
}

OfficeProcess::~OfficeProcess() { end(std::chrono::milliseconds(0)); }

// The caller holds the mutex. True means no process is left to wait for. ECHILD counts as reaped
// too, or running would report a live process forever.
bool OfficeProcess::reapLocked(bool block) {
    if (reaped_ || pid_ <= 0) return true;
    int status = 0;
    pid_t r;
    do r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        reaped_ = true;
        status_ = status;
    }
    return reaped_;
}

bool OfficeProcess::running() {
    std::lock_guard lock(mutex_);
    return !reapLocked(false);
}

std::optional<int> OfficeProcess::exitCode() const {
    std::lock_guard lock(mutex_);
    if (!reaped_) return std::nullopt;
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    // A child ended by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return status_;
}

void OfficeProcess::kill() {
    std::lock_guard lock(mutex_);
    if (!reaped_ && pid_ > 0) ::kill(pid_, SIGKILL);
}

void OfficeProcess::end(std::chrono::milliseconds grace) {
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // running takes the mutex itself, so the lock is taken only after the loop. With a grace of 0,
    // as from the destructor, there is no sleep.
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard lock(mutex_);
    if (reapLocked(false)) return;
    ::kill(pid_, SIGKILL);
    // Blocks with the mutex held, so a concurrent kill waits and then finds the process reaped.
    reapLocked(true);
}

}  // namespace sheet::lo
