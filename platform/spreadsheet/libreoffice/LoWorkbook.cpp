// Instances and workbooks: loading with an explicit filter, storing in the
// format the workbook was loaded in (joined saves, each store whole or not
// at all), closing without saving.
#include "platform/spreadsheet/libreoffice/LoDocument.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCalculatable.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <osl/file.hxx>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace sheet::lo {

namespace {

using css::beans::PropertyValue;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// The workbook formats the programs read and write, by file extension: the
// office's filter for loading and storing, the sheet size the format holds
// (within Calc's own 1024 columns) and whether formulas need recalculating
// after loading (Calc keeps the cached results of an .xlsx).
struct Format {
    const char* extension;
    const char* filter;
    const char* description;
    int maxRow;
    int maxCol;
    bool recalculate;
};
constexpr Format kFormats[] = {
    {".xls", "MS Excel 97", "an Excel 97-2003 workbook", 65536, 256, false},
    {".xlsx", "Calc MS Excel 2007 XML", "an Excel 2007-365 workbook", 1048576, 1024, true},
    {".ods", "calc8", "an OpenDocument spreadsheet", 1048576, 1024, false},
};

const Format* formatByExtension(std::string_view ext) {
    for (const Format& f : kFormats)
        if (ext == f.extension) return &f;
    return nullptr;
}

const Format* formatByFilter(std::string_view filter) {
    for (const Format& f : kFormats)
        if (filter == f.filter) return &f;
    return nullptr;
}

// A file whose name has none of the three extensions (a user may name the
// output workbook "results") is known by its first bytes: the compound-file
// signature of an Excel 97 workbook, or a zip that is an OpenDocument
// spreadsheet (its first entry is the mimetype) or else an Excel 2007 one.
// Anything else stays unknown, so random bytes never open as text.
const Format* formatByContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[128] = {};
    in.read(head, sizeof head);
    const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
    if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return formatByExtension(".xls");
    if (bytes.starts_with("PK\x03\x04"))
        return formatByExtension(bytes.find("application/vnd.oasis.opendocument.spreadsheet") !=
                                         std::string_view::npos
                                     ? ".ods"
                                     : ".xlsx");
    return nullptr;
}

const Format* formatOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (const Format* f = formatByExtension(ext)) return f;
    return formatByContent(path);
}

// Whether a workbook that did not load is one protected by a password: an
// Excel 97 workbook whose globals begin with a FILEPASS record right after
// their BOF, or a compound file holding the encrypted package of an Excel
// 2007 workbook.
bool passwordProtected(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(1 << 16, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
    if (!bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return false;
    const std::string_view bof("\x09\x08\x10\x00\x00\x06\x05\x00", 8);
    const auto at = bytes.find(bof);
    if (at != std::string::npos && at + 22 <= bytes.size() && bytes.compare(at + 20, 2, "\x2F\x00", 2) == 0)
        return true;
    const char package[] = "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0";
    return bytes.find(std::string_view(package, sizeof package - 1)) != std::string::npos;
}

mode_t currentUmask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

std::string errnoWords(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EACCES:
        case EPERM: return "permission denied";
        case EROFS: return "the folder is on a read-only disk";
        default: return std::strerror(err);
    }
}

PropertyValue property(const char* name, const Any& value) {
    PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

}  // namespace

OUString fileUrl(const std::filesystem::path& path) {
    const auto abs = std::filesystem::absolute(path).lexically_normal();
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(toOU(abs.string()), url) != osl::FileBase::E_None)
        throw SpreadsheetError("the path " + abs.string() + " cannot be given to the office");
    return url;
}

// ---- instance -----------------------------------------------------------

LoInstance::~LoInstance() { quit(); }

