#include "engine/cycles/CycleCount.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace cycles {

namespace {

// A unit that has run this long while every unit before it has ended is
// split into its pieces, counted side by side, so that one search holding
// most of the cycles does not leave the other cores idle.
constexpr auto kSplitAfter = std::chrono::milliseconds(10);

// The key of a unit's closing piece, after those of every compartment.
constexpr int kClosing = 0xFFFF;

}  // namespace

Counter::Counter(const Plan& plan, int threads, std::int64_t limit, std::int64_t before, std::vector<Unit> units,
                 const std::atomic<bool>* halt)
    : plan_(plan), threads_(threads), limit_(limit),
      // One thread counts each search whole: split, its pieces would lose
      // what the search learns of dead ends from one piece to the next.
      units_(!units.empty() ? std::move(units) : makeUnits(plan, SearchPool::workers(threads) > 1)),
      slots_(units_.size()), done_(units_.size(), 0), doneSum_(before),
      donePrefix_(prefix(0, before)), halt_(halt) {}

std::int64_t Counter::cap(std::size_t u) const {
    if (reached_.load(std::memory_order_relaxed) || halted()) return 0;
    const std::uint64_t done = donePrefix_.load();
    std::int64_t before = static_cast<std::int64_t>(done & ((std::uint64_t{1} << kSumBits) - 1));
    for (std::size_t v = static_cast<std::size_t>(done >> kSumBits); v < u && before < limit_; ++v) before += found(v);
    return limit_ - before;
}

SearchPool::Work Counter::makeWork() {
    return withWords(plan_.n, [this](auto words) -> SearchPool::Work {
        auto searcher = std::make_shared<Searcher<decltype(words)::value>>(plan_.n);
        return [this, searcher](std::size_t u, const Unit& unit, const std::atomic<bool>& stop) {
            // Counted in plain counters; the total is published, and the cap
            // brought up to date, from the search's periodic check, as an
            // atomic operation per found cycle measurably slows the search.
            Slot& slot = slots_[u];
            std::vector<std::uint64_t> lengths(static_cast<std::size_t>(plan_.n) + 1, 0);
            struct OnCycle {
                Counter& counter;
                Slot& slot;
                std::uint64_t* counts;
                std::size_t u;
                bool splittable;
                const std::atomic<bool>& stop;
                std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
                std::int64_t total = 0;
                std::int64_t cap = 0;  // no unit needs more: the limit is reached within it
                bool capped = false;
                bool split = false;
                // The pieces one arc further come one after the other, the
                // closing cycle last: the compartment after the unit's path
                // of the piece being counted (kClosing for the closing one).
                int piece = 0;
                Head head{};
                std::size_t depth = 0;
                bool operator()(const std::uint16_t*, int len) {
                    if (total >= cap) {
                        capped = true;
                        return false;
                    }
                    ++counts[len];
                    ++total;
                    return true;
                }
                void tick() {
                    slot.found.store(static_cast<std::uint64_t>(total), std::memory_order_relaxed);
                    cap = counter.cap(u);
                    if (splittable && counter.doneUpTo() == u &&
                        std::chrono::steady_clock::now() - start > kSplitAfter) {
                        split = true;
                        cap = total;  // the search ends at its next cycle
                    }
                }
            };
            // A unit that can be split also follows its pieces; kept apart,
            // as even the untaken test slows the search of a whole one down.
            struct Following : OnCycle {
                bool operator()(const std::uint16_t* path, int len) {
                    OnCycle& c = *this;
                    if (c.total >= c.cap) {
                        c.capped = true;
                        return false;
                    }
                    const int at = static_cast<std::size_t>(len) > c.depth + 1 ? path[c.depth + 1] : kClosing;
                    if (at != c.piece) {
                        // Every piece before this one is counted whole.
                        c.piece = at;
                        c.head.total = c.total;
                        c.head.lengths.assign(c.counts, c.counts + c.counter.plan_.n + 1);
                    }
                    ++c.counts[len];
                    ++c.total;
                    return true;
                }
            } following{{*this, slot, lengths.data(), u,
                         SearchPool::workers(threads_) > 1 && !cycles::units(plan_, unit).empty(), stop}};
            OnCycle& onCycle = following;
            onCycle.cap = cap(u);
            onCycle.depth = static_cast<std::size_t>(unit.depth);
            if (onCycle.splittable)
                searcher->run(plan_, unit, following, stop);
            else
                searcher->run(plan_, unit, onCycle, stop);
            if (onCycle.splittable && onCycle.piece != 0) {
                // The pieces before the one it was counting when it stopped.
                const std::vector<Unit> pieces = cycles::units(plan_, unit);
                for (const Unit& p : pieces) {
                    const int at = p.closing ? kClosing : p.after[p.depth - 1];
                    if (at >= onCycle.piece) break;
                    ++onCycle.head.pieces;
                }
            }
            if (onCycle.split && !stop.load()) {
                // Every unit before this one has ended: its room is known.
                Tally tally =
                    countPieces(unit, cap(u), [] {}, &slot.found, halt_ ? halt_ : &stop, std::move(onCycle.head));
                slot.lengths = std::move(tally.lengths);
                slot.total = tally.total;
                slot.capped = tally.more;
            } else {
                slot.lengths = std::move(lengths);
                slot.total = onCycle.total;
                slot.capped = onCycle.capped;
                slot.head = std::move(onCycle.head);
            }
            slot.found.store(static_cast<std::uint64_t>(slot.total), std::memory_order_relaxed);
            ended(u);
        };
    });
}

