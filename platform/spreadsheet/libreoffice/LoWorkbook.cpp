// Instances and workbooks: loading with an explicit filter, storing in the
// format the workbook was loaded in, closing without saving.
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
#include <fstream>
#include <string_view>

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
    const OUString url = fileUrl(path);
    Connection& office = *office_;
    const auto absolute = std::filesystem::absolute(path).lexically_normal();
    const std::string filter = format->filter;

    // The document this office last loaded or stored for the file, if the
    // file is still exactly that: a large workbook then costs no load.
    if (auto kept = office.takeKept(absolute, filter)) {
        books_.push_back(std::make_unique<LoWorkbook>(office, kept->doc, absolute, filter, kept->stamp));
        return *books_.back();
    }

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
    if (!doc.is()) throw SpreadsheetError(what + ": the file cannot be read as " + format->description);
    if (stamp && stampOf(absolute) != stamp) stamp.reset();
    auto book = std::make_unique<LoWorkbook>(office, doc, absolute, filter, stamp);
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
                       std::string filter, std::optional<FileStamp> stamp)
    : office_(office), generation_(office.generation()), doc_(std::move(doc)), path_(std::move(path)),
      filter_(std::move(filter)), stamp_(std::move(stamp)) {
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
    changed();
    office_.call(w, [&] {
        Reference<css::sheet::XSpreadsheetDocument> sd(doc_, UNO_QUERY_THROW);
        sd->getSheets()->removeByName(toOU((*it)->name()));
    });
    sheets_.erase(it);  // its unsaved writes go with it
}

void LoWorkbook::flushAll() {
    for (auto& s : sheets_) s->flush();
}

void LoWorkbook::storeAs(const std::string& w, const std::filesystem::path& target) {
    const OUString url = fileUrl(target);
    office_.call(w, [&] {
        // The filter the document was loaded with keeps its format: an
        // .xls stays Excel 97-2003, whatever the target's name.
        OUString filter = OUString::createFromAscii(filter_.c_str());
        Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
        for (const PropertyValue& p : model->getArgs())
            if (p.Name == "FilterName") {
                OUString f;
                if ((p.Value >>= f) && !f.isEmpty()) filter = f;
            }
        const PropertyValue storeArgs[] = {property("FilterName", Any(filter)), property("Overwrite", Any(true))};
        const Sequence<PropertyValue> args(storeArgs, sal_Int32(std::size(storeArgs)));
        Reference<css::frame::XStorable> storable(doc_, UNO_QUERY_THROW);
        storable->storeAsURL(url, args);
    });
}

void LoWorkbook::save() {
    const std::string w = what("save");
    try {
        flushAll();
    } catch (const SpreadsheetError& e) {
        throw SpreadsheetError(w + ": " + e.what());
    }
    stamp_.reset();  // a failed store leaves the file unknown
    storeAs(w, path_);
    stamp_ = stampOf(path_);
}

void LoWorkbook::saveAs(const std::filesystem::path& target) {
    const std::string w = what("save") + " as " + target.string();
    try {
        flushAll();
    } catch (const SpreadsheetError& e) {
        throw SpreadsheetError(w + ": " + e.what());
    }
    stamp_.reset();
    storeAs(w, target);
    // As in the other spreadsheet application, the workbook is now that file.
    path_ = std::filesystem::absolute(target).lexically_normal();
    // Reusable only where an open of that name loads with the same filter
    // (an .xls stored under an .ods name is not an .ods).
    const Format* f = formatOf(path_);
    if (f && filter_ == f->filter) stamp_ = stampOf(path_);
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
    stamp_.reset();
}

void LoWorkbook::release() noexcept {
    if (!doc_.is() || !stamp_ || generation_ != office_.generation()) {
        close();
        return;
    }
    try {
        office_.keep({doc_, path_, filter_, *stamp_});
    } catch (...) {
        close();
        return;
    }
    sheets_.clear();
    listed_ = false;
    doc_.clear();
    stamp_.reset();
}

}  // namespace sheet::lo

namespace sheet {

std::unique_ptr<Instance> LibreOffice::newInstance() {
    impl_->ensureRunning();
    return std::make_unique<lo::LoInstance>(impl_);
}

}  // namespace sheet
