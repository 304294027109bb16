// NexusFind.RemoveCycles: the complete cycle analysis by nexus and weak arc.
#include "engine/core/GlobalVar.h"
#include "engine/cycles/CycleSearch.h"
#include "engine/cycles/NexusFind.h"
#include "engine/core/Visit.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace NexusFind {

namespace {

using zefo::FailureLog;
using zefo::FileSteps;
using zefo::skipOnFailure;

// One entry of the arc list: a nonzero input element. A dropped entry has
// from and to 0 and keeps its arc number.
struct ListedArc {
    int from = 0;
    int to = 0;
    std::int32_t number = 0;
};

// Writes rows of cells of one sheet (or of none, when the spreadsheet
// application did not start). Every row that cannot be written counts to one
// entry of the failure log, which names the first such row and its reason
// and counts them all.
class SheetRows {
public:
    SheetRows(FailureLog& log, std::string step, std::string file, sheet::Sheet* sheet)
        : log_(log), step_(std::move(step)), file_(std::move(file)), sheet_(sheet),
          key_(FailureLog::key(step_, file_)) {}

    // Writes one row's cells (texts as texts, numbers as numbers). A row past
    // the sheet's last row fails in every cell; later rows lie further down
    // and are not tried again.
    template <class... Cells>
    void row(int r, int firstCol, const Cells&... cells) {
        if (!sheet_) return lose(r, "the spreadsheet application did not start");
        if (pastEnd_) return lose(r, pastEndReason_);
        int col = firstCol;
        int failed = 0;
        std::string why;
        auto put = [&](const auto& value) {
            try {
                sheet_->write(r, col, value);
            } catch (const std::exception& e) {
                ++failed;
                why = e.what();
            }
            ++col;
        };
        (put(cells), ...);
        if (failed == 0) return;
        if (failed == static_cast<int>(sizeof...(Cells)) && sizeof...(Cells) > 1) {
            pastEnd_ = true;
            pastEndReason_ = why;
        }
        lose(r, why);
    }

private:
    void lose(int r, std::string_view why) {
        log_.add(key_, step_, file_, [&] { return "a row could not be written, the first is row " + std::to_string(r) + ": " + std::string(why); });
    }

    FailureLog& log_;
    std::string step_;
    std::string file_;
    sheet::Sheet* sheet_;
    FailureLog::Key key_;
    bool pastEnd_ = false;
    std::string pastEndReason_;
};

constexpr std::string_view kShareStep = "compute the shares of the cycles of a nexus";

// The working data of one removal: its set-up, its passes and its residual sheet.
class Removal {
public:
    Removal(zefo::Host& host, const zefo::DMatrix& input, std::filesystem::path path)
        : host_(host), input_(input), path_(std::move(path)), file_(path_.string()),
          n_(input.ubound1()), resid_(input), index_(StoredCycles, n_),
          removed_(StoredCycles.size(), 0) {
        // The residual starts as the input; every nonzero element, diagonal
        // and negative ones included, is listed in row-major order.
        for (int i = 1; i <= n_; ++i)
            for (int j = 1; j <= n_; ++j)
                if (input(i, j) != 0) arcs_.push_back({i, j, cycles::arcNumber(n_, i, j)});
        for (std::size_t k = 0; k < StoredCycles.size(); ++k)
            if (StoredCycles.cycle(k).size() > 1) ++openLong_;
        names_.assign(static_cast<std::size_t>(n_) + 1, std::string());
        const auto& names = GlobalVar::CompName;
        if (names.allocated())
            for (int i = std::max(1, names.lbound()); i <= std::min(n_, names.ubound()); ++i)
                names_[static_cast<std::size_t>(i)] = names(i);
    }

    void setInstance(sheet::Instance* instance) { instance_ = instance; }

