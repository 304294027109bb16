// Cells of one sheet: read through a cache of whole ranges, written through
// a buffer flushed as ranges, formatted through cell properties.
#include "platform/spreadsheet/libreoffice/Inspect.h"
#include "platform/spreadsheet/libreoffice/LoDocument.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>

#include <algorithm>
#include <cmath>

namespace sheet::lo {

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// The other spreadsheet application's border arguments, as Calc line styles
// and widths (1/100 mm: thin is 0.75 pt).
struct LineStyle {
    // The code that a caller of setBottomBorder passes; a code missing from the table is refused
    // there.
    int code;
    sal_Int16 style;
};
constexpr LineStyle kLineStyles[] = {
    {1, css::table::BorderLineStyle::SOLID},         // continuous
    {-4115, css::table::BorderLineStyle::DASHED},    // dash
    {4, css::table::BorderLineStyle::DASH_DOT},      // dash dot
    {5, css::table::BorderLineStyle::DASH_DOT_DOT},  // dash dot dot
    {-4118, css::table::BorderLineStyle::DOTTED},    // dot
    {-4119, css::table::BorderLineStyle::DOUBLE},    // double
    {-4142, css::table::BorderLineStyle::NONE},      // none
};
// A border weight as the caller passes it, with the width that goes into the BorderLine2.
struct Weight {
    int code;
    sal_uInt32 width;
};
// A point is about 35.28 hundredths of a millimetre, so the thin line of 0.75 pt gives 26.
constexpr Weight kWeights[] = {{1, 2}, {2, 26}, {-4138, 53}, {4, 79}};  // hairline, thin, medium, thick

// The other application's default palette of 56 colours, by colour index
// (1 to 56), as 0xRRGGBB.
constexpr long kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// The callers give colours as 0xBBGGRR (255 is red); Calc takes 0xRRGGBB.
long bgrToRgb(long bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); }

// Sorts one element of a data array: a number, a text or, when neither extraction succeeds, an
// error. An empty string counts as an empty cell, so `isError` is what tells an error result from
// an empty cell, as both return the empty value.
Value fromAny(const Any& a, bool& isError) {
    isError = false;
    double x;
    if (a >>= x) return Value::of(x);
    OUString s;
    if (a >>= s) return s.isEmpty() ? Value::empty() : Value::of(toUtf8(s));
    isError = true;  // an error result: no value in a data array
    return Value::empty();
}

// The way back from fromAny: an empty value travels as an empty string, which fromAny reads as
// empty again.
Any toAny(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Number: return Any(v.number);
        case Value::Kind::Text: return Any(toOU(v.text));
        case Value::Kind::Empty: break;
    }
    return Any(OUString());
}

}  // namespace

// Makes no remote call; the used area and the tiles are fetched by the first read. The sheet keeps
// a plain reference to its workbook, which must therefore outlive it.
LoSheet::LoSheet(LoWorkbook& book, Reference<css::sheet::XSpreadsheet> sheet, std::string name)
    : book_(book), sheet_(std::move(sheet)), name_(std::move(name)) {}

// Also has to work for the coordinates that checkCell is about to refuse: below 1 there is no cell
// name, so row 0, column 5 is given as "R0C5".
std::string LoSheet::where(std::string_view op, int row, int col) const {
    return std::string(op) + " " + book_.path().string() + " (sheet " + name_ + ", cell " +
           (row >= 1 && col >= 1 ? cellName(row, col) : "R" + std::to_string(row) + "C" + std::to_string(col)) +
           ")";
}

// Rows and columns count from 1 here and in the buffers, and both limits are inclusive; 1 is
// subtracted only where a position goes to the office.
void LoSheet::checkCell(std::string_view op, int row, int col) const {
    if (row < 1 || col < 1 || row > book_.maxRow() || col > book_.maxCol())
        throw SpreadsheetError(where(op, row, col) + ": outside the sheet (rows 1 to " +
                               std::to_string(book_.maxRow()) + ", columns 1 to " + std::to_string(book_.maxCol()) +
                               ")");
}

