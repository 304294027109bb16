#include "engine/core/Reader.h"

#include "base/core/CellValue.h"
#include "base/core/Checked.h"
#include "engine/core/GlobalVar.h"
#include "base/workbook/WorkbookFrame.h"

#include <string>

namespace QuarloMOD {

namespace {

using namespace zefo;
namespace G = GlobalVar;

// The largest compartment count the model is sized for: far above any real
// network (the workbook's own sheet has fewer columns), small enough that the
// arrays always fit in memory.
constexpr int kMaxCompartments = 1000;

std::string cellName(int row, int col) {
    std::string letters;
    for (int c = col; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

// A count cell read as a 16-bit integer. A negative count or one beyond what
// the model can hold is refused like an unreadable one: the count of the
// previous network stays.
std::int16_t readCount(const sheet::Value& v) {
    const std::int16_t n = toInt16(cellNumber(v));
    if (n < 0) throw ArithmeticError("a count of compartments cannot be negative");
    if (n > kMaxCompartments)
        throw ArithmeticError("more than " + std::to_string(kMaxCompartments) + " compartments");
    return n;
}

void readMain(Host& host, sheet::Sheet& sh, const std::string& file) {
    FailureLog& log = host.failures();
    auto step = [&](int row, int col) { return "read cell " + cellName(row, col) + " of sheet main"; };
    skipOnFailure(log, step(2, 1), file, [&] { NetName = cellText(sh.read(2, 1)); });
    skipOnFailure(log, step(4, 1), file, [&] { G::NComp = readCount(sh.read(4, 1)); });
    skipOnFailure(log, step(7, 1), file, [&] { G::NLiving = toInt16(cellNumber(sh.read(7, 1))); });
    skipOnFailure(log, "size the network model", file, [&] { G::InitArrays(G::NComp); });

    // Column B is text; the others are numbers, in the order C, D, E, F, H, I.
    struct Column {
        int col;
        G::DVector* target;
    };
    const Column numeric[] = {{3, &G::Biomass}, {4, &G::Import},   {5, &G::Export},
                              {6, &G::Respir},  {8, &G::UnbalOut}, {9, &G::UnbalIn}};
    const int last = G::NComp + 9;
    for (int r = 10; r <= last; ++r)
        skipOnFailure(log, step(r, 2), file, [&] { G::CompName(r - 9) = cellText(sh.read(r, 2)); });
    for (const Column& c : numeric)
        for (int r = 10; r <= last; ++r)
            skipOnFailure(log, step(r, c.col), file,
                          [&] { (*c.target)(r - 9) = cellNumber(sh.read(r, c.col)); });
}

void readFlows(Host& host, sheet::Sheet& sh, const std::string& file) {
    const int n = G::NComp;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            skipOnFailure(host.failures(), "read cell " + cellName(i + 1, j + 1) + " of sheet flows",
                          file, [&] { G::Flow(i, j) = cellNumber(sh.read(i + 1, j + 1)); });
}

}  // namespace

void ReadNetworkXls(Host& host, const std::filesystem::path& path) {
    FailureLog& log = host.failures();
    const std::string file = path.string();
    bool sawMain = false, sawFlows = false;
    WorkbookVisit visit;
    visit.path = path;
    // Two passes: the counts of "main" bound the read of "flows".
    visit.passes = {{"main", "read the sheet main", [&](sheet::Sheet& s) {
                         sawMain = true;
                         readMain(host, s, file);
                     }},
                    {"flows", "read the sheet flows", [&](sheet::Sheet& s) {
                         sawFlows = true;
                         readFlows(host, s, file);
                     }}};
    visit.waitCursor = [&host](bool on) { host.setWaitCursor(on); };
    visit.showWait = true;
    // The flow matrix shows while the instance still runs, whatever was read.
    visit.beforeQuit = [&](const VisitOutcome& outcome) {
        if (outcome.opened && !sawMain) log.add("read the network", file, "the workbook has no sheet \"main\"");
        if (outcome.opened && sawMain && !sawFlows)
            log.add("read the flows", file, "the workbook has no sheet \"flows\"; the flows are all 0");
        skipOnFailure(log, "show the flow matrix", file, [&] {
            host.showMatrix(G::Flow, G::CompName, "Transfer",
                            "Transfer Matrix: flows from row-Compartment to column-Compartment", true);
        });
    };
    visitWorkbook(host.office(), log, visit);
}

}  // namespace QuarloMOD
