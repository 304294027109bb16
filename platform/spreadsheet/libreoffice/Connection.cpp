#include "platform/spreadsheet/libreoffice/Connection.h"
#include "platform/spreadsheet/libreoffice/LoDocument.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <random>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace sheet::lo {

namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using Clock = std::chrono::steady_clock;

// The office exits with this code after it has set up a new profile and
// expects to be started again.
constexpr int kRestartExitCode = 81;
constexpr int kMaxRestarts = 3;
// How long the office may take to end by itself when asked to terminate.
constexpr std::chrono::milliseconds kEndGrace{5000};

std::string seconds(std::chrono::milliseconds ms) {
    const auto s = ms.count() / 1000.0;
    std::string t = std::to_string(s);
    t.erase(t.find_last_not_of('0') + 1);
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t + " s";
}

constexpr const char* kProfilePrefix = "zefo-office-";

// Temporary profiles are named after the process that owns them, so that
// one left by a program that crashed is removed the next time a program
// makes one; a profile whose owner still runs is never touched. Tidying up
// is no reason to keep the office from starting: a name whose number is no
// process id, or a folder that cannot be read or removed, is left alone.
void removeStaleProfiles(const std::filesystem::path& tmp) noexcept {
    try {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind(kProfilePrefix, 0) != 0) continue;
            const std::string_view rest = std::string_view(name).substr(std::char_traits<char>::length(kProfilePrefix));
            const auto dash = rest.find('-');
            if (dash == 0 || dash == std::string_view::npos) continue;
            pid_t owner = 0;
            const auto [end_, err] = std::from_chars(rest.data(), rest.data() + dash, owner);
            if (err != std::errc() || end_ != rest.data() + dash || owner <= 0) continue;
            if (owner == getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
            std::error_code ignored;
            std::filesystem::remove_all(it->path(), ignored);
        }
    } catch (...) {
        // Only tidying up.
    }
}

// The office's error codes name a class ("0x909(Error Area:Io Class:Space
// Code:9)"); these are the classes a user can act on.
struct PlainWords {
    const char* marker;
    const char* words;
};
constexpr PlainWords kPlainWords[] = {
    {"Class:Space", "the disk is full"},
    {"Class:Access", "permission denied"},
    {"Class:Locking", "the file is locked by another user"},
};

std::filesystem::path makeTemporaryProfile() {
    const auto tmp = std::filesystem::temp_directory_path();
    removeStaleProfiles(tmp);
    std::string tmpl = (tmp / (kProfilePrefix + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) throw SpreadsheetError("start the office: cannot create a temporary profile folder");
    return tmpl;
}

}  // namespace

std::string failureText(const std::string& what, const std::string& detail) {
    for (const PlainWords& p : kPlainWords)
        if (detail.find(p.marker) != std::string::npos) return what + ": " + p.words + " (" + detail + ")";
    return what + ": " + detail;
}

Connection::Connection(LibreOffice::Options options) : options_(std::move(options)) {
    if (options_.program.empty()) options_.program = std::filesystem::path(ZEFO_LO_PROGRAM) / "soffice.bin";
    if (options_.startTimeout.count() <= 0) options_.startTimeout = options_.timeout;
    // A write to the pipe of an office that just died must fail, not end us.
    struct sigaction old {};
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    watchdog_ = std::make_unique<Watchdog>([this] {
        if (process_) process_->kill();
    });
}

Connection::~Connection() {
    shutdown();
    watchdog_.reset();
    if (local_.is()) {
        Reference<css::lang::XComponent> c(local_, UNO_QUERY);
        local_.clear();
        try {
            if (c.is()) c->dispose();
        } catch (...) {
        }
    }
}

long Connection::pid() const { return process_ ? long(process_->pid()) : -1; }

std::string Connection::lostReason() {
    if (watchdog_->fired())
        return "the office did not answer within " + seconds(options_.timeout) + " and was stopped";
    return "the office stopped unexpectedly";
}

void Connection::ensureRunning() {
    if (desktop_.is() && process_ && process_->running() && !watchdog_->fired()) {
        // A cheap call proves the bridge is still there (a kill -9 is seen here).
        try {
            Watchdog::Armed armed(*watchdog_, options_.timeout);
            desktop_->getCurrentFrame();
            return;
        } catch (const css::uno::Exception&) {
        }
    }
    // An office started ahead (prestart) and still starting is connected to;
    // any other is replaced.
    if (desktop_.is() || !process_ || watchdog_->fired()) dropOffice();
    spawnAndConnect();
}

