/*
 * Compares two UTF-8 sheet names as Unicode text through QString, so case is ignored beyond ASCII
 * letters too.
 */
#include "platform/spreadsheet/Spreadsheet.h"

#include <QString>

namespace sheet {

bool sameSheetName(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

}  // namespace sheet
