/*
 * Keeps workbooks as plain data in MemoryOffice::files and hands out working copies of them
 * through the Office, Instance, Workbook and Sheet interfaces. Opening a path copies the stored
 * sheets into objects, reads and writes act on that copy alone, and a save copies it back into the
 * store under a path. Edits that were not saved are therefore lost when the instance quits.
 * Instances and workbooks hold a reference to the office, which must outlive them.
 */
#include "platform/spreadsheet/MemoryOffice.h"

#include <list>

namespace sheet {

Value MemorySheetData::at(int row, int col) const {
    auto it = cells.find({row, col});
    return it == cells.end() ? Value::empty() : it->second;
}

MemorySheetData* MemoryWorkbookData::find(std::string_view name) {
    for (auto& s : sheets)
        if (sameSheetName(s.name, name)) return &s;
    return nullptr;
}

// The reference points into the sheets vector, so a later add() may move the sheets and leave it
// dangling; finish with one sheet before adding the next, or look it up again with find().
MemorySheetData& MemoryWorkbookData::add(std::string name) {
    sheets.push_back(MemorySheetData{std::move(name), {}, {}});
    return sheets.back();
}

namespace {

constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;

// Both limits are included: (1, 16384) passes, while (0, 1) and (1, 16385) throw. Callers check
// first, so a refused cell leaves the cell map and the formatting record unchanged.
void checkCell(int row, int col) {
    if (row < 1 || col < 1 || row > kMaxRow || col > kMaxCol)
        throw SpreadsheetError("cell (" + std::to_string(row) + ", " + std::to_string(col) +
                               ") is outside the sheet");
}

class MemSheet : public Sheet {
public:
    explicit MemSheet(MemorySheetData d) : d_(std::move(d)) {}
    std::string name() const override { return d_.name; }
    Value read(int row, int col) override {
        checkCell(row, col);
        return d_.at(row, col);
    }
    void write(int row, int col, double value) override {
        checkCell(row, col);
        d_.cells[{row, col}] = Value::of(value);
    }
    void write(int row, int col, std::string_view text) override {
        checkCell(row, col);
        // An empty text removes the entry, so the cell reads back as Kind::Empty and not as a text
        // of length zero.
        if (text.empty())
            d_.cells.erase({row, col});
        else
            d_.cells[{row, col}] = Value::of(std::string(text));
    }
    void setBottomBorder(int row, int col, int style, int weight, int color) override {
        checkCell(row, col);
        d_.formatting.push_back("border " + std::to_string(row) + " " + std::to_string(col) + " " +
                                std::to_string(style) + " " + std::to_string(weight) + " " +
                                std::to_string(color));
    }
    void setFontColor(int r1, int c1, int r2, int c2, long bgr) override {
        checkCell(r1, c1);
        checkCell(r2, c2);
        d_.formatting.push_back("font " + std::to_string(r1) + " " + std::to_string(c1) + " " +
                                std::to_string(r2) + " " + std::to_string(c2) + " " +
                                std::to_string(bgr));
    }
    MemorySheetData d_;
};

class MemWorkbook : public Workbook {
public:
    MemWorkbook(MemoryOffice& office, std::filesystem::path path, const MemoryWorkbookData& data)
        : office_(office), path_(std::move(path)), saves_(data.saves) {
        for (const auto& s : data.sheets) sheets_.push_back(std::make_unique<MemSheet>(s));
    }
    std::filesystem::path path() const override { return path_; }
    std::vector<Sheet*> sheets() override {
        std::vector<Sheet*> out;
        for (auto& s : sheets_) out.push_back(s.get());
        return out;
    }
    void deleteSheet(Sheet& sheet) override {
        for (auto it = sheets_.begin(); it != sheets_.end(); ++it)
            if (it->get() == &sheet) {
                sheets_.erase(it);
                return;
            }
        throw SpreadsheetError("delete sheet: no such sheet in " + path_.string());
    }
    void save() override { saveAs(path_); }
    // The save count goes on from the one loaded at opening: a workbook opened with 2 saves stores
    // 3, then 4 on the next save, whichever path each goes to. path_ does not change, so save()
    // after saveAs() still writes to the path first opened.
    void saveAs(const std::filesystem::path& path) override {
        MemoryWorkbookData data;
        for (auto& s : sheets_) data.sheets.push_back(s->d_);
        data.saves = ++saves_;
        office_.files[path] = std::move(data);
    }

private:
    MemoryOffice& office_;
    std::filesystem::path path_;
    int saves_;
    std::vector<std::unique_ptr<MemSheet>> sheets_;
};

class MemInstance : public Instance {
public:
    explicit MemInstance(MemoryOffice& office) : office_(office) {}
    ~MemInstance() override { quit(); }
    Workbook& open(const std::filesystem::path& path) override {
        auto it = office_.files.find(path);
        if (it == office_.files.end())
            throw SpreadsheetError("open: cannot open " + path.string());
        books_.push_back(std::make_unique<MemWorkbook>(office_, path, it->second));
        return *books_.back();
    }
    std::vector<Workbook*> workbooks() override {
        std::vector<Workbook*> out;
        for (auto& b : books_) out.push_back(b.get());
        return out;
    }
    void setAlerts(bool) override {}
    void show() override { office_.shown = true; }
    void quit() override {
        // The destructor quits again after an explicit quit(); the flag keeps instancesQuit at one
        // per instance.
        if (quit_) return;
        quit_ = true;
        books_.clear();
        ++office_.instancesQuit;
    }

private:
    MemoryOffice& office_;
    std::list<std::unique_ptr<MemWorkbook>> books_;
    bool quit_ = false;
};

}  // namespace

std::unique_ptr<Instance> MemoryOffice::newInstance() {
    // Thrown before the count, so a failed start leaves instancesStarted unchanged.
    if (failStart) throw SpreadsheetError("start: the spreadsheet application cannot start");
    ++instancesStarted;
    return std::make_unique<MemInstance>(*this);
}

}  // namespace sheet
