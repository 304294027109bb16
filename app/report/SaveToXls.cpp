// Module SaveToXls: the writers of the output workbook that belong to no
// analysis. They write values only; every label, heading and format comes
// from the template OutputBase.xls of the data folder.
#include "app/report/SaveToXls.h"

#include "base/files/Files.h"
#include "base/workbook/SheetCells.h"
#include "engine/core/GlobalVar.h"
#include "engine/core/Visit.h"
#include "engine/cycles/LoopFindB.h"
#include "engine/matrix/Matrix.h"

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace SaveToXls {

namespace {

using namespace zefo;
namespace G = GlobalVar;
namespace fs = std::filesystem;

// Copies the template over the output path, replacing what is there only
// once the copy is whole. This step has no skip: a template that cannot be
// copied ends the creation, and the message says why, so the run can tell
// the user that no output workbook was made.
void copyTemplate(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        throw std::runtime_error("the template " + source.string() +
                                 " is missing; no output workbook could be created");
    try {
        files::CopyWhole(source, target);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + "; no output workbook could be created");
    }
}

// The echo of "main": the title and the two counts, then the compartment rows
// column by column (the names, then the value columns), in the cells the
// workbook reader reads, so the output workbook opens as a network workbook
// of the same network.
void echoMain(Host& host, sheet::Sheet& s, const std::string& file) {
    using namespace network;
    SheetCells cells(host.failures(), s, file);
    cells.put(kTitle.row, kTitle.col, [] { return QuarloMOD::NetName; });
    cells.put(kCount.row, kCount.col, [] { return double(G::NComp); });
    cells.put(kLiving.row, kLiving.col, [] { return double(G::NLiving); });
    const int n = G::NComp;
    for (int k = 1; k <= n; ++k)
        cells.put(compartmentRow(k), kNameColumn, [&] { return G::CompName(k); });
    for (const ValueColumn& c : kValueColumns) {
        const G::DVector& source = G::FieldVector(c.field);
        for (int k = 1; k <= n; ++k) cells.put(compartmentRow(k), c.col, [&] { return source(k); });
    }
}

// The echo of "flows": every flow, zeros included, the source compartment i
// running fastest inside the target compartment j.
void echoFlows(Host& host, sheet::Sheet& s, const std::string& file) {
    SheetCells cells(host.failures(), s, file);
    const int n = G::NComp;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            const network::Cell cell = network::flowCell(i, j);
            cells.put(cell.row, cell.col, [&] { return G::Flow(i, j); });
        }
}

// Where a cell of the information-indices sheet takes its value from.
enum class Source {
    Throughput,    // TST
    Element,       // I(r1, c1)
    Quotient,      // I(r1, c1) / I(r2, c2); not written when the divisor is 0
    CyclingIndex,  // Matrix::CyclingIndex(), computed at the moment of writing
};

struct InfoCell {
    int row;
    int col;
    Source source;
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
};

// The cells of "Information_Indices", in the order they are written. The
// template labels column A beside each B cell.
constexpr InfoCell kInfoCells[] = {
    {3, 2, Source::Throughput},            // total system throughput
    {4, 2, Source::Element, 5, 3},         // total development capacity
    {5, 2, Source::Element, 5, 1},         // total ascendency
    {5, 3, Source::Quotient, 5, 1, 5, 3},  //   as a fraction of the capacity
    {7, 2, Source::Element, 1, 2},         // overhead of the imports
    {7, 3, Source::Quotient, 1, 2, 5, 3},
    {8, 2, Source::Element, 3, 2},         // overhead of the exports
    {8, 3, Source::Quotient, 3, 2, 5, 3},
    {9, 2, Source::Element, 4, 2},         // overhead of the dissipation
    {9, 3, Source::Quotient, 4, 2, 5, 3},
    {10, 2, Source::Element, 2, 2},        // overhead of the internal flows
    {10, 3, Source::Quotient, 2, 2, 5, 3},
    {12, 2, Source::Element, 2, 3},        // internal development capacity
    {13, 2, Source::Element, 2, 1},        // internal ascendency
    {13, 3, Source::Quotient, 2, 1, 2, 3}, //   as a fraction of the internal capacity
    {14, 2, Source::Element, 2, 2},        // internal overhead
    {14, 3, Source::Quotient, 2, 2, 2, 3},
    {18, 2, Source::Element, 6, 1},        // effective connectance, extended network
    {19, 2, Source::Element, 6, 2},        //   all compartments
    {20, 2, Source::Element, 6, 3},        //   living compartments
    {24, 2, Source::CyclingIndex},         // cycling index
};