void Counter::ended(std::size_t u) {
    std::lock_guard lock(doneMutex_);
    done_[u] = 1;
    std::size_t next = doneUpTo();
    for (; next < done_.size() && done_[next]; ++next) doneSum_ += slots_[next].total;
    donePrefix_.store(prefix(next, doneSum_));
}

bool Counter::take(std::size_t u, std::int64_t room, const std::function<void(int, std::int64_t)>& add,
                   const std::function<void()>& idle) {
    Slot& slot = slots_[u];
    std::vector<std::uint64_t> lengths = std::move(slot.lengths);
    const bool fits = !slot.capped && slot.total <= room;
    if (!fits) reached_.store(true, std::memory_order_relaxed);
    // The unit went past the limit before the units ahead of it had ended:
    // its cycles up to the limit are counted again.
    if (!fits && slot.total != room)
        lengths = countPieces(units_[u], room, idle, nullptr, halt_, std::move(slot.head)).lengths;
    // Added one length at a time: the log's marker lines only show the
    // count, which is the same either way.
    for (std::size_t len = 1; len < lengths.size(); ++len)
        if (lengths[len] != 0) add(static_cast<int>(len), static_cast<std::int64_t>(lengths[len]));
    return fits;
}

Counter::Tally Counter::countPieces(const Unit& u, std::int64_t room, const std::function<void()>& idle,
                                    std::atomic<std::uint64_t>* found, const std::atomic<bool>* halt, Head head) {
    Tally tally;
    std::vector<std::uint64_t>& lengths = tally.lengths;
    lengths.assign(static_cast<std::size_t>(plan_.n) + 1, 0);
    const std::atomic<bool> never{false};
    if (halt && halt->load()) return tally;  // of no use any more
    std::vector<Unit> pieces = cycles::units(plan_, u);
    if (pieces.empty()) {
        // A path as long as a unit's can be: one search, one cycle after the other.
        withWords(plan_.n, [&](auto words) {
            Searcher<decltype(words)::value> searcher(plan_.n);
            struct OnCycle {
                std::vector<std::uint64_t>& counts;
                std::int64_t room;
                const std::function<void()>& idle;
                std::int64_t taken = 0;
                bool more = false;
                bool operator()(const std::uint16_t*, int len) {
                    if (taken == room) {
                        more = true;
                        return false;
                    }
                    ++counts[static_cast<std::size_t>(len)];
                    ++taken;
                    return true;
                }
                void tick() const { idle(); }
            } onCycle{lengths, room, idle};
            searcher.run(plan_, u, onCycle, halt ? *halt : never);
            tally.total = onCycle.taken;
            tally.more = onCycle.more;
        });
        return tally;
    }
    if (head.pieces != 0 && head.total <= room) {
        tally.total = head.total;
        lengths = std::move(head.lengths);
        pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(head.pieces));
    }
    Counter inner(plan_, threads_, room, tally.total, std::move(pieces), halt);
    SearchPool pool(inner.units(), threads_, [&inner] { return inner.makeWork(); });
    const auto add = [&](int len, std::int64_t c) {
        lengths[static_cast<std::size_t>(len)] += static_cast<std::uint64_t>(c);
        tally.total += c;
    };
    for (std::size_t i = 0; i < inner.units().size(); ++i) {
        const std::function<void()> waiting = [&] {
            // What every piece still running has found: the units after
            // this one stop on it at the limit (see cap()).
            if (found) {
                std::int64_t sum = tally.total;
                for (std::size_t j = i; j < inner.units().size(); ++j) sum += inner.found(j);
                found->store(static_cast<std::uint64_t>(sum), std::memory_order_relaxed);
            }
            idle();
        };
        pool.wait(i, waiting);
        if (!inner.take(i, room - tally.total, add, waiting)) {
            tally.more = true;
            break;
        }
    }
    return tally;
}

}  // namespace cycles