    // The removal passes, writing one row per removed cycle to
    // `sheet` (none when the spreadsheet application did not start).
    void passes(sheet::Sheet* sheet, std::string_view sheetName) {
        passesRan_ = true;
        FailureLog& log = host_.failures();
        SheetRows rows(log, "write the cycle rows of the sheet " + std::string(sheetName), file_, sheet);
        FileSteps dbFailure(log, CycConn.file().string());
        FileSteps shareFailure(log, file_);
        skipOnFailure(log, "mark the removed cycles in the cycle database", CycConn.file().string(),
                      [&] { CycConn.begin(); });
        try {
            for (std::size_t pass = 0; pass < arcs_.size(); ++pass) {
                onePass(rows, dbFailure, shareFailure);
                if (openLong_ == 0) break;  // the stop test: no cycle longer than one arc is left
            }
        } catch (...) {
            try {
                CycConn.commit();
            } catch (...) {
            }
            throw;
        }
        skipOnFailure(log, "mark the removed cycles in the cycle database", CycConn.file().string(),
                      [&] { CycConn.commit(); });
    }

    // The residual sheet: the residual flows and the aggregated cycles; the
    // diagonal is written as it is.
    void residualSheet(sheet::Sheet* sheet, std::string_view sheetName) {
        SheetRows rows(host_.failures(), "write the sheet " + std::string(sheetName), file_, sheet);
        const int n = n_;
        rows.row(2, 1, std::string_view("Residual Flows"));
        for (int i = 1; i <= n; ++i) rows.row(3, i + 1, std::string_view(name(i)));
        for (int i = 1; i <= n; ++i) {
            rows.row(i + 3, 1, std::string_view(name(i)));
            for (int j = 1; j <= n; ++j) rows.row(i + 3, j + 1, resid_(i, j));
        }
        rows.row(n + 5, 1, std::string_view("Aggregated Cycles"));
        for (int i = 1; i <= n; ++i) rows.row(n + 6, i + 1, std::string_view(name(i)));
        for (int i = 1; i <= n; ++i) {
            rows.row(n + 6 + i, 1, std::string_view(name(i)));
            for (int j = 1; j <= n; ++j) rows.row(n + 6 + i, j + 1, input_(i, j) - resid_(i, j));
        }
    }

    // Whether the passes ran: only inside the visit of the cycle sheet.
    bool passesRan() const { return passesRan_; }
    // The residual after the passes, its positive diagonal not yet cleared.
    zefo::DMatrix& residual() { return resid_; }

private:
    const std::string& name(int i) const { return names_[static_cast<std::size_t>(i)]; }

    // One pass: the weak arc, its nexus, and the weak arc dropped from the list.
    void onePass(SheetRows& rows, FileSteps& dbFailure, FileSteps& shareFailure) {
        // The weak arc: the first listed arc is the candidate, and an arc
        // replaces it only when its residual is strictly smaller. With the
        // smallest residual of all listed arcs, no subtraction of its nexus
        // can take another residual below zero.
        const ListedArc* weak = nullptr;
        double weakResid = 0.0;
        for (const ListedArc& a : arcs_) {
            if (a.from == 0) continue;
            const double r = resid_(a.from, a.to);
            if (!weak || r < weakResid) {
                weak = &a;
                weakResid = r;
            }
        }
        const std::int32_t weakNumber = weak ? weak->number : 0;
        const int weakFrom = weak ? weak->from : 0;
        const int weakTo = weak ? weak->to : 0;

        // The nexus: the cycles through the weak arc not yet removed.
        nexus_.clear();
        for (std::uint32_t k : index_.cyclesThrough(weakNumber))
            if (!removed_[k]) nexus_.push_back(k);

        if (!nexus_.empty()) readNexus(weakNumber, weakFrom, weakTo, weakResid, rows, dbFailure, shareFailure);

        // Drop the weak arc from the list, yielding after every entry.
        for (ListedArc& a : arcs_) {
            if (a.number == weakNumber) a.from = a.to = 0;
            host_.yield();
        }
    }

