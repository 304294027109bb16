// What a cell of a LibreOffice sheet looks like, for tests of the
// formatting calls: the bottom border and the font colour as the office
// holds them (colours as 0xRRGGBB, widths in 1/100 mm).
#pragma once

#include "platform/spreadsheet/Spreadsheet.h"

namespace sheet::lo {

struct CellLook {
    long bottomColor = 0;
    int bottomWidth = 0;
    int bottomStyle = 0;  // com.sun.star.table.BorderLineStyle
    long fontColor = 0;
};

// Throws SpreadsheetError for a sheet that is not a LibreOffice one.
CellLook inspectCell(Sheet& sheet, int row, int col);

}  // namespace sheet::lo