Workbook& LoInstance::open(const std::filesystem::path& path) {
    const std::string what = "open " + path.string();
    const Format* format = formatOf(path);
    if (!format) throw SpreadsheetError(what + ": not a workbook the programs read (.xls, .xlsx or .ods)");
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) throw SpreadsheetError(what + ": no such file");
    if (!std::filesystem::is_regular_file(status)) throw SpreadsheetError(what + ": not a file");
    if (::access(path.c_str(), R_OK) != 0) throw SpreadsheetError(what + ": " + errnoWords(errno));
    const OUString url = fileUrl(path);
    Connection& office = *office_;
    const auto absolute = std::filesystem::absolute(path).lexically_normal();
    const std::string filter = format->filter;

    // The document this office last loaded or stored for the file, if the
    // file is still exactly that: a large workbook then costs no load. Saves
    // held back for another file are stored first.
    if (auto kept = office.takeKept(absolute, filter)) {
        books_.push_back(std::make_unique<LoWorkbook>(office, kept->doc, absolute, filter, kept->state));
        return *books_.back();
    }
    office.storeKept();

    // Explicit filter: without one, bytes that are no workbook open silently
    // as a one-sheet text document. Macros never run, links never update.
    const PropertyValue loadArgs[] = {
        property("Hidden", Any(true)),
        property("FilterName", Any(OUString::createFromAscii(format->filter))),
        property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
    };
    const Sequence<PropertyValue> args(loadArgs, sal_Int32(std::size(loadArgs)));
    // Stamped before and after: a file written meanwhile is never reused.
    std::optional<FileStamp> stamp = stampOf(absolute);
    Reference<css::lang::XComponent> doc = office.call(what, [&] {
        Reference<css::frame::XComponentLoader> loader(office.desktop(), UNO_QUERY_THROW);
        return loader->loadComponentFromURL(url, "_blank", 0, args);
    });
    if (!doc.is()) {
        if (passwordProtected(path)) throw SpreadsheetError(what + ": the workbook is protected by a password");
        throw SpreadsheetError(what + ": the file cannot be read as " + format->description);
    }
    if (stamp && stampOf(absolute) != stamp) stamp.reset();
    StoreState state;
    state.stamp = stamp;
    state.storedAt = std::chrono::steady_clock::now();
    auto book = std::make_unique<LoWorkbook>(office, doc, absolute, filter, std::move(state));
    if (!Reference<css::sheet::XSpreadsheetDocument>(doc, UNO_QUERY).is()) {
        book->close();
        throw SpreadsheetError(what + ": the file is not a spreadsheet");
    }
    if (format->recalculate) {
        office.call(what, [&] {
            Reference<css::sheet::XCalculatable> calc(doc, UNO_QUERY);
            if (calc.is()) calc->calculateAll();
        });
    }
    books_.push_back(std::move(book));
    return *books_.back();
}

std::vector<Workbook*> LoInstance::workbooks() {
    std::vector<Workbook*> out;
    for (auto& b : books_) out.push_back(b.get());
    return out;
}

// The office runs headless (it is spawned so, for a session without a
// display), and has no window to show: asking its frame window to become
// visible brings the headless office down. So showing is deliberately a
// no-op, which is what the other application's visibility amounts to here.
void LoInstance::show() { shown_ = true; }

void LoInstance::quit() {
    for (auto& b : books_) b->release();
    books_.clear();
}

// ---- workbook -----------------------------------------------------------

LoWorkbook::LoWorkbook(Connection& office, Reference<css::lang::XComponent> doc, std::filesystem::path path,
                       std::string filter, StoreState state)
    : office_(office), generation_(office.generation()), doc_(std::move(doc)), path_(std::move(path)),
      filter_(std::move(filter)), state_(std::move(state)) {
    const Format* f = formatByFilter(filter_);
    maxRow_ = f ? f->maxRow : 1048576;
    maxCol_ = f ? f->maxCol : 1024;
}

std::vector<Sheet*> LoWorkbook::sheets() {
    if (!listed_) {
        office_.call(what("list the sheets of"), [&] {
            Reference<css::sheet::XSpreadsheetDocument> sd(doc_, UNO_QUERY_THROW);
            Reference<css::container::XIndexAccess> all(sd->getSheets(), UNO_QUERY_THROW);
            std::vector<std::unique_ptr<LoSheet>> list;
            const sal_Int32 n = all->getCount();
            for (sal_Int32 i = 0; i < n; ++i) {
                Reference<css::sheet::XSpreadsheet> s(all->getByIndex(i), UNO_QUERY_THROW);
                Reference<css::container::XNamed> named(s, UNO_QUERY_THROW);
                list.push_back(std::make_unique<LoSheet>(*this, s, toUtf8(named->getName())));
            }
            sheets_ = std::move(list);
        });
        listed_ = true;
    }
    std::vector<Sheet*> out;
    for (auto& s : sheets_) out.push_back(s.get());
    return out;
}

