// Placeholder until the trophic aggregation lands.
#include "engine/lindeman/Lindeman.h"

#include <stdexcept>

namespace Lindeman {
void RunLindeman(zefo::Host&, const std::filesystem::path&) { throw std::logic_error("not built yet"); }
}  // namespace Lindeman
