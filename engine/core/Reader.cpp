#include "engine/core/Reader.h"

#include "base/core/CellValue.h"
#include "base/core/Checked.h"
#include "engine/core/GlobalVar.h"
#include "base/workbook/WorkbookFrame.h"

#include <optional>
#include <string>

namespace QuarloMOD {

namespace {

using namespace zefo;
using namespace zefo::network;
namespace G = GlobalVar;

// The largest compartment count the model is sized for: far above any real
// network (the workbook's own sheet has fewer columns), small enough that the
// arrays always fit in memory.
constexpr int kMaxCompartments = 1000;

// What a cell holds, for a message: a number as the user's locale writes
// it, a text in quotes.
std::string shown(const sheet::Value& v) {
    if (v.isEmpty()) return "nothing";
    if (v.isNumber()) return numberText(v.number);
    return "\"" + v.text + "\"";
}

// The two counts of "main", and why they cannot be used when they cannot.
struct Counts {
    std::int16_t n = 0;
    std::int16_t living = 0;
    std::string refusal;  // empty when the counts are usable
};

// The number a count cell holds, or none when it holds no number.
std::optional<double> countNumber(const sheet::Value& v) {
    try {
        return cellNumber(v);
    } catch (const ArithmeticError&) {
        return std::nullopt;
    }
}

// A4 and A7 read as 16-bit integers. A count of compartments that is not a
// number, negative or beyond what the model can hold, and a living count that
// is not a number or lies outside 0..n, cannot shape a network: the workbook
// is refused as a whole rather than read into the shape of the network
// before it. The bounds allow the halves that round into them.
Counts readCounts(sheet::Sheet& sh) {
    const sheet::Value a4 = sh.read(kCount.row, kCount.col);
    const sheet::Value a7 = sh.read(kLiving.row, kLiving.col);
    auto refused = [](std::string why) { return Counts{0, 0, std::move(why)}; };
    const std::optional<double> n = countNumber(a4);
    if (!n)
        return refused("cell A4 of sheet main, the number of compartments, holds " + shown(a4) +
                       ", which is not a number");
    if (*n < -0.5)
        return refused("cell A4 of sheet main holds " + shown(a4) +
                       ", and the number of compartments cannot be negative");
    if (*n > kMaxCompartments + 0.5)
        return refused("cell A4 of sheet main holds " + shown(a4) + ", and a network has at most " +
                       std::to_string(kMaxCompartments) + " compartments");
    const std::int16_t count = toInt16(*n);
    const std::optional<double> living = countNumber(a7);
    if (!living)
        return refused("cell A7 of sheet main, the number of living compartments, holds " + shown(a7) +
                       ", which is not a number");
    if (*living < -0.5 || *living > count + 0.5)
        return refused("cell A7 of sheet main holds " + shown(a7) + " living compartments, but the network has " +
                       std::to_string(count) + " compartments (A4): the living count must lie between 0 and " +
                       std::to_string(count));
    return Counts{count, toInt16(*living), {}};
}

// Reads "main" into the model, unless its counts are refused: then the model
// is left as it was, the title included, and the refusal is returned.
std::string readMain(Host& host, sheet::Sheet& sh, const std::string& file) {
    FailureLog& log = host.failures();
    auto step = [&](int row, int col) { return "read cell " + sheet::cellName(row, col) + " of sheet main"; };
    std::optional<std::string> title;
    skipOnFailure(log, step(kTitle.row, kTitle.col), file, [&] { title = cellText(sh.read(kTitle.row, kTitle.col)); });
    Counts counts;
    if (!skipOnFailure(log, "read the counts of sheet main", file, [&] { counts = readCounts(sh); }))
        return "the counts in A4 and A7 of sheet main could not be read";
    if (!counts.refusal.empty()) return counts.refusal;

    if (title) NetName = *title;
    G::NComp = counts.n;
    G::NLiving = counts.living;
    skipOnFailure(log, "size the network model", file, [&] { G::InitArrays(G::NComp); });

    // The names are text; the value columns are numbers, in the table's order.
    const int last = compartmentRow(G::NComp);
    for (int r = kFirstRow; r <= last; ++r)
        skipOnFailure(log, [&] { return step(r, kNameColumn); }, file,
                      [&] { G::CompName(r - kRowOffset) = cellText(sh.read(r, kNameColumn)); });
    for (const ValueColumn& c : kValueColumns) {
        DVector& target = G::FieldVector(c.field);
        for (int r = kFirstRow; r <= last; ++r)
            skipOnFailure(log, [&] { return step(r, c.col); }, file,
                          [&] { target(r - kRowOffset) = cellNumber(sh.read(r, c.col)); });
    }
    return {};
}

void readFlows(Host& host, sheet::Sheet& sh, const std::string& file) {
    const int n = G::NComp;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            const Cell cell = flowCell(i, j);
            skipOnFailure(host.failures(), [&] { return "read cell " + sheet::cellName(cell.row, cell.col) + " of sheet flows"; },
                          file, [&] { G::Flow(i, j) = cellNumber(sh.read(cell.row, cell.col)); });
        }
}

}  // namespace

ReadResult ReadNetworkXls(Host& host, const std::filesystem::path& path) {
    FailureLog& log = host.failures();
    std::string refusal;
    const std::string file = path.string();
    bool sawMain = false, sawFlows = false;
    WorkbookVisit visit;
    visit.path = path;
    // Two passes: the counts of "main" bound the read of "flows", and a
    // refused "main" leaves the flows unread.
    visit.passes = {{kMainSheet, "read the sheet main", [&](sheet::Sheet& s) {
                         sawMain = true;
                         refusal = readMain(host, s, file);
                     }},
                    {kFlowsSheet, "read the sheet flows", [&](sheet::Sheet& s) {
                         sawFlows = true;
                         if (refusal.empty()) readFlows(host, s, file);
                     }}};
    visit.waitCursor = [&host](bool on) { host.setWaitCursor(on); };
    visit.showWait = true;
    // The flow matrix shows while the instance still runs, whatever was read;
    // a refused workbook changed nothing, so there is no new one to show.
    visit.beforeQuit = [&](const VisitOutcome& outcome) {
        if (outcome.opened && !sawMain) log.add("read the network", file, "the workbook has no sheet \"main\"");
        if (outcome.opened && sawMain && refusal.empty() && !sawFlows)
            log.add("read the flows", file, "the workbook has no sheet \"flows\"; the flows are all 0");
        if (!refusal.empty())
            log.add("read the network", file,
                    refusal + "; the workbook was not loaded, and " +
                        (G::Flow.allocated() ? "the network in memory is still the one read before"
                                             : "no network is loaded"));
        else
            skipOnFailure(log, "show the flow matrix", file, [&] {
                host.showMatrix(G::Flow, G::CompName, "Transfer",
                                "Transfer Matrix: flows from row-Compartment to column-Compartment", true);
            });
    };
    visitWorkbook(host.office(), log, visit);
    if (!refusal.empty()) return ReadResult::Refused;
    return sawMain ? ReadResult::Loaded : ReadResult::Unchanged;
}

}  // namespace QuarloMOD
