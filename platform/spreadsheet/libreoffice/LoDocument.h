// Internal to the LibreOffice layer: an instance (the workbooks it opened),
// a workbook (one loaded Calc document) and a sheet. A sheet reads through a
// cache of whole ranges and buffers its writes and formats until the save,
// so that a workbook costs a handful of remote calls however many cells are
// touched, and a call that ends without saving leaves the document as the
// last save left it.
#pragma once

#include "platform/spreadsheet/libreoffice/Connection.h"

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sheet::lo {

class LoWorkbook;

class LoSheet final : public Sheet {
public:
    LoSheet(LoWorkbook& book, css::uno::Reference<css::sheet::XSpreadsheet> sheet, std::string name);

    std::string name() const override { return name_; }
    Value read(int row, int col) override;
    void write(int row, int col, double value) override;
    void write(int row, int col, std::string_view text) override;
    void setBottomBorder(int row, int col, int lineStyle, int weight, int colorIndex) override;
    void setFontColor(int row1, int col1, int row2, int col2, long bgr) override;

    // Writes the buffered cells as a few rectangular ranges, then applies
    // the buffered formats in their order.
    void flush();
    const css::uno::Reference<css::sheet::XSpreadsheet>& uno() const { return sheet_; }

private:
    // Cells are cached in tiles of this many rows and columns, each fetched
    // with one range call when first read.
    static constexpr int kTileRows = 256;
    static constexpr int kTileCols = 64;
    using Tile = std::vector<Value>;

    std::string where(std::string_view op, int row, int col) const;
    void checkCell(std::string_view op, int row, int col) const;
    void store(int row, int col, Value v);
    const Tile& tile(int tileRow, int tileCol);
    Value errorCellText(int row, int col);

    LoWorkbook& book_;
    css::uno::Reference<css::sheet::XSpreadsheet> sheet_;
    std::string name_;
    bool usedKnown_ = false;
    int usedRows_ = 0, usedCols_ = 0;  // extent of the used area from A1
    std::map<std::pair<int, int>, Tile> tiles_;
    std::map<std::pair<int, int>, Value> pending_;  // (row, col) -> written value, not yet in the office
    // Formats not yet in the office: the operation's text and its remote call.
    std::vector<std::pair<std::string, std::function<void()>>> formats_;
};

class LoWorkbook final : public Workbook {
public:
    // `state` tells how the document stands to its file: the file's stamp
    // as last loaded or stored (nothing when unknown), and the saves the
    // file has not received yet.
    LoWorkbook(Connection& office, css::uno::Reference<css::lang::XComponent> doc, std::filesystem::path path,
               std::string filter, StoreState state);

    std::filesystem::path path() const override { return path_; }
    std::vector<Sheet*> sheets() override;
    void deleteSheet(Sheet& sheet) override;
    void save() override;
    void saveAs(const std::filesystem::path& path) override;

    // Closes the document without saving; never throws.
    void close() noexcept;
    // The end of the workbook for its instance: unsaved writes are dropped,
    // and a document whose file is known (just loaded or stored, or with
    // saves still to be written) is left to the office, to reuse on the
    // next open of that file; any other is closed.
    void release() noexcept;
    // Notes a change that the next save carries ("write the sheet X").
    void changed(std::string change) { change_ = std::move(change); }

    Connection& office() { return office_; }
    std::string what(std::string_view op) const { return std::string(op) + " " + path_.string(); }
    int maxRow() const { return maxRow_; }
    int maxCol() const { return maxCol_; }

private:
    void flushAll(const std::string& what);
    void lose(const std::string& reason) noexcept;

    Connection& office_;
    int generation_;
    css::uno::Reference<css::lang::XComponent> doc_;
    std::filesystem::path path_;
    std::string filter_;
    int maxRow_, maxCol_;
    StoreState state_;
    std::string change_;    // the last change not yet saved
    bool touched_ = false;  // changed in the office since the last save (a sheet deleted)
    bool listed_ = false;
    std::vector<std::unique_ptr<LoSheet>> sheets_;
};

class LoInstance final : public Instance {
public:
    explicit LoInstance(std::shared_ptr<Connection> office) : office_(std::move(office)) {}
    ~LoInstance() override;

    Workbook& open(const std::filesystem::path& path) override;
    std::vector<Workbook*> workbooks() override;
    void setAlerts(bool on) override { alerts_ = on; }
    void show() override;
    void quit() override;

private:
    std::shared_ptr<Connection> office_;
    std::vector<std::unique_ptr<LoWorkbook>> books_;
    bool alerts_ = true;  // Calc never asks before a sheet is removed through UNO
    bool shown_ = false;  // asked to show; the headless office has no window
};

// The file URL of a path, made absolute.
OUString fileUrl(const std::filesystem::path& path);

// Writes `doc` to `target` with the filter it was loaded with (`filter` when
// it names none) through a temporary file in the target's folder, moved over
// the target only when whole. Failures are SpreadsheetError prefixed `what`.
void storeDocument(Connection& office, const css::uno::Reference<css::lang::XComponent>& doc,
                   const std::string& filter, const std::filesystem::path& target, const std::string& what);

}  // namespace sheet::lo
