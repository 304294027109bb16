// Counting the cycles of a plan by length, side by side on worker threads,
// exactly up to a limit: the units of every search (split by their first
// arcs) are counted in parallel and handed over in their order, and the unit
// in which the limit falls gives the lengths of exactly the cycles before the
// limit, as a single pass counting one cycle after the other would have them.
#pragma once

#include "engine/cycles/CycleSearch.h"
#include "engine/cycles/SearchPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace cycles {

class Counter {
public:
    // Counts `units` of `plan` (by default those of every search, split by
    // their first arcs when there are several workers) on `threads` workers
    // (0: one per core), never more
    // than `limit` cycles in all, `before` of them counted before the first
    // unit (the self-loops).
    Counter(const Plan& plan, int threads, std::int64_t limit, std::int64_t before, std::vector<Unit> units = {},
            const std::atomic<bool>* halt = nullptr);

    const std::vector<Unit>& units() const { return units_; }
    // One search state per worker.
    SearchPool::Work makeWork();
    // The cycles unit u has found so far, as last published while it runs.
    std::int64_t found(std::size_t u) const {
        return static_cast<std::int64_t>(slots_[u].found.load(std::memory_order_relaxed));
    }
    // Unit u has ended: add(length, count) for its cycles by length, but for
    // no more than `room` of them, the first in search order. Returns false
    // when the unit holds more than `room` cycles. `idle` is called now and
    // then while the cycles before the limit are counted once more.
    bool take(std::size_t u, std::int64_t room, const std::function<void(int, std::int64_t)>& add,
              const std::function<void()>& idle);

private:
    // The cycles of a unit's first `pieces` pieces (one arc further), by
    // length, which it counted whole before it stopped.
    struct Head {
        std::size_t pieces = 0;
        std::int64_t total = 0;
        std::vector<std::uint64_t> lengths;
    };
    // What a unit shares with the calling thread and the other workers: its
    // running total while it runs (on a cache line of its own, as the units
    // run on different workers) and its counts by length once it has ended.
    struct alignas(64) Slot {
        std::atomic<std::uint64_t> found{0};
        std::vector<std::uint64_t> lengths;
        std::int64_t total = 0;
        bool capped = false;  // stopped at its cap: it holds more cycles than `total`
        Head head;  // of those: counting its first cycles again starts after them
    };
    void ended(std::size_t u);
    // The most cycles unit u (not yet taken) may need: the limit less the
    // cycles known to come before it, those of the ended units ahead and
    // what the units between them and u have found so far. Counting the
    // still running ones as well stops the units far past the limit soon,
    // instead of leaving them to count for nothing on cores the units
    // before the limit need.
    std::int64_t cap(std::size_t u) const;
    bool halted() const { return halt_ && halt_->load(std::memory_order_relaxed); }

    // The first `room` cycles of unit u by length: its pieces one arc
    // further counted side by side, the piece in which `room` falls counted
    // again in the same way; the first head.pieces of them are already
    // counted in `head` (when it fits the room). `found` (when given)
    // follows the count.
    struct Tally {
        std::vector<std::uint64_t> lengths;
        std::int64_t total = 0;
        bool more = false;  // u holds more than `room` cycles
    };
    Tally countPieces(const Unit& u, std::int64_t room, const std::function<void()>& idle,
                      std::atomic<std::uint64_t>* found, const std::atomic<bool>* halt, Head head);

    const Plan& plan_;
    int threads_;
    std::int64_t limit_;
    std::vector<Unit> units_;
    std::vector<Slot> slots_;
    // The units 0..upTo-1 have all ended, holding sum cycles (at least;
    // kept at most limit_, as more leaves no room either way). Both in one
    // word, so that cap() reads them as one.
    static constexpr int kSumBits = 32;
    std::uint64_t prefix(std::size_t upTo, std::int64_t sum) const {
        const std::int64_t kept = std::max<std::int64_t>(0, std::min(sum, limit_));
        return (static_cast<std::uint64_t>(upTo) << kSumBits) | static_cast<std::uint64_t>(kept);
    }
    std::size_t doneUpTo() const { return static_cast<std::size_t>(donePrefix_.load() >> kSumBits); }
    std::mutex doneMutex_;
    std::vector<char> done_;
    std::int64_t doneSum_ = 0;  // under doneMutex_, not clamped
    std::atomic<std::uint64_t> donePrefix_{0};
    // The limit falls in a unit being taken: later units are of no use, and
    // their workers stop at once, leaving the cores to counting that unit.
    std::atomic<bool> reached_{false};
    // The counting a piece count belongs to has been stopped (its pool's flag).
    const std::atomic<bool>* halt_ = nullptr;
};

}  // namespace cycles