void Connection::prestart() noexcept {
    if (desktop_.is() || process_) return;
    try {
        prepareProfile();
        spawn();
    } catch (...) {
        // The first call starts the office and reports what fails.
        process_.reset();
    }
}

void Connection::prepareProfile() {
    if (profile_.empty()) {
        if (options_.profileDir.empty()) {
            profile_ = makeTemporaryProfile();
            temporaryProfile_ = true;
        } else {
            profile_ = std::filesystem::absolute(options_.profileDir);
        }
    }
    seedProfile(profile_);
}

void Connection::spawn() {
    // One pipe name per office process: a second office on the same
    // profile or pipe would hand its work over to the first.
    std::mt19937_64 rng(std::random_device{}());
    pipe_ = "zefo_office_" + std::to_string(getpid()) + "_" + std::to_string(++pipeCounter_) + "_" +
            std::to_string(rng() % 1000000000);
    process_ = std::make_unique<OfficeProcess>(options_.program, profile_, pipe_);
    spawnedAt_ = Clock::now();
    watchdog_->reset();
}

void Connection::keep(KeptDocument kept) {
    storeKept();
    closeKept();
    if (desktop_.is()) {
        kept_ = std::move(kept);
    } else if (kept.state.unstored) {  // an office that has ended keeps nothing
        lost({kept.path, kept.state.lastChange, "save " + kept.path.string() + ": " + lostReason()});
    }
}

void Connection::storeKept() noexcept {
    if (!kept_ || !kept_->state.unstored) return;
    try {
        storeDocument(*this, kept_->doc, kept_->filter, kept_->path, "save " + kept_->path.string());
        kept_->state.unstored = false;
        kept_->state.storeError.clear();
        kept_->state.storedAt = Clock::now();
        kept_->state.stamp = stampOf(kept_->path);
        if (!kept_->state.stamp) closeKept();  // no longer known to be the file
    } catch (const std::exception& e) {
        // The saves stay held back: a later store may still succeed. The
        // next try waits for the interval, not for the next call.
        kept_->state.storeError = e.what();
        kept_->state.storedAt = Clock::now();
    }
}

std::vector<StoreFailure> Connection::flush() {
    storeKept();
    // A store that failed again: the file keeps its last whole version and
    // the saves after it are dropped, so that no later command builds on
    // results that its file lacks.
    if (kept_ && kept_->state.unstored) closeKept();
    return std::exchange(failures_, {});
}

std::optional<Connection::KeptDocument> Connection::takeKept(const std::filesystem::path& path,
                                                             const std::string& filter) {
    if (!kept_ || kept_->path != path) return std::nullopt;
    // The stamp is taken now, after the caller's checks: whatever changed the
    // file since our last load or store shows here, and the file is reloaded.
    const std::optional<FileStamp> now = stampOf(path);
    if (kept_->filter == filter && now && now == kept_->state.stamp) {
        try {
            // One cheap remote call proves the document is still there.
            Watchdog::Armed armed(*watchdog_, options_.timeout);
            Reference<css::frame::XModel> model(kept_->doc, UNO_QUERY_THROW);
            model->getURL();
            KeptDocument kept = std::move(*kept_);
            kept_.reset();
            return kept;
        } catch (const css::uno::Exception&) {
            // Gone with the office; the caller loads the file.
            if (kept_->state.unstored)
                lost({path, kept_->state.lastChange, "save " + path.string() + ": " + lostReason()});
            kept_.reset();
            return std::nullopt;
        }
    }
    if (kept_->state.unstored && kept_->state.storeError.empty())
        kept_->state.storeError =
            "save " + path.string() + ": the file was changed by another program before the results were stored";
    closeKept();
    return std::nullopt;
}