// Looks first in the buffered writes, then at the used area, then in the tiles, so that a caller
// sees its own unsaved writes and a cell outside the used area costs no fetch.
Value LoSheet::read(int row, int col) {
    checkCell("read", row, col);
    if (auto it = pending_.find({row, col}); it != pending_.end()) return it->second;
    if (!usedKnown_) {
        book_.office().call(where("read", row, col), [&] {
            Reference<css::sheet::XSheetCellCursor> cursor = sheet_->createCursor();
            Reference<css::sheet::XUsedAreaCursor> used(cursor, UNO_QUERY_THROW);
            // The cursor ends on the last used cell alone. Its address counts from 0, so a used
            // area ending in D20 has EndRow 19 and EndColumn 3, which become 20 rows and 4
            // columns.
            used->gotoEndOfUsedArea(false);
            Reference<css::sheet::XCellRangeAddressable> at(cursor, UNO_QUERY_THROW);
            const auto address = at->getRangeAddress();
            usedRows_ = address.EndRow + 1;
            usedCols_ = address.EndColumn + 1;
        });
        // Set only once the call has succeeded; after a failure the next read asks again.
        usedKnown_ = true;
    }
    if (row > usedRows_ || col > usedCols_) return Value::empty();
    const Tile& t = tile((row - 1) / kTileRows, (col - 1) / kTileCols);
    // A tile is stored row by row. Row 300, column 70 lies in tile (1, 1), at row 43 and column 5
    // within it, so at index 43 * 64 + 5 = 2757.
    return t[std::size_t(((row - 1) % kTileRows) * kTileCols + (col - 1) % kTileCols)];
}

// The reference stays valid while other tiles are added, since a map does not move its elements,
// but flush() clears them all.
const LoSheet::Tile& LoSheet::tile(int tileRow, int tileCol) {
    if (auto it = tiles_.find({tileRow, tileCol}); it != tiles_.end()) return it->second;
    const int r0 = tileRow * kTileRows, c0 = tileCol * kTileCols;  // from 0
    // The range is cut at the used area: with 300 used rows, tile row 1 fetches rows 256 to 299
    // (from 0) rather than up to 511. read() has already turned away cells beyond that, so the
    // tile is never asked for them.
    const int r1 = std::min(r0 + kTileRows, usedRows_) - 1, c1 = std::min(c0 + kTileCols, usedCols_) - 1;
    const std::string w = where("read", r0 + 1, c0 + 1);
    Sequence<Sequence<Any>> data = book_.office().call(w, [&] {
        Reference<css::sheet::XCellRangeData> range(sheet_->getCellRangeByPosition(c0, r0, c1, r1), UNO_QUERY_THROW);
        return range->getDataArray();
    });
    // Full size even when the fetched range is smaller, so that the index computed in read() holds
    // for every tile.
    Tile t(std::size_t(kTileRows) * kTileCols);
    for (sal_Int32 i = 0; i < data.getLength() && i <= r1 - r0; ++i) {
        const Sequence<Any>& line = data[i];
        for (sal_Int32 j = 0; j < line.getLength() && j <= c1 - c0; ++j) {
            bool isError = false;
            Value v = fromAny(line[j], isError);
            // Costs one more remote call for each error cell, since the data array carries no text
            // for it.
            if (isError) v = errorCellText(r0 + i + 1, c0 + j + 1);
            t[std::size_t(i * kTileCols + j)] = std::move(v);
        }
    }
    // Cached only when complete: if a call above throws, no half-filled tile stays behind.
    return tiles_.emplace(std::pair{tileRow, tileCol}, std::move(t)).first->second;
}

// A cell whose formula gives an error reads as its displayed text ("#DIV/0!"),
// which no caller takes for a number.
Value LoSheet::errorCellText(int row, int col) {
    OUString text = book_.office().call(where("read", row, col), [&] {
        Reference<css::text::XText> cellText(sheet_->getCellByPosition(col - 1, row - 1), UNO_QUERY_THROW);
        return cellText->getString();
    });
    return text.isEmpty() ? Value::empty() : Value::of(toUtf8(text));
}