// Writes one cell of the table. A quotient whose divisor is 0 is left
// unwritten by design (its cell keeps the template's content): that is no
// failure and is not recorded. A cycling index that cannot be computed, or a
// cell that cannot be written, is.
void writeInfoCell(Host& host, SheetCells& cells, const std::string& file, const InfoCell& cell,
                   const DMatrix& info) {
    switch (cell.source) {
    case Source::Throughput:
        cells.put(cell.row, cell.col, [] { return G::TST; });
        return;
    case Source::Element:
        cells.put(cell.row, cell.col, [&] { return info(cell.r1, cell.c1); });
        return;
    case Source::Quotient: {
        double divisor = 0.0;
        if (!cells.attempt([&] { divisor = info(cell.r2, cell.c2); }))
            return;
        if (divisor == 0.0) return;
        cells.put(cell.row, cell.col,
                [&] { return info(cell.r1, cell.c1) / divisor; });
        return;
    }
    case Source::CyclingIndex: {
        double index = 0.0;
        if (!skipOnFailure(host.failures(), "compute the cycling index", file,
                           [&] { index = Matrix::CyclingIndex(); }))
            return;
        cells.put(cell.row, cell.col, [&] { return index; });
        return;
    }
    }
}

// The matching sheets of one workbook are deleted one at a time, the sheets
// listed afresh after each deletion (a deletion may invalidate the handles of
// the others). A deletion that fails ends the search in that workbook, so a
// sheet that cannot go is not tried again and again.
void deleteMatching(Host& host, sheet::Workbook& book, std::string_view name, const std::string& file) {
    FailureLog& log = host.failures();
    for (;;) {
        sheet::Sheet* match = nullptr;
        if (!skipOnFailure(log, "list the sheets", file, [&] {
                for (sheet::Sheet* s : book.sheets())
                    if (sheet::sameSheetName(s->name(), name)) {
                        match = s;
                        return;
                    }
            }))
            return;
        if (!match) return;
        if (!skipOnFailure(log, "delete the sheet " + std::string(name), file,
                           [&] { book.deleteSheet(*match); }))
            return;
    }
}

}  // namespace

void CreateOutputXls(Host& host, const fs::path& path) {
    copyTemplate(host.dataFolder() / files::kOutputTemplate, path);

    // Two passes over the sheets of each workbook, one instance and one save
    // for both: "main" first, then "flows".
    const std::string file = path.string();
    visitSheets(host, path,
                {{network::kMainSheet, "write the sheet main", [&](sheet::Sheet& s) { echoMain(host, s, file); }},
                 {network::kFlowsSheet, "write the sheet flows", [&](sheet::Sheet& s) { echoFlows(host, s, file); }}},
                VisitOptions{.save = true, .waitCursor = true});
}

void DeleteSheet(Host& host, std::string_view name, const fs::path& path) {
    // Alerts go off before anything else, so that no deletion asks a question;
    // each workbook is saved whether a sheet was deleted or not.
    const std::string file = path.string();
    WorkbookVisit visit;
    visit.path = path;
    visit.eachWorkbook = [&](sheet::Workbook& book) { deleteMatching(host, book, name, file); };
    visit.save = true;
    visit.alertsOff = true;
    visit.waitCursor = [&host](bool on) { host.setWaitCursor(on); };
    visitWorkbook(host.office(), host.failures(), visit);
}

void SaveMatrix(Host& host, std::string_view name, const fs::path& path, const DMatrix& m) {
    const std::string file = path.string();
    visitSheets(host, path, name, "write the sheet " + std::string(name), [&](sheet::Sheet& s) {
        SheetCells cells(host.failures(), s, file);
        const int rows = m.ubound1();
        const int cols = m.ubound2();
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j)
                cells.put(i + 1, j + 1, [&] { return m(i, j); });
    });
}

void SaveInfoIndices(Host& host, std::string_view name, const fs::path& path, const DMatrix& info) {
    const std::string file = path.string();
    visitSheets(host, path, name, "write the sheet " + std::string(name), [&](sheet::Sheet& s) {
        SheetCells cells(host.failures(), s, file);
        for (const InfoCell& cell : kInfoCells) writeInfoCell(host, cells, file, cell, info);
    });
}

void SaveCycleCount(Host& host, const fs::path& path) {
    const std::string file = path.string();
    visitSheets(host, path, "CycleCount", "write the sheet CycleCount", [&](sheet::Sheet& s) {
        SheetCells cells(host.failures(), s, file);
        cells.put(2, 2, [] { return double(LoopFindB::LoopCount); });
        const int n = G::NComp;
        for (int i = 1; i <= n; ++i)
            cells.put(i + 4, 2, [&] { return double(LoopFindB::LoopLengths(i)); });
    });
}

}  // namespace SaveToXls
