// The spreadsheet application as the readers and writers of both programs
// use it: start an instance, open a workbook, visit its sheets by name, read
// and write cells, two kinds of formatting, delete a sheet, show, save, save
// under a path, quit. Rows and columns count from 1 (A1 is 1, 1).
//
// Every operation that fails throws SpreadsheetError with a message naming
// the file and the operation. Two implementations: the LibreOffice one
// (platform/spreadsheet/libreoffice) and an in-memory one for tests.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

struct SpreadsheetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a cell holds.
struct Value {
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    double number = 0.0;
    std::string text;  // UTF-8; for a number cell, empty

    static Value empty() { return {}; }
    static Value of(double x) { return {Kind::Number, x, {}}; }
    static Value of(std::string s) { return {Kind::Text, 0.0, std::move(s)}; }
    bool isEmpty() const { return kind == Kind::Empty; }
    bool isNumber() const { return kind == Kind::Number; }
    bool isText() const { return kind == Kind::Text; }
    bool operator==(const Value&) const = default;
};

class Sheet {
public:
    virtual ~Sheet() = default;
    virtual std::string name() const = 0;
    virtual Value read(int row, int col) = 0;
    virtual void write(int row, int col, double value) = 0;
    // A text is always stored as text, never taken as a formula or a number.
    virtual void write(int row, int col, std::string_view text) = 0;
    // Bottom edge of one cell. The arguments are the values the analyses
    // name: line style 1 (continuous), weight 2 (thin), colour index 3 (red).
    virtual void setBottomBorder(int row, int col, int lineStyle, int weight, int colorIndex) = 0;
    // Font colour of the range between two corner cells, as a BGR value
    // (255 is red).
    virtual void setFontColor(int row1, int col1, int row2, int col2, long bgr) = 0;
};

class Workbook {
public:
    virtual ~Workbook() = default;
    virtual std::filesystem::path path() const = 0;
    // The sheets in workbook order. Pointers stay valid until a sheet is
    // deleted or the workbook closes.
    virtual std::vector<Sheet*> sheets() = 0;
    virtual void deleteSheet(Sheet& sheet) = 0;
    // Writes the workbook to its own file, in the format it was opened in.
    // The office may hold the write back and join it with the next saves of
    // the same file (see Office::flush); what the file then receives is what
    // this save would have written.
    virtual void save() = 0;
    // Writes the workbook to another path, in the format it was opened in.
    virtual void saveAs(const std::filesystem::path& path) = 0;
};

// One instance of the application: hidden, no workbook open at the start.
class Instance {
public:
    virtual ~Instance() = default;
    virtual Workbook& open(const std::filesystem::path& path) = 0;
    virtual std::vector<Workbook*> workbooks() = 0;
    virtual void setAlerts(bool on) = 0;
    virtual void show() = 0;
    // Closes every open workbook without saving. The destructor quits too.
    virtual void quit() = 0;
};

// A save that never reached its file: the file, the last change among the
// saved ones that were lost ("write the sheet Input_analysis") and why.
struct StoreFailure {
    std::filesystem::path file;
    std::string lastChange;
    std::string reason;
};

// The spreadsheet application itself: makes new instances.
class Office {
public:
    virtual ~Office() = default;
    virtual std::unique_ptr<Instance> newInstance() = 0;
    // Writes every save held back to its file, and hands over the saves that
    // failed since the last flush: none means that every workbook saved so
    // far holds in its file what was saved. Each command that saves ends
    // with it.
    virtual std::vector<StoreFailure> flush() { return {}; }
};

// The end of a command that saved: every save held back is written, and
// each that never reached its file goes to the command's failure log (any
// log with add(step, file, reason)) under the change that last wrote it.
template <class Log>
void flushInto(Office& office, Log& log) {
    for (const StoreFailure& f : office.flush())
        log.add(f.lastChange.empty() ? "save the workbook" : f.lastChange, f.file.string(), f.reason);
}

// Sheet names are matched without regard to letter case.
bool sameSheetName(std::string_view a, std::string_view b);

// The A1 name of a cell: "B10", "AA3"; rows and columns from 1.
std::string cellName(int row, int col);

}  // namespace sheet
