// Placeholder until the output-workbook writers land.
#include "app/report/SaveToXls.h"

#include <stdexcept>

namespace SaveToXls {
void CreateOutputXls(zefo::Host&, const std::filesystem::path&) { throw std::logic_error("not built yet"); }
void DeleteSheet(zefo::Host&, std::string_view, const std::filesystem::path&) { throw std::logic_error("not built yet"); }
void SaveMatrix(zefo::Host&, std::string_view, const std::filesystem::path&, const zefo::DMatrix&) {
    throw std::logic_error("not built yet");
}
void SaveInfoIndices(zefo::Host&, std::string_view, const std::filesystem::path&, const zefo::DMatrix&) {
    throw std::logic_error("not built yet");
}
void SaveCycleCount(zefo::Host&, const std::filesystem::path&) { throw std::logic_error("not built yet"); }
}  // namespace SaveToXls
