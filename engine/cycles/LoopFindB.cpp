#include "engine/cycles/LoopFindB.h"

#include "base/core/Checked.h"
#include "engine/cycles/CycleCount.h"
#include "engine/cycles/SearchDriver.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

namespace LoopFindB {

namespace {

constexpr std::int64_t kMarkEvery = 100000;  // a blank log line every so many cycles

// What the counting does with the shared search: the cycles of each unit by
// length (counted side by side, see CycleCount.h), added to the run's count
// and lengths in the single-threaded order on the calling thread, and
// published to LoopCount and LoopLengths when the count ends. The count stops
// where it would pass the limit, also within one search.
class CountMode {
public:

    CountMode(zefo::Host& host, const cycles::Plan& plan, cycles::SearchLog& log)
        : host_(host), plan_(plan), log_(log), count_(LoopCount), lengths_(LoopLengths),
          counter_(plan, Threads, Limit, count_ + static_cast<std::int64_t>(plan.selfLoops.size())) {}

    const std::vector<cycles::Unit>& units() const { return counter_.units(); }
    cycles::SearchPool::Work makeWork() { return counter_.makeWork(); }

    void selfLoop(int i) {
        if (count_ == Limit) overflow();
        add(1, 1);
        AdjMatr(i, i) = 0;
    }
    std::string doingText(int s) const {
        return "Doing: " + std::to_string(s) + "/" + std::to_string(plan_.n);
    }
    // While unit u runs: the blank lines of every multiple of 100000 its
    // running count has passed, each after the status line of that count,
    // as a single pass logs them when it gets there.
    void progress(std::size_t u) { mark(std::min(count_ + counter_.found(u), std::int64_t{Limit})); }
    // Unit u has ended: its counts, up to the limit.
    void consume(std::size_t u) {
        const bool whole = counter_.take(
            u, Limit - count_, [this](int len, std::int64_t c) { add(len, c); }, [this] { host_.yield(); });
        if (!whole) overflow();
    }
    std::int64_t count() const { return count_; }
    const zefo::Array1<std::int32_t>& lengths() const { return lengths_; }

    // The results so far into the module data, where the sheet writer reads them.
    void publish() {
        LoopCount = static_cast<std::int32_t>(count_);
        LoopLengths = lengths_;
    }

private:
    // Adds c cycles of one length, logging the blank line at each multiple of
    // 100000 passed, with the count the status line had at that cycle.
    // Those already logged while the search ran are not logged again.
    void add(int len, std::int64_t c) {
        mark(count_ + c);
        count_ += c;
        lengths_(len) = static_cast<std::int32_t>(lengths_(len) + c);
    }
    // Logs the blank line of every multiple of 100000 up to `upTo` not yet
    // logged, each after the status line of that multiple.
    void mark(std::int64_t upTo) {
        for (std::int64_t m = (std::max(count_, marked_) / kMarkEvery + 1) * kMarkEvery; m <= upTo;
             m += kMarkEvery) {
            marked_ = m;
            log_.log(m, " ");
        }
    }
    // The next cycle would pass the limit: the count ends here.
    [[noreturn]] void overflow() const {
        throw zefo::ArithmeticError("The cycle count passed " + std::to_string(Limit) +
                                    ", the largest count it can hold; counting stopped there.");
    }

    zefo::Host& host_;
    const cycles::Plan& plan_;
    cycles::SearchLog& log_;
    std::int64_t count_;                  // cycles counted so far
    zefo::Array1<std::int32_t> lengths_;  // of each length so far
    cycles::Counter counter_;
    std::int64_t marked_ = 0;             // the last multiple of 100000 logged
};

}  // namespace

void InitLoopSearch(zefo::Host& host, const zefo::DMatrix& matrix) {
    cycles::setUp(host, matrix, {AdjMatr, LoopLengths, LoopCount, StartTime});
}

void CountCycles(zefo::Host& host) {
    const int n = AdjMatr.ubound1();
    const cycles::Plan plan = cycles::makePlan(AdjMatr, n);
    cycles::SearchLog log(host, StartTime);
    CountMode mode(host, plan, log);
    try {
        cycles::runSearch(host, plan, log, mode, Threads);
    } catch (...) {
        mode.publish();
        throw;
    }
    mode.publish();
    AdjMatr.redim(0, n, 0, n);  // every arc has been removed
}

void Reset() {
    LoopCount = 0;
    LoopLengths.clear();
    AdjMatr.clear();
    StartTime = {};
    Threads = 0;
    Limit = std::numeric_limits<std::int32_t>::max();
}

}  // namespace LoopFindB