    // The nexus: every cycle of it gets its probability from the
    // residuals and inflows at the start of the pass, is marked removed and
    // written; only then are the shares subtracted.
    void readNexus(std::int32_t weakNumber, int weakFrom, int weakTo, double weakResid,
                   SheetRows& rows, FileSteps& dbFailure, FileSteps& shareFailure) {
        // Residual inflow of every compartment, summed over s = 1..n in order.
        inflow_.assign(static_cast<std::size_t>(n_) + 1, 0.0);
        for (int t = 1; t <= n_; ++t) {
            double sum = 0.0;
            for (int s = 1; s <= n_; ++s) sum += resid_(s, t);
            inflow_[static_cast<std::size_t>(t)] = sum;
        }
        const std::string weakText = name(weakFrom) + "-> " + name(weakTo) + "-> ";
        const double value = input_(weakFrom, weakTo);  // the input flow, not a residual
        shares_.assign(nexus_.size(), 0.0);
        double sum = 0.0;
        for (std::size_t k = 0; k < nexus_.size(); ++k) {
            const std::uint32_t id = nexus_[k];
            const auto cycle = StoredCycles.cycle(id);
            if (!shown_) {
                shown_ = true;
                if (instance_)
                    skipOnFailure(host_.failures(), "show the spreadsheet application", file_,
                                  [&] { instance_->show(); });
            }
            ++sheetRow_;
            double probability = 1.0;
            pathText_.clear();
            for (std::size_t m = 0; m < cycle.size(); ++m) {
                const int from = cycle[m];
                const int to = cycle[(m + 1) % cycle.size()];
                const double in = inflow_[static_cast<std::size_t>(to)];
                // A zero inflow leaves the factor out, as a failed division is
                // skipped. With a weak arc at zero every share is zero anyway
                // (the plain minimum makes that the usual case), so only a
                // nonzero weak arc makes it a failure worth reporting.
                if (in != 0.0)
                    probability = probability * resid_(from, to) / in;
                else if (weakResid != 0.0)
                    shareFailure.add(kShareStep, "division by a residual inflow of zero left out of a cycle's probability");
                pathText_ += name(from);
                pathText_ += "-> ";
            }
            shares_[k] = probability;
            sum += probability;
            removed_[id] = 1;
            if (cycle.size() > 1) --openLong_;
            try {
                CycConn.markRemoved(std::int64_t{id} + 1, weakNumber, value);
            } catch (const std::exception& e) {
                dbFailure.add("mark the removed cycles in the cycle database", e.what());
            }
            rows.row(sheetRow_, 1, std::string_view(pathText_), std::string_view(weakText), value,
                     static_cast<double>(cycle.size()));
        }
        // The shares add up to the weak arc's residual; a zero sum is
        // left out of the division, as the failed division is skipped.
        for (double& share : shares_) {
            if (sum != 0.0)
                share = weakResid * (share / sum);
            else {
                share = weakResid * share;
                if (weakResid != 0.0) shareFailure.add(kShareStep, "division by a sum of probabilities of zero left out");
            }
        }
        // Subtract each cycle's share from every arc of the cycle.
        for (std::size_t k = 0; k < nexus_.size(); ++k) {
            const auto cycle = StoredCycles.cycle(nexus_[k]);
            for (std::size_t m = 0; m < cycle.size(); ++m)
                resid_(cycle[m], cycle[(m + 1) % cycle.size()]) -= shares_[k];
        }
    }