void LoWorkbook::deleteSheet(Sheet& sheet) {
    const std::string w = what("delete the sheet " + sheet.name() + " of");
    auto it = std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& s) { return s.get() == &sheet; });
    if (it == sheets_.end()) throw SpreadsheetError(w + ": not a sheet of this workbook");
    changed("delete the sheet " + sheet.name());
    touched_ = true;  // in the office at once, not at the save
    office_.call(w, [&] {
        Reference<css::sheet::XSpreadsheetDocument> sd(doc_, UNO_QUERY_THROW);
        sd->getSheets()->removeByName(toOU((*it)->name()));
    });
    sheets_.erase(it);  // its unsaved writes go with it
}

void LoWorkbook::flushAll(const std::string& w) {
    try {
        for (auto& s : sheets_) s->flush();
    } catch (const SpreadsheetError& e) {
        // Part of the save is in the document: it no longer stands for any save.
        touched_ = true;
        throw SpreadsheetError(w + ": " + e.what());
    }
}

void LoWorkbook::save() {
    const std::string w = what("save");
    if (!doc_.is() || generation_ != office_.generation()) throw SpreadsheetError(w + ": the workbook is closed");
    flushAll(w);
    touched_ = false;
    state_.unstored = true;
    if (!change_.empty()) state_.lastChange = std::exchange(change_, {});
    // Stored now when the file has waited long enough, or when the file is
    // not known to be ours (nothing may then wait for it).
    const auto now = std::chrono::steady_clock::now();
    if (state_.stamp && now - state_.storedAt < office_.storeInterval()) return;
    try {
        storeDocument(office_, doc_, filter_, path_, w);
    } catch (const SpreadsheetError& e) {
        state_.storeError = e.what();
        state_.storedAt = now;  // retried at the next interval or at the flush
        throw;
    }
    state_.unstored = false;
    state_.storeError.clear();
    state_.storedAt = std::chrono::steady_clock::now();
    state_.stamp = stampOf(path_);
}

void LoWorkbook::saveAs(const std::filesystem::path& target) {
    const std::string w = what("save") + " as " + target.string();
    if (!doc_.is() || generation_ != office_.generation()) throw SpreadsheetError(w + ": the workbook is closed");
    flushAll(w);
    touched_ = false;
    if (!change_.empty()) state_.lastChange = std::exchange(change_, {});
    storeDocument(office_, doc_, filter_, target, w);
    // As in the other spreadsheet application, the workbook is now that file;
    // saves held back for the old one never reach it, as they never would.
    path_ = std::filesystem::absolute(target).lexically_normal();
    state_.unstored = false;
    state_.storeError.clear();
    state_.storedAt = std::chrono::steady_clock::now();
    // Reusable only where an open of that name loads with the same filter
    // (an .xls stored under an .ods name is not an .ods).
    const Format* f = formatOf(path_);
    state_.stamp = f && filter_ == f->filter ? stampOf(path_) : std::nullopt;
}

void LoWorkbook::close() noexcept {
    // A workbook of an office that has since been replaced went with it.
    if (doc_.is() && generation_ == office_.generation()) {
        try {
            office_.call(what("close"), [&] {
                Reference<css::util::XCloseable> closeable(doc_, UNO_QUERY);
                if (closeable.is())
                    closeable->close(true);
                else
                    doc_->dispose();
            });
        } catch (...) {
            // Closing is the end of the workbook either way.
        }
    }
    sheets_.clear();
    listed_ = false;
    doc_.clear();
    state_ = {};
}

// Saves held back in a document that cannot be kept are lost with it: they
// are recorded, so that the command's end reports them.
void LoWorkbook::lose(const std::string& reason) noexcept {
    if (!state_.unstored) return;
    try {
        office_.lost({path_, state_.lastChange, what("save") + ": " + reason});
    } catch (...) {
    }
    state_.unstored = false;
}

