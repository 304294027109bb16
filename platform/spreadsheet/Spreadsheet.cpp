/*
 * Matches sheet names as UTF-8 text through Qt, and spells cell addresses.
 */
#include "platform/spreadsheet/Spreadsheet.h"

#include <QString>

namespace sheet {

bool sameSheetName(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

std::string cellName(int row, int col) {
    std::string letters;
    // Letters have no zero digit, hence c - 1: column 28 gives B, then c = 1 puts A in front,
    // "AB".
    for (int c = col; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

}  // namespace sheet
