// Module Lindeman: the canonical trophic aggregation of the living network,
// written to the sheet "Lindeman" of the output workbook.
#pragma once

#include "engine/core/Host.h"

#include <filesystem>

namespace Lindeman {

void RunLindeman(zefo::Host& host, const std::filesystem::path& path);

}  // namespace Lindeman