void LoWorkbook::release() noexcept {
    sheets_.clear();  // writes not saved go with them
    listed_ = false;
    if (!doc_.is()) return;
    if (generation_ != office_.generation()) {
        lose("the office stopped unexpectedly");
        doc_.clear();
        return;
    }
    if (touched_) {
        lose("a failed call left the workbook half changed");
        close();
        return;
    }
    if (state_.unstored && !state_.stamp) {
        // The file is not known to be ours: store it now, or never.
        try {
            storeDocument(office_, doc_, filter_, path_, what("save"));
            state_.unstored = false;
        } catch (const std::exception& e) {
            lose(e.what());
        }
        state_.stamp = stampOf(path_);
    }
    if (!state_.stamp) {
        close();
        return;
    }
    try {
        office_.keep({doc_, path_, filter_, state_});
    } catch (...) {
        lose("the office could not keep the workbook");
        close();
        return;
    }
    doc_.clear();
    state_ = {};
}

// ---- storing -------------------------------------------------------------

void storeDocument(Connection& office, const Reference<css::lang::XComponent>& doc, const std::string& loadFilter,
                   const std::filesystem::path& path, const std::string& w) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A link is followed, so the file it names is replaced, not the link.
    const fs::path target = fs::weakly_canonical(fs::absolute(path), ec).lexically_normal();
    if (ec) throw SpreadsheetError(w + ": " + errnoWords(ec.value()));
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) throw SpreadsheetError(w + ": not a file");
    // Written through a new file, a read-only one would be replaced even
    // where the system lets it (as the superuser): refused as the office
    // refuses it to a user.
    if (exists && ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0))
        throw SpreadsheetError(w + ": the file is read-only");
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw SpreadsheetError(w + ": " + errnoWords(ec.value()) + " (" + target.parent_path().string() + ")");
    std::string temporary = (target.parent_path() / (".~" + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    // A folder that takes no new file but holds a writable workbook: the
    // office writes into the file itself, as it would by itself.
    const bool inPlace = fd < 0 && exists && (errno == EACCES || errno == EPERM);
    if (fd < 0 && !inPlace)
        throw SpreadsheetError(w + ": " + errnoWords(errno) + " (" + target.parent_path().string() + ")");
    if (fd >= 0) ::close(fd);
    if (inPlace) temporary.clear();
    struct Remove {
        std::string path;
        ~Remove() {
            if (!path.empty()) ::unlink(path.c_str());
        }
    } cleanup{temporary};
    const OUString url = fileUrl(inPlace ? target : fs::path(temporary));
    office.call(w, [&] {
        // The filter the document was loaded with keeps its format: an
        // .xls stays Excel 97-2003, whatever the target's name.
        OUString filter = OUString::createFromAscii(loadFilter.c_str());
        Reference<css::frame::XModel> model(doc, UNO_QUERY_THROW);
        for (const PropertyValue& p : model->getArgs())
            if (p.Name == "FilterName") {
                OUString f;
                if ((p.Value >>= f) && !f.isEmpty()) filter = f;
            }
        const PropertyValue storeArgs[] = {property("FilterName", Any(filter)), property("Overwrite", Any(true))};
        const Sequence<PropertyValue> args(storeArgs, sal_Int32(std::size(storeArgs)));
        Reference<css::frame::XStorable> storable(doc, UNO_QUERY_THROW);
        storable->storeToURL(url, args);
    });
    if (inPlace) return;
    // The new file takes the old one's permissions (mkstemp makes it private).
    const mode_t mode = exists ? old.st_mode & 07777 : mode_t(0666 & ~currentUmask());
    ::chmod(temporary.c_str(), mode);
    if (::rename(temporary.c_str(), target.c_str()) != 0) throw SpreadsheetError(w + ": " + errnoWords(errno));
    cleanup.path.clear();
}

}  // namespace sheet::lo

namespace sheet {

std::unique_ptr<Instance> LibreOffice::newInstance() {
    impl_->ensureRunning();
    return std::make_unique<lo::LoInstance>(impl_);
}

}  // namespace sheet
