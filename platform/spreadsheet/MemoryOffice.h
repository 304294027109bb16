// An in-memory spreadsheet application for tests: workbooks are kept in a
// store keyed by path, so a test can lay out the workbook a routine opens and
// look at what it saved. Opening a path the store lacks fails as a missing
// file does. Formatting calls are recorded.
#pragma once

#include "platform/spreadsheet/Spreadsheet.h"

#include <map>
#include <utility>

namespace sheet {

struct MemorySheetData {
    std::string name;
    std::map<std::pair<int, int>, Value> cells;
    std::vector<std::string> formatting;  // "border r c style weight color", "font r1 c1 r2 c2 bgr"

    Value at(int row, int col) const;
};

struct MemoryWorkbookData {
    std::vector<MemorySheetData> sheets;
    int saves = 0;
    MemorySheetData* find(std::string_view name);  // case-insensitive
    MemorySheetData& add(std::string name);
};

class MemoryOffice : public Office {
public:
    std::unique_ptr<Instance> newInstance() override;

    // The files the office can open, as saved.
    std::map<std::filesystem::path, MemoryWorkbookData> files;
    int instancesStarted = 0;
    int instancesQuit = 0;
    bool failStart = false;  // newInstance() throws, as an office that cannot start
    bool shown = false;      // some instance was made visible
};

}  // namespace sheet
