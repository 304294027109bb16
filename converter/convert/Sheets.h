// The sheets a conversion visits: those whose name equals the target
// without regard to case.
#pragma once

#include "platform/spreadsheet/Spreadsheet.h"

#include <exception>
#include <string_view>

namespace QuarloMOD {

// A sheet whose name cannot be read is taken for another sheet.
inline bool IsSheet(sheet::Sheet& s, std::string_view target) {
    try {
        return sheet::sameSheetName(s.name(), target);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace QuarloMOD
