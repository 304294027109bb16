// Internal to the LibreOffice layer: the one office process of a
// sheet::LibreOffice object, the UNO bridge to it, and the wrapper through
// which every remote call goes (watchdog armed, UNO exceptions turned into
// SpreadsheetError naming the operation and the file).
#pragma once

#include "platform/spreadsheet/libreoffice/FileStamp.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"
#include "platform/spreadsheet/libreoffice/OfficeProcess.h"
#include "platform/spreadsheet/libreoffice/Watchdog.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheet::lo {

namespace css = com::sun::star;
using rtl::OUString;
using rtl::OUStringToOString;

inline OUString toOU(std::string_view s) {
    return OUString(s.data(), static_cast<sal_Int32>(s.size()), RTL_TEXTENCODING_UTF8);
}
inline std::string toUtf8(const OUString& s) { return OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr(); }

// The message of a failed operation: `what` (the operation and the file),
// then in plain words what the common failures mean (a full disk, a refused
// permission, a locked file), then the office's own detail.
std::string failureText(const std::string& what, const std::string& detail);

// How a loaded document stands to its file.
struct StoreState {
    std::optional<FileStamp> stamp;  // the file as this office last loaded or stored it
    bool unstored = false;           // holds saves that the file has not received yet
    std::string lastChange;          // the last change among those saves
    std::string storeError;          // why the last store of them failed
    std::chrono::steady_clock::time_point storedAt;  // when the file last received the document
};

class Connection {
public:
    explicit Connection(LibreOffice::Options options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Makes sure the office runs and answers: spawns it on first use and
    // again after a crash, a kill or a hang.
    void ensureRunning();
    // Starts the office process without waiting for it, so that its start
    // overlaps whatever the program does before the first call; never throws.
    void prestart() noexcept;
    // Ends the office (terminate, then kill), reaps it and removes a
    // temporary profile. Later calls fail until ensureRunning().
    void shutdown();
    long pid() const;
    const css::uno::Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }
    // Counts the office processes started so far: a workbook opened under an
    // earlier one is gone with it.
    int generation() const { return generation_; }

    // A workbook that an instance closed while its file was known (just
    // loaded or stored, or saved since with the store held back) stays
    // loaded, so that the next open of that file costs no load and the next
    // save no store: on a large output workbook these are most of a reader's
    // or writer's call. One such document at most, so the office's memory
    // stays bounded.
    struct KeptDocument {
        css::uno::Reference<css::lang::XComponent> doc;
        std::filesystem::path path;  // absolute
        std::string filter;          // the filter it was loaded with
        StoreState state;            // with a stamp
    };
    // Keeps `kept`, after storing and closing the document kept before.
    void keep(KeptDocument kept);
    // The kept document of `path`, handed over to the caller, when the file
    // on disk still carries its stamp and `filter` is the one it was loaded
    // with. A kept document of `path` whose file has changed is closed.
    std::optional<KeptDocument> takeKept(const std::filesystem::path& path, const std::string& filter);
    // Writes the kept document's held-back saves to its file (before a call
    // needs another file); a failure is recorded for flush().
    void storeKept() noexcept;
    // Stores what is held back and hands over the failures recorded since
    // the last flush.
    std::vector<StoreFailure> flush();
    // Records saves that never reached their file.
    void lost(StoreFailure failure) { failures_.push_back(std::move(failure)); }
    std::chrono::milliseconds storeInterval() const { return options_.storeInterval; }

    // Runs one remote call under the watchdog. `what` is the operation and
    // the file ("open /x/y.xls"), the prefix of every error message.
    template <class F>
    auto call(const std::string& what, F&& f) -> decltype(f()) {
        if (!desktop_.is()) throw SpreadsheetError(what + ": the office is not running");
        try {
            Watchdog::Armed armed(*watchdog_, options_.timeout);
            return f();
        } catch (const css::lang::DisposedException&) {
            throw SpreadsheetError(what + ": " + lostReason());
        } catch (const css::uno::RuntimeException& e) {
            if (watchdog_->fired() || !process_ || !process_->running())
                throw SpreadsheetError(what + ": " + lostReason());
            throw SpreadsheetError(failureText(what, toUtf8(e.Message)));
        } catch (const css::uno::Exception& e) {
            if (watchdog_->fired()) throw SpreadsheetError(what + ": " + lostReason());
            throw SpreadsheetError(
                failureText(what, e.Message.isEmpty() ? std::string("the office refused it") : toUtf8(e.Message)));
        }
    }

private:
    void prepareProfile();
    void spawn();
    void spawnAndConnect();
    void dropOffice();
    std::string lostReason();
    void closeKept() noexcept;

    LibreOffice::Options options_;
    std::filesystem::path profile_;
    bool temporaryProfile_ = false;
    int pipeCounter_ = 0;
    std::string pipe_;                             // of the office process
    std::chrono::steady_clock::time_point spawnedAt_;
    int generation_ = 0;
    css::uno::Reference<css::uno::XComponentContext> local_;
    css::uno::Reference<css::frame::XDesktop2> desktop_;
    std::unique_ptr<OfficeProcess> process_;
    std::unique_ptr<Watchdog> watchdog_;
    std::optional<KeptDocument> kept_;  // of the running office only
    std::vector<StoreFailure> failures_;  // since the last flush
};

}  // namespace sheet::lo

namespace sheet {
class LibreOffice::Impl : public lo::Connection {
public:
    using lo::Connection::Connection;
};
}  // namespace sheet
