// Placeholder until the input and output analyses land.
#include "engine/io/I_O_Analysis.h"

#include <stdexcept>

namespace I_O_Analysis {
void InputAnalysis(zefo::Host&, const std::filesystem::path&) { throw std::logic_error("not built yet"); }
void OutputAnalysis(zefo::Host&, const std::filesystem::path&) { throw std::logic_error("not built yet"); }
}  // namespace I_O_Analysis
