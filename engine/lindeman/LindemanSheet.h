// The cells of the sheet "Lindeman", written from the module data of the
// aggregation and the network model.
#pragma once

#include "engine/core/Host.h"
#include "platform/spreadsheet/Spreadsheet.h"

namespace Lindeman {

// Writes every cell in its fixed order, computing the level vectors and the
// level flows as it goes (DistFlow, TrophDistT, LevelFlow, LevelVect). Only
// numbers are written; labels and ratios come from the template. A failing
// write passes to the caller.
void writeLindemanSheet(zefo::Host& host, sheet::Sheet& sheet);

}  // namespace Lindeman
