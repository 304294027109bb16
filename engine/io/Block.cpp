#include "engine/io/Block.h"

#include "engine/core/GlobalVar.h"
#include "engine/core/Visit.h"
#include "base/workbook/SheetCells.h"

#include <array>
#include <string>

namespace I_O_Analysis {

namespace {

constexpr std::array<std::string_view, 4> kInputHeadings = {
    "Normalized Input", "Normalized Output", "Normalized Respirations", "Normalized Unbalancement"};
// The output block has no unbalance column; its third column is all zeros.
constexpr std::array<std::string_view, 3> kOutputHeadings = {
    "Normalized Input", "Normalized Output", "Normalized Respirations"};

// "Output on " (not "Output from ", as the window says) is the label the
// sheet has always carried; readers of the sheet rely on it.
constexpr BlockLayout kInput{"Input_Analysis", "Input on ", kInputHeadings, true};
constexpr BlockLayout kOutput{"Output_Analysis", "Output on ", kOutputHeadings, false};

constexpr int kNameColumn = 5;  // names down column 5, matrix from column 6
constexpr long kRed = 255;      // BGR

}  // namespace

const BlockLayout& inputBlock() { return kInput; }
const BlockLayout& outputBlock() { return kOutput; }

int blockRow(int b, int n) { return b * (n + 3) + 2; }

void writeBlock(zefo::Host& host, const std::filesystem::path& path, const BlockLayout& layout,
                int blockIndex, std::int16_t k, const std::vector<const zefo::DVector*>& columns,
                const zefo::DMatrix& m) {
    const int n = GlobalVar::NComp;
    const int r = blockRow(blockIndex, n);
    const std::string label = std::string(layout.labelPrefix) + GlobalVar::CompName(k);
    const std::string step = "write the sheet " + std::string(layout.sheetName);

    zefo::visitSheets(host, path, layout.sheetName, step, [&](sheet::Sheet& s) {
        zefo::SheetCells cells(host.failures(), s, path.string());
        // The border goes on before the label is written, as the sheet has
        // always been built.
        if (layout.redFormatting) cells.attempt([&] { s.setBottomBorder(r, 1, 1, 2, 3); });
        cells.write(r, 1, std::string_view(label));
        for (std::size_t c = 0; c < layout.headings.size(); ++c)
            cells.write(r + 1, int(c) + 1, layout.headings[c]);
        for (int j = 1; j <= n; ++j) {
            for (std::size_t c = 0; c < columns.size(); ++c) cells.write(r + 1 + j, int(c) + 1, (*columns[c])(j));
            const std::string_view name = GlobalVar::CompName(j);
            cells.write(r + 1 + j, kNameColumn, name);
            cells.write(r + 1, kNameColumn + j, name);
        }
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) cells.write(r + 1 + i, kNameColumn + j, m(i, j));
        if (layout.redFormatting)
            cells.attempt([&] { s.setFontColor(r + 1, 1, r + n + 1, n + kNameColumn, kRed); });
    });
}

}  // namespace I_O_Analysis
