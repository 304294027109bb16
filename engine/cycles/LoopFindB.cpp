#include "engine/cycles/LoopFindB.h"

#include "base/core/Checked.h"
#include "engine/cycles/SearchDriver.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

namespace LoopFindB {

namespace {

constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMarkEvery = 100000;  // a blank log line every so many cycles

// What the counting does with the shared search: per start compartment the
// number of cycles of each length, added to the run's count and lengths in
// the single-threaded order on the calling thread, and published to
// LoopCount and LoopLengths when the count ends. While a search runs, its
// running total is published for the live blank lines of the log; it is
// published from the search's periodic check rather than per cycle, as an
// atomic operation per found cycle measurably slows the search.
class CountMode {
public:
    using Work = cycles::SearchPool::Work;

    CountMode(const cycles::Plan& plan, cycles::SearchLog& log)
        : plan_(plan), log_(log), count_(LoopCount), lengths_(LoopLengths),
          progress_(static_cast<std::size_t>(plan.n) + 1) {}

    // One search state per worker; a found cycle raises its length's count.
    Work makeWork() {
        const cycles::Plan& plan = plan_;
        return cycles::withWords(plan.n, [this, &plan](auto words) -> Work {
            auto searcher = std::make_shared<cycles::Searcher<decltype(words)::value>>(plan.n);
            return [this, searcher, &plan](int s, const std::atomic<bool>& stop) {
                // Counted in plain counters; their total is published from the
                // search's periodic check, the counts handed over at the end.
                std::vector<std::uint64_t> lengths(static_cast<std::size_t>(plan.n) + 1, 0);
                Progress& progress = progress_[idx(s)];
                struct OnCycle {
                    std::uint64_t* counts;
                    std::atomic<std::uint64_t>* found;
                    std::size_t size;
                    bool operator()(const std::uint16_t*, int len) const {
                        ++counts[len];
                        return true;
                    }
                    void tick() const {
                        std::uint64_t total = 0;
                        for (std::size_t len = 0; len < size; ++len) total += counts[len];
                        found->store(total, std::memory_order_relaxed);
                    }
                } onCycle{lengths.data(), &progress.found, lengths.size()};
                searcher->run(plan, s, onCycle, stop);
                progress.lengths = std::move(lengths);
            };
        });
    }

    void selfLoop(int i) {
        add(1, 1);
        AdjMatr(i, i) = 0;
    }
    std::string doingText(int s) const {
        return "Doing: " + std::to_string(s) + "/" + std::to_string(plan_.n);
    }
    // While the search of s runs: the blank lines of every multiple of
    // 100000 its running count has passed, each after the status line of
    // that count, as a single pass logs them when it gets there.
    void progress(int s) { mark(std::min(count_ + found(s), kLimit)); }
    // The search of s has ended: its counts, then they are freed.
    void consume(int s) {
        std::vector<std::uint64_t> counts = std::move(progress_[idx(s)].lengths);
        std::int64_t total = 0;
        for (std::uint64_t c : counts) total += static_cast<std::int64_t>(c);
        if (count_ + total > kLimit) overflow(s);
        for (std::size_t len = 1; len < counts.size(); ++len)
            if (counts[len] != 0) add(static_cast<int>(len), static_cast<std::int64_t>(counts[len]));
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
    // The count of s would pass the 32-bit limit: count the cycles of s in
    // search order up to the limit, as a single pass would, and fail there.
    [[noreturn]] void overflow(int s) {
        const std::int64_t room = kLimit - count_;
        std::vector<std::uint64_t> lengths(static_cast<std::size_t>(plan_.n) + 1, 0);
        std::int64_t taken = 0;
        const std::atomic<bool> never{false};
        cycles::withWords(plan_.n, [&](auto words) {
            cycles::Searcher<decltype(words)::value> searcher(plan_.n);
            auto onCycle = [&](const std::uint16_t*, int len) {
                if (taken == room) return false;
                ++lengths[static_cast<std::size_t>(len)];
                ++taken;
                return true;
            };
            searcher.run(plan_, s, onCycle, never);
        });
        // The cycles are added in search order within one length at a time;
        // the marker lines only show the count, which is the same either way.
        for (std::size_t len = 1; len < lengths.size(); ++len)
            if (lengths[len] != 0) add(static_cast<int>(len), static_cast<std::int64_t>(lengths[len]));
        throw zefo::ArithmeticError(
            "The cycle count passed 2147483647, the largest count it can hold; counting stopped there.");
    }

    // What a search shares with the calling thread: its running total while
    // it runs (on a cache line of its own, as neighbouring searches run on
    // other workers) and its counts by length once it has ended.
    struct alignas(64) Progress {
        std::atomic<std::uint64_t> found{0};
        std::vector<std::uint64_t> lengths;
    };
    static std::size_t idx(int i) { return static_cast<std::size_t>(i); }

    // The cycles the search of s has found so far, as last published.
    std::int64_t found(int s) const {
        return static_cast<std::int64_t>(progress_[idx(s)].found.load(std::memory_order_relaxed));
    }

    const cycles::Plan& plan_;
    cycles::SearchLog& log_;
    std::int64_t count_;                  // cycles counted so far
    zefo::Array1<std::int32_t> lengths_;  // of each length so far
    std::vector<Progress> progress_;      // progress_[s]: of the search of s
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
    CountMode mode(plan, log);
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
}

}  // namespace LoopFindB
