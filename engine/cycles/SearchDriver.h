// One search run as the cycle log shows it: the set-up shared by the count
// and the enumeration, the log with its status lines, and the driver that
// replays the searches of the pool in the order of one single-threaded pass.
#pragma once

#include "base/core/Array.h"
#include "engine/core/Host.h"
#include "engine/cycles/CycleSearch.h"
#include "engine/cycles/SearchPool.h"

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cycles {

// The module data a search run is set up on (the count's or the enumeration's).
struct SearchData {
    zefo::Array2<std::uint8_t>& arcs;      // 0..n x 0..n: arcs still present (1 = arc)
    zefo::Array1<std::int32_t>& lengths;   // 0..n: cycles of each length
    std::int32_t& count;                   // cycles so far
    std::chrono::steady_clock::time_point& start;  // set-up time, for the elapsed time
};

// Sets up a run on the arcs where matrix(i, j) > 0 and shows the cycle log.
// Refuses networks of more than 316 compartments, and then clears the count
// and the lengths, so that nothing of an earlier network is left in them.
void setUp(zefo::Host& host, const zefo::DMatrix& matrix, const SearchData& data);

// The elapsed time as the log shows it: the platform's default text of a
// date-time value, which under one day is the time of day alone in the
// user's time format.
std::string elapsedText(std::chrono::steady_clock::duration elapsed);

// The cycle log of one search run: every call appends a status line (elapsed
// time, TAB, "No Loops:" and the count given) and then the message, each
// after CR LF. The time format is worked out once per run, not per line.
class SearchLog {
public:
    SearchLog(zefo::Host& host, std::chrono::steady_clock::time_point start);
    void log(std::int64_t count, std::string_view message);
    std::string status(std::int64_t count);

private:
    zefo::Host& host_;
    std::chrono::steady_clock::time_point start_;
    std::string format_;       // the time format, without a time-zone part
    bool showsMillis_ = false; // the format shows fractions of a second
    long long second_ = -1;    // the elapsed second of `text_`
    std::string text_;
};

// The length histogram line: "1-c<TAB>2-c<TAB>..." for lengths 1..n.
std::string histogramText(const zefo::Array1<std::int32_t>& lengths, int n);

// What a search run does with the searches, on the calling thread:
// - units(): the pieces its searches are run in, in search order (CycleSearch.h);
// - makeWork(): one search state for a worker thread;
// - selfLoop(i): the self-loop of i, before any search;
// - doingText(s): the "Doing: " message of start compartment s;
// - progress(u): while unit u runs, what it has found so far;
// - consume(u): unit u has ended, the rest of what it found;
// - count(), lengths(): the results so far, for the status lines and the histogram.
template <class M>
concept SearchMode = requires(M& mode, const M& constMode, int s, std::size_t u) {
    { constMode.units() } -> std::convertible_to<const std::vector<Unit>&>;
    { mode.makeWork() } -> std::convertible_to<SearchPool::Work>;
    mode.selfLoop(s);
    { constMode.doingText(s) } -> std::convertible_to<std::string>;
    mode.progress(u);
    mode.consume(u);
    { constMode.count() } -> std::convertible_to<std::int64_t>;
    { constMode.lengths() } -> std::convertible_to<const zefo::Array1<std::int32_t>&>;
};

// Drives one search run on the calling thread in the single-threaded order:
// self-loops, pruning lines, then per start compartment its "Doing: " line,
// a yield, what its units found, its pruning lines and a yield; at the end
// the histogram and the last status line. While it waits for a unit (every
// earlier one is consumed, so it is the earliest unfinished), it calls
// mode.progress(u) about every 10 ms, so that a long search shows in the
// log while it runs.
template <SearchMode Mode>
void runSearch(zefo::Host& host, const Plan& plan, SearchLog& log, Mode& mode, int threads) {
    const std::vector<Unit>& units = mode.units();
    SearchPool pool(units, threads, [&mode] { return mode.makeWork(); });
    std::size_t current = 0;  // the unit waited for
    const std::function<void()> idle = [&host, &mode, &current] {
        mode.progress(current);
        host.yield();
    };
    for (int i : plan.selfLoops) mode.selfLoop(i);
    for (const std::string& line : plan.initialPits) log.log(mode.count(), line);
    for (int s = plan.n; s >= 1; --s) {
        log.log(mode.count(), mode.doingText(s));
        host.yield();
        for (; current < units.size() && units[current].s == s; ++current) {
            pool.wait(current, idle);
            mode.consume(current);
        }
        for (const std::string& line : plan.pitsAfter[static_cast<std::size_t>(s)]) log.log(mode.count(), line);
        host.yield();
    }
    log.log(mode.count(), histogramText(mode.lengths(), plan.n));
    log.log(mode.count(), log.status(mode.count()));
}

}  // namespace cycles