// Both write() overloads end here, without a remote call. A second write to the same cell replaces
// the first, so only the last value reaches the office.
void LoSheet::store(int row, int col, Value v) {
    book_.changed("write the sheet " + name_);
    pending_[{row, col}] = std::move(v);
}

void LoSheet::write(int row, int col, double value) {
    checkCell("write", row, col);
    // Refused before it is buffered, so the error names this cell and not the corner of a
    // rectangle at the save.
    if (!std::isfinite(value)) throw SpreadsheetError(where("write", row, col) + ": not a finite number");
    store(row, col, Value::of(value));
}

void LoSheet::write(int row, int col, std::string_view text) {
    checkCell("write", row, col);
    // An empty text leaves the cell empty, as in the other application.
    store(row, col, text.empty() ? Value::empty() : Value::of(std::string(text)));
}

// Writing B2, C2, B3, C3 and E3 makes two range calls: row 2 opens the run of columns 2 to 3, row
// 3 extends it to B2:C3 and opens E3 on its own.
void LoSheet::flush() {
    if (pending_.empty() && formats_.empty()) return;
    // Runs of adjacent written cells in a row; runs with the same columns in
    // consecutive rows join into one rectangle. Only written cells are in a
    // rectangle, so nothing else of the sheet is touched.
    struct Rect {
        int r0, r1, c0, c1;
    };
    std::vector<Rect> rects;
    // Rectangles that reach the row handled last and may still grow. One column pair occurs at
    // most once in a row, because the runs of a row never touch.
    std::map<std::pair<int, int>, Rect> open;  // by (first, last column)
    // Relies on the map's order, by row and then by column, to meet adjacent cells one after the
    // other.
    for (auto it = pending_.begin(); it != pending_.end();) {
        const int row = it->first.first;
        std::map<std::pair<int, int>, Rect> next;
        while (it != pending_.end() && it->first.first == row) {
            const int c0 = it->first.second;
            int c1 = c0;
            for (++it; it != pending_.end() && it->first.first == row && it->first.second == c1 + 1; ++it) ++c1;
            auto o = open.find({c0, c1});
            // The row test matters after a gap: with B2 and B5 written, the rectangle of row 2 is
            // still open at row 5 but must not be stretched over rows 3 and 4.
            if (o != open.end() && o->second.r1 == row - 1) {
                Rect r = o->second;
                r.r1 = row;
                open.erase(o);
                next[{c0, c1}] = r;
            } else {
                next[{c0, c1}] = Rect{row, row, c0, c1};
            }
        }
        // What is left in `open` was not extended by this row and is finished.
        for (auto& [key, r] : open) rects.push_back(r);
        open = std::move(next);
    }
    for (auto& [key, r] : open) rects.push_back(r);

    for (const Rect& r : rects) {
        // setDataArray needs an array of exactly the range's rows and columns. Each lookup in
        // pending_ succeeds, because a rectangle holds written cells only.
        Sequence<Sequence<Any>> data(r.r1 - r.r0 + 1);
        auto* lines = data.getArray();
        for (int i = r.r0; i <= r.r1; ++i) {
            Sequence<Any> line(r.c1 - r.c0 + 1);
            auto* cells = line.getArray();
            for (int j = r.c0; j <= r.c1; ++j) cells[j - r.c0] = toAny(pending_.at({i, j}));
            lines[i - r.r0] = std::move(line);
        }
        // An error names the top left cell of the rectangle.
        book_.office().call(where("write", r.r0, r.c0), [&] {
            Reference<css::sheet::XCellRangeData> range(
                sheet_->getCellRangeByPosition(r.c0 - 1, r.r0 - 1, r.c1 - 1, r.r1 - 1), UNO_QUERY_THROW);
            range->setDataArray(data);
        });
    }
    // Reached only when every rectangle is written; if one fails, the whole buffer stays, and
    // writing the same values again does no harm.
    pending_.clear();
    // Formula results and the used area may have changed.
    tiles_.clear();
    usedKnown_ = false;
    // A cell's value and its format are separate properties: the formats may
    // follow all the values.
    auto formats = std::exchange(formats_, {});
    // Kept in the order of the calls, so that of two formats for one cell the later one wins.
    for (auto& [w, apply] : formats) book_.office().call(w, apply);
}

