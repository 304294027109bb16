#include "engine/cycles/LoopFindB.h"

#include "engine/core/Checked.h"
#include "engine/cycles/CycleSearch.h"

#include <limits>
#include <memory>

namespace LoopFindB {

namespace {

constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMarkEvery = 100000;  // a blank log line every so many cycles

// What the counting does with the shared search: per start compartment the
// number of cycles of each length, added to LoopCount and LoopLengths in the
// single-threaded order on the calling thread.
class CountMode {
public:
    struct Result {
        std::vector<std::uint64_t> lengths;
    };

    using Work = cycles::SearchPool<Result>::Work;

    CountMode(const cycles::Plan& plan, cycles::SearchLog& log) : plan_(plan), log_(log) {}

    // One search state per worker; a found cycle only raises its length's count.
    Work makeWork() const {
        const cycles::Plan& plan = plan_;
        return cycles::withWords(plan.n, [&plan](auto words) -> Work {
            auto searcher = std::make_shared<cycles::Searcher<decltype(words)::value>>(plan.n);
            return [searcher, &plan](int s, Result& r, const std::atomic<bool>& stop) {
                r.lengths.assign(static_cast<std::size_t>(plan.n) + 1, 0);
                std::uint64_t* counts = r.lengths.data();
                auto onCycle = [counts](const std::uint16_t*, int len) {
                    ++counts[len];
                    return true;
                };
                searcher->run(plan, s, onCycle, stop);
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
    void consume(int s, Result& r) {
        std::int64_t total = 0;
        for (std::uint64_t c : r.lengths) total += static_cast<std::int64_t>(c);
        if (LoopCount + total > kLimit) overflow(s);
        for (std::size_t len = 1; len < r.lengths.size(); ++len)
            if (r.lengths[len] != 0) add(static_cast<int>(len), static_cast<std::int64_t>(r.lengths[len]));
    }
    const zefo::Array1<std::int32_t>& lengths() const { return LoopLengths; }

private:
    // Adds c cycles of one length, logging the blank line at each multiple of
    // 100000 passed, with the count the status line had at that cycle.
    void add(int len, std::int64_t c) {
        const std::int64_t from = LoopCount;
        for (std::int64_t m = (from / kMarkEvery + 1) * kMarkEvery; m <= from + c; m += kMarkEvery) {
            LoopCount = static_cast<std::int32_t>(m);
            log_.log(" ");
        }
        LoopCount = static_cast<std::int32_t>(from + c);
        LoopLengths(len) = static_cast<std::int32_t>(LoopLengths(len) + c);
    }
    // The count of s would pass the 32-bit limit: count the cycles of s in
    // search order up to the limit, as a single pass would, and fail there.
    [[noreturn]] void overflow(int s) {
        const std::int64_t room = kLimit - LoopCount;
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

    const cycles::Plan& plan_;
    cycles::SearchLog& log_;
};

}  // namespace

void InitLoopSearch(zefo::Host& host, const zefo::DMatrix& matrix) {
    const int n = matrix.ubound1();
    cycles::checkSize(n);
    AdjMatr.redim(0, n, 0, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= matrix.ubound2(); ++j) AdjMatr(i, j) = matrix(i, j) > 0 ? 1 : 0;
    LoopLengths.redim(0, n);
    host.showCycleLog();
    StartTime = std::chrono::steady_clock::now();
    LoopCount = 0;
}

void CountCycles(zefo::Host& host) {
    const int n = AdjMatr.ubound1();
    const cycles::Plan plan = cycles::makePlan(AdjMatr, n);
    cycles::SearchLog log(host, LoopCount, StartTime);
    CountMode mode(plan, log);
    cycles::runSearch(host, plan, log, mode, Threads);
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