// Closes the kept document without saving; never throws. Saves it still
// held back are recorded as lost.
void Connection::closeKept() noexcept {
    if (!kept_) return;
    if (kept_->state.unstored)
        lost({kept_->path, kept_->state.lastChange,
              kept_->state.storeError.empty() ? "save " + kept_->path.string() + ": not stored"
                                              : kept_->state.storeError});
    Reference<css::lang::XComponent> doc = std::move(kept_->doc);
    kept_.reset();
    if (!desktop_.is() || !process_ || !process_->running() || watchdog_->fired()) return;
    try {
        Watchdog::Armed armed(*watchdog_, options_.timeout);
        Reference<css::util::XCloseable> closeable(doc, UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else if (doc.is())
            doc->dispose();
    } catch (...) {
        // Closing is the end of the document either way.
    }
}

void Connection::dropOffice() {
    // The document went with the office, and the saves it held back too.
    if (kept_ && kept_->state.unstored)
        lost({kept_->path, kept_->state.lastChange, "save " + kept_->path.string() + ": " + lostReason()});
    kept_.reset();
    desktop_.clear();
    if (process_) {
        process_->end(std::chrono::milliseconds(0));
        process_.reset();
    }
    watchdog_->reset();
}

void Connection::spawnAndConnect() {
    if (!process_) prepareProfile();
    if (!local_.is()) {
        // Without the office's own types the bridge fails on Desktop::create.
        setenv("URE_MORE_TYPES", "file://" ZEFO_LO_PROGRAM "/types/offapi.rdb", 0);
        try {
            local_ = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const css::uno::Exception& e) {
            throw SpreadsheetError("start the office: the UNO runtime did not start: " + toUtf8(e.Message));
        }
    }
    Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local_);

    for (int attempt = 0;; ++attempt) {
        if (!process_) spawn();
        const OUString url = toOU("uno:pipe,name=" + pipe_ + ";urp;StarOffice.ComponentContext");
        const auto deadline = spawnedAt_ + options_.startTimeout;
        Reference<css::uno::XComponentContext> remote;
        while (!remote.is()) {
            if (!process_->running()) break;
            try {
                Watchdog::Armed armed(*watchdog_, options_.startTimeout);
                remote.set(resolver->resolve(url), UNO_QUERY);
            } catch (const css::connection::NoConnectException&) {
            } catch (const css::uno::Exception&) {
            }
            if (remote.is()) break;
            if (Clock::now() >= deadline) {
                dropOffice();
                throw SpreadsheetError("start the office: it did not answer within " +
                                       seconds(options_.startTimeout));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!remote.is()) {
            const int code = process_->exitCode().value_or(-1);
            process_.reset();
            if (code == kRestartExitCode && attempt < kMaxRestarts) continue;
            throw SpreadsheetError("start the office: " + options_.program.string() + " ended at start (exit code " +
                                   std::to_string(code) + ")");
        }
        try {
            Watchdog::Armed armed(*watchdog_, options_.startTimeout);
            desktop_ = css::frame::Desktop::create(remote);
        } catch (const css::uno::Exception& e) {
            dropOffice();
            throw SpreadsheetError("start the office: no desktop: " + toUtf8(e.Message));
        }
        ++generation_;
        return;
    }
}

void Connection::shutdown() {
    storeKept();
    closeKept();
    if (process_ && desktop_.is() && process_->running() && !watchdog_->fired()) {
        try {
            Watchdog::Armed armed(*watchdog_, std::min(options_.timeout, kEndGrace));
            desktop_->terminate();
        } catch (const css::uno::Exception&) {
            // The office often drops the bridge while it answers.
        }
    }
    // An office never connected to (started ahead, not yet used) was not
    // asked to end and is stopped at once.
    const bool asked = desktop_.is();
    desktop_.clear();
    if (process_) {
        process_->end(asked ? kEndGrace : std::chrono::milliseconds(0));
        process_.reset();
    }
    if (temporaryProfile_) {
        std::error_code ec;
        std::filesystem::remove_all(profile_, ec);
        profile_.clear();
        temporaryProfile_ = false;
    }
}

}  // namespace sheet::lo

namespace sheet {

LibreOffice::LibreOffice() : LibreOffice(Options{}) {}
LibreOffice::LibreOffice(Options options) : impl_(std::make_shared<Impl>(std::move(options))) {}
LibreOffice::~LibreOffice() {
    // Instances still open keep the bridge's bookkeeping alive, but the
    // office itself ends here.
    impl_->shutdown();
}

long LibreOffice::pid() const { return impl_->pid(); }

std::vector<StoreFailure> LibreOffice::flush() { return impl_->flush(); }

void LibreOffice::prestart() { impl_->prestart(); }

}  // namespace sheet
