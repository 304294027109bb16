// The layout of the network workbook, as its reader, the echo of it in the
// output workbook and both conversions of Quarlo2 read and write it: the
// sheet "main" holds the title, the two counts and one row per compartment;
// the sheet "flows" holds the flow matrix, one row and one column per
// compartment after a row and a column of labels. Every other cell is a
// label for the reader of the workbook. Sheet names match case-blind.
#pragma once

#include <string_view>

namespace zefo::network {

struct Cell {
    int row;
    int col;
};

inline constexpr std::string_view kMainSheet = "main";
inline constexpr std::string_view kFlowsSheet = "flows";

// "main"
inline constexpr Cell kTitle{2, 1};   // A2: the network's title
inline constexpr Cell kCount{4, 1};   // A4: the number of compartments n
inline constexpr Cell kLiving{7, 1};  // A7: the number of living compartments
inline constexpr int kRowOffset = 9;  // compartment k on row k + 9, the first on row 10
inline constexpr int kFirstRow = 1 + kRowOffset;
inline constexpr int kNumberColumn = 1;  // A: the compartment's number (only Quarlo2 reads it)
inline constexpr int kNameColumn = 2;    // B: the compartment's name

constexpr int compartmentRow(int k) { return k + kRowOffset; }

// The value columns of "main", in the order they are read and written.
enum class Field { Biomass, Import, Export, Respir, UnbalOut, UnbalIn };
struct ValueColumn {
    int col;
    Field field;
    // The SCOR section of the column, or none: SCOR has no unbalance terms.
    const char* scorSection;
};
inline constexpr ValueColumn kValueColumns[] = {
    {3, Field::Biomass, "stocks"},       // C
    {4, Field::Import, "imports"},       // D
    {5, Field::Export, "exports"},       // E
    {6, Field::Respir, "respirations"},  // F
    {8, Field::UnbalOut, nullptr},       // H (G is not read)
    {9, Field::UnbalIn, nullptr},        // I
};
// The columns that have a SCOR section come first, in the sections' order.
inline constexpr int kScorSections = 4;
static_assert(kValueColumns[kScorSections - 1].scorSection && !kValueColumns[kScorSections].scorSection);

// "flows": the flow from compartment i to compartment j.
constexpr Cell flowCell(int i, int j) { return {i + 1, j + 1}; }

}  // namespace zefo::network