// All arguments are checked now, while the caller can still be told; the remote call itself waits
// for flush().
void LoSheet::setBottomBorder(int row, int col, int lineStyle, int weight, int colorIndex) {
    const std::string w = where("set the bottom border of", row, col);
    checkCell("set the bottom border of", row, col);
    const auto* style = std::find_if(std::begin(kLineStyles), std::end(kLineStyles),
                                     [&](const LineStyle& s) { return s.code == lineStyle; });
    if (style == std::end(kLineStyles)) throw SpreadsheetError(w + ": unknown line style " + std::to_string(lineStyle));
    const auto* width =
        std::find_if(std::begin(kWeights), std::end(kWeights), [&](const Weight& s) { return s.code == weight; });
    if (width == std::end(kWeights)) throw SpreadsheetError(w + ": unknown weight " + std::to_string(weight));
    if (colorIndex < 1 || colorIndex > 56)
        throw SpreadsheetError(w + ": colour index " + std::to_string(colorIndex) + " is not one of 1 to 56");
    css::table::BorderLine2 line;
    // The index counts from 1: colour index 3 takes kPalette[2], 0xFF0000, red.
    line.Color = sal_Int32(kPalette[colorIndex - 1]);
    line.LineStyle = style->style;
    // Without a line both widths are 0, whatever valid weight was passed.
    const bool none = style->style == css::table::BorderLineStyle::NONE;
    line.OuterLineWidth = none ? 0 : sal_Int16(width->width);
    line.LineWidth = none ? 0 : width->width;
    book_.changed("write the sheet " + name_);
    // The locals are captured by value, because the call runs in flush(), long after this method
    // has returned.
    formats_.emplace_back(w, [this, row, col, line] {
        Reference<css::beans::XPropertySet> cell(sheet_->getCellByPosition(col - 1, row - 1), UNO_QUERY_THROW);
        cell->setPropertyValue("BottomBorder", Any(line));
    });
}

void LoSheet::setFontColor(int row1, int col1, int row2, int col2, long bgr) {
    const std::string w = where("set the font colour of", row1, col1);
    checkCell("set the font colour of", row1, col1);
    checkCell("set the font colour of", row2, col2);
    if (bgr < 0 || bgr > 0xFFFFFF) throw SpreadsheetError(w + ": colour " + std::to_string(bgr) + " out of range");
    // The two corners may come in any order: (5, 4) and (2, 1) give rows 1 to 4 and columns 0 to
    // 3, counted from 0.
    const sal_Int32 top = std::min(row1, row2) - 1, bottom = std::max(row1, row2) - 1;
    const sal_Int32 left = std::min(col1, col2) - 1, right = std::max(col1, col2) - 1;
    book_.changed("write the sheet " + name_);
    // Pure blue arrives as 0xFF0000 and leaves as 0x0000FF.
    const sal_Int32 rgb = sal_Int32(bgrToRgb(bgr));
    formats_.emplace_back(w, [this, top, left, right, bottom, rgb] {
        Reference<css::beans::XPropertySet> range(sheet_->getCellRangeByPosition(left, top, right, bottom),
                                                  UNO_QUERY_THROW);
        range->setPropertyValue("CharColor", Any(rgb));
    });
}

CellLook inspectCell(Sheet& sheet, int row, int col) {
    auto* lo = dynamic_cast<LoSheet*>(&sheet);
    if (!lo) throw SpreadsheetError("inspect a cell: not a LibreOffice sheet");
    // Formats wait in the sheet's buffer, so without this the office would still show the old
    // look.
    lo->flush();
    Reference<css::beans::XPropertySet> cell(lo->uno()->getCellByPosition(col - 1, row - 1), UNO_QUERY_THROW);
    css::table::BorderLine2 line;
    cell->getPropertyValue("BottomBorder") >>= line;
    sal_Int32 font = 0;
    cell->getPropertyValue("CharColor") >>= font;
    return {long(line.Color), int(line.LineWidth), int(line.LineStyle), long(font)};
}

}  // namespace sheet::lo