    zefo::Host& host_;
    const zefo::DMatrix& input_;
    std::filesystem::path path_;
    std::string file_;
    int n_;
    zefo::DMatrix resid_;             // the residual flows, published to Resid at the end
    cycles::ArcIndex index_;
    std::vector<char> removed_;       // in step with cycrem's removed = 'T'
    std::size_t openLong_ = 0;        // cycles longer than one arc still 'F'
    std::vector<ListedArc> arcs_;
    std::vector<std::string> names_;
    std::vector<std::uint32_t> nexus_;
    std::vector<double> inflow_;
    std::vector<double> shares_;
    std::string pathText_;
    int sheetRow_ = 1;  // the first cycle row is row 2; rows continue across passes
    bool shown_ = false;
    bool passesRan_ = false;
    sheet::Instance* instance_ = nullptr;
};

// Opens the cycle database afresh and empties cycrem, in the data
// folder or, when that cannot take it, in the user's application data folder.
// While another program holds the database the progress text says so and the
// run waits, yielding. A damaged file that had to be rebuilt is recorded.
void openDatabase(zefo::Host& host) {
    CycConn.close();
    std::string firstFailure;
    bool waited = false;
    std::string before;  // the step's own text, put back after a wait
    const auto progressText = [&host](std::string_view text) {
        skipOnFailure(host.failures(), "set the progress text", "", [&] { host.setProgressText(text); });
    };
    const auto waiting = [&] {
        if (!waited) {
            before = host.progressText();
            progressText("... Waiting for the cycle database: another Zefo program is using it");
        }
        waited = true;
        host.yield();
    };
    for (bool fallback : {false, true}) {
        try {
            CycConn.open(DatabaseFile(host, fallback), waiting);
            if (waited) progressText(before);
            if (!CycConn.rebuilt().empty())
                host.failures().add("open the cycle database", CycConn.file().string(), CycConn.rebuilt());
            CycConn.clear();
            return;
        } catch (const std::exception& e) {
            CycConn.close();
            if (firstFailure.empty()) firstFailure = e.what();
        }
    }
    host.failures().add("open the cycle database", DatabaseFile(host, false).string(),
                        firstFailure + "; the user's data folder could not take it either");
}

}  // namespace

void RemoveCycles(zefo::Host& host, const zefo::DMatrix& input, zefo::DMatrix& output,
                  const std::filesystem::path& path, std::string_view cycleSheet,
                  std::string_view residualSheet) {
    cycles::checkSize(input.ubound1());
    FailureLog& log = host.failures();

    // The database stays this program's from the enumeration to the end of
    // the removal, however the call ends.
    struct CloseAtEnd {
        ~CloseAtEnd() { CycConn.close(); }
    } closeAtEnd;
    openDatabase(host);
    skipOnFailure(log, "set up the cycle enumeration", "", [&] { InitCycleSearch(host, input); });
    // Cycles that could not all be stored are no basis for a removal: the
    // removal and its sheets are skipped rather than run on part of them.
    try {
        EnumerateCycles(host);
    } catch (const std::exception& e) {
        throw cycles::DatabaseError(std::string("the cycles could not all be stored, so the cycle removal and its "
                                                "sheets were skipped: ") + e.what());
    }

    // Without a stored cycle the input is the result; no workbook, no window.
    if (StoredCount == 0) {
        output = input;
        return;
    }

    Removal removal(host, input, path);

    // The workbook, visited for the cycle sheet and then the residual sheet.
    const bool started = zefo::visitSheets(
        host, path,
        {{cycleSheet, "remove the cycles", [&](sheet::Sheet& s) { removal.passes(&s, s.name()); }},
         {residualSheet, "write the residual flows", [&](sheet::Sheet& s) { removal.residualSheet(&s, s.name()); }}},
        {}, [&](sheet::Instance& instance) { removal.setInstance(&instance); });
    if (!started) {
        // Without an instance the passes and the residual sheet run once
        // each, every spreadsheet step failing.
        removal.passes(nullptr, cycleSheet);
        removal.residualSheet(nullptr, residualSheet);
    }
    // Without the cycle sheet no pass ran: the residual is the input, cycles
    // and all, which is no result to pass over in silence.
    if (!removal.passesRan())
        log.add("remove the cycles", path.string(),
                "the workbook was not opened or has no sheet " + std::string(cycleSheet) +
                    ", so no cycle was removed and the residual flows equal the input");

    // The viewer shows the residual before its positive diagonal is cleared;
    // the cleared residual is the result and the module's Resid.
    zefo::DMatrix& resid = removal.residual();
    skipOnFailure(log, "show the residual flows", "",
                  [&] { host.showMatrix(resid, GlobalVar::CompName, "Removed", "Removed"); });
    const int n = input.ubound1();
    for (int i = 1; i <= n; ++i)
        if (resid(i, i) > 0) resid(i, i) = 0;
    output = resid;
    NDim = static_cast<std::int16_t>(n);
    Resid = std::move(resid);
    CycConn.close();
}

}  // namespace NexusFind
