// A spreadsheet application for tests and benchmarks of writers that produce
// very many cells: every workbook it opens has the sheets it was given, and
// it keeps only the number of cells written to each. A write below the last
// row fails as it does in a real sheet.
#pragma once

#include "platform/spreadsheet/Spreadsheet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zefo::test {

// Stands in for an office without keeping any cell. A write passes from instance to workbook to
// sheet and ends as a count in this object, where tests read it. Instances, workbooks and sheets
// hold a reference to it, so it must outlive them, and its counts remain after they are gone.
class DiscardingOffice : public sheet::Office {
public:
    // lastRow is the last row that still accepts a write: with 100, row 100 is counted and row 101
    // throws.
    DiscardingOffice(std::vector<std::string> sheetNames, int lastRow)
        : names_(std::move(sheetNames)), lastRow_(lastRow) {}

    std::unique_ptr<sheet::Instance> newInstance() override {
        ++instancesStarted;
        return std::make_unique<Inst>(*this);
    }

    // Sheets of the same name share one count across all workbooks and instances. A sheet never
    // written to has no entry.
    std::map<std::string, long long> cellsWritten;  // by sheet name
    std::map<std::string, int> lastRowWritten;      // by sheet name
    int instancesStarted = 0;
    int saves = 0;
    bool shown = false;

private:
    class Sh : public sheet::Sheet {
    public:
        Sh(DiscardingOffice& o, std::string name) : o_(o), name_(std::move(name)) {}
        std::string name() const override { return name_; }
        // Gives an empty value even for a cell just written, so code that reads its own output
        // back cannot be tested with this class.
        sheet::Value read(int, int) override { return {}; }
        void write(int row, int col, double) override { put(row, col); }
        void write(int row, int col, std::string_view) override { put(row, col); }
        void setBottomBorder(int, int, int, int, int) override {}
        void setFontColor(int, int, int, int, long) override {}

    private:
        // Both kinds of write end here. The check comes before the counting, so a refused write
        // changes no total. Columns have a lower limit but no upper one.
        void put(int row, int col) {
            if (row < 1 || col < 1 || row > o_.lastRow_)
                throw sheet::SpreadsheetError("cell (" + std::to_string(row) + ", " +
                                              std::to_string(col) + ") is outside the sheet");
            ++o_.cellsWritten[name_];
            // A missing entry starts at 0, so writes to rows 5, 3 and 9 leave 5, 5 and then 9.
            if (row > o_.lastRowWritten[name_]) o_.lastRowWritten[name_] = row;
        }
        DiscardingOffice& o_;
        std::string name_;
    };
    class Book : public sheet::Workbook {
    public:
        Book(DiscardingOffice& o, std::filesystem::path p) : o_(o), path_(std::move(p)) {
            for (const auto& n : o.names_) sheets_.push_back(std::make_unique<Sh>(o, n));
        }
        std::filesystem::path path() const override { return path_; }
        std::vector<sheet::Sheet*> sheets() override {
            std::vector<sheet::Sheet*> out;
            for (auto& s : sheets_) out.push_back(s.get());
            return out;
        }
        // Does nothing: the sheet stays in the list and can still be written to.
        void deleteSheet(sheet::Sheet&) override {}
        void save() override { ++o_.saves; }
        // Counted together with plain saves, and path() keeps the path given to open.
        void saveAs(const std::filesystem::path&) override { ++o_.saves; }

    private:
        DiscardingOffice& o_;
        std::filesystem::path path_;
        std::vector<std::unique_ptr<Sh>> sheets_;
    };
    class Inst : public sheet::Instance {
    public:
        explicit Inst(DiscardingOffice& o) : o_(o) {}
        // Does not touch the disk, so any path opens, and opening one twice gives two workbooks.
        // The reference stays valid when more are opened, because the vector holds pointers.
        sheet::Workbook& open(const std::filesystem::path& p) override {
            books_.push_back(std::make_unique<Book>(o_, p));
            return *books_.back();
        }
        std::vector<sheet::Workbook*> workbooks() override {
            std::vector<sheet::Workbook*> out;
            for (auto& b : books_) out.push_back(b.get());
            return out;
        }
        void setAlerts(bool) override {}
        void show() override { o_.shown = true; }
        // Destroys the workbooks and their sheets, so references and pointers to them must not be
        // used afterwards.
        void quit() override { books_.clear(); }

    private:
        DiscardingOffice& o_;
        std::vector<std::unique_ptr<Book>> books_;
    };

    std::vector<std::string> names_;
    int lastRow_;
};

}  // namespace zefo::test
