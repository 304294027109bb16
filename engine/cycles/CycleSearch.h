// The one simple-cycle search behind the cycle counting (LoopFindB) and the
// cycle enumeration (NexusFind). Both run the same steps: self-loops first,
// pruning of compartments that cannot lie on a cycle, then a depth-first
// search from each start compartment n, n-1, ..., 1 over the compartments
// still present, removing the start and pruning again after each search.
//
// The removal and pruning sequence depends on the arcs alone, never on what
// a search finds, so it is worked out first (Plan). The searches from the
// different start compartments are then independent; SearchPool.h runs them
// on worker threads and SearchDriver.h replays their log, counts and yields
// in the order of one single-threaded pass.
#pragma once

#include "base/core/Array.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace cycles {

// Arc numbers n*(i-1)+j are written as five-digit tokens, so n*n must stay
// below 100000: 316 compartments at most.
constexpr int kMaxCompartments = 316;
constexpr int kWords = 5;  // 64-bit words of a compartment set: bits 0..319

// Throws a clear error when n compartments are more than the analyses handle.
void checkSize(int n);

// A set of compartments as bits over W 64-bit words (bit 0 unused). The
// search works on as few words as the network needs; the plan keeps all five.
template <int W>
struct Bits {
    std::uint64_t w[W] = {};
    void set(int i) { w[i >> 6] |= std::uint64_t{1} << (i & 63); }
    void reset(int i) { w[i >> 6] &= ~(std::uint64_t{1} << (i & 63)); }
    bool test(int i) const { return (w[i >> 6] >> (i & 63)) & 1U; }
    bool intersects(const Bits& o) const {
        std::uint64_t m = 0;
        for (int k = 0; k < W; ++k) m |= w[k] & o.w[k];
        return m != 0;
    }
};
using NodeSet = Bits<kWords>;  // compartments 1..316

// The arcs of one search run and its deterministic removal sequence.
struct Plan {
    int n = 0;
    std::vector<NodeSet> out;                      // out[i]: j with an arc i -> j, i != j
    std::vector<int> selfLoops;                    // compartments with an arc to themselves
    std::vector<std::string> initialPits;          // pruning lines before the first search
    std::vector<NodeSet> alive;                    // alive[s]: present when the search from s starts
    std::vector<std::vector<std::string>> pitsAfter;  // pruning lines after s is removed

    // Whether the search from s can find anything (s present with an arc).
    bool searched(int s) const;
    // The start compartments that need a search, in search order (n down to 1).
    std::vector<int> searchOrder() const;
};

// Builds the plan from an arc matrix (0..n by 0..n, used 1..n).
Plan makePlan(const zefo::Array2<std::uint8_t>& adj, int n);

// A piece of the searches: the cycles from s that begin with the path
// s -> after[0] -> ... -> after[depth-1], or only the one cycle that closes
// right after that path. In the order of units() the pieces of a unit give
// its cycles in the order of its whole search (the closing arc to s comes
// last among the arcs of a compartment); they are independent, so they can
// run side by side.
struct Unit {
    static constexpr int kMaxDepth = 24;
    int s = 0;
    int depth = 0;
    bool closing = false;  // only the cycle s -> after... -> s
    std::uint16_t after[kMaxDepth] = {};
};

// The pieces of unit u one arc further (none for a closing unit or a full
// path): one per next compartment, then the closing cycle of u's path.
std::vector<Unit> units(const Plan& plan, const Unit& u);

// The pieces of every search, in search order: one per start compartment
// or, split, one per path of two arcs leaving it and one per cycle of two.
std::vector<Unit> makeUnits(const Plan& plan, bool split);

// Johnson-style depth-first search from one start compartment over W words
// of compartment bits. It visits successors in increasing order exactly as a
// plain search of all simple paths does, so cycles come out in the same
// order; blocking only skips branches that cannot get back to the start.
// All its working memory is allocated once, for n compartments.
template <int W>
class Searcher {
public:
    explicit Searcher(int n)
        : row_(n + 1), B_(n + 1), closes_(n + 1), frames_(n + 1), path_(n + 1), unblock_(n + 1) {}

    // Calls onCycle(path, length) for every simple cycle of the unit among
    // the compartments present at s's turn, the path beginning at s, and,
    // where onCycle has one, onCycle.tick() every 16384 steps (to publish
    // progress off the hot path). Returns false when onCycle asked to stop or
    // `stop` was raised.
    template <class OnCycle>
    bool run(const Plan& plan, Unit unit, OnCycle& onCycle, const std::atomic<bool>& stop) {
        const int s = unit.s;
        const NodeSet& alive = plan.alive[static_cast<std::size_t>(s)];
        // Arcs among the present compartments, without those into s: s is
        // the highest compartment present, so its closing arc comes last in
        // the increasing successor order and is tested after all others.
        for (int v = 1; v <= s; ++v) {
            Set& r = row_[idx(v)];
            const bool present = alive.test(v) && v != s;
            const NodeSet& o = plan.out[idx(v)];
            for (int k = 0; k < W; ++k) r.w[k] = (present || v == s) ? o.w[k] & alive.w[k] : 0;
            r.w[s >> 6] &= ~(std::uint64_t{1} << (s & 63));
            closes_[idx(v)] = present && o.test(s);
            B_[idx(v)] = Set{};
        }
        // The unit's path: each compartment on it keeps only the next one as
        // successor, and its cycles are units of their own, except the last
        // one's (its successors matter only to its own frame, as it is on
        // the path for the whole unit).
        for (int i = 0, from = s; i < unit.depth; from = unit.after[i++]) {
            only(from, unit.after[i]);
            if (i > 0) closes_[idx(from)] = false;
        }
        if (unit.closing && unit.depth > 0) row_[idx(unit.after[unit.depth - 1])] = Set{};
        blocked_ = Set{};
        int depth = 0;
        push(s, depth);
        std::uint32_t steps = 0;
        for (;;) {
            Frame& f = frames_[idx(depth - 1)];
            int w = nextCandidate(row_[idx(f.v)], f.next);
            // A successor whose own successors are all blocked is a leaf of
            // the search: its cycle (when it closes) and its blocking are
            // taken here, in the same order, without a frame of its own.
            while (w != 0 && !hasFree(row_[idx(w)])) {
                if (closes_[idx(w)]) {
                    f.found = true;
                    path_[idx(depth)] = static_cast<std::uint16_t>(w);
                    if (!onCycle(path_.data(), depth + 1)) return false;
                    unblock(w);
                } else {
                    blocked_.set(w);
                    waitOn(w);
                }
                if ((++steps & 0x3FFFU) == 0) {
                    if (stop.load(std::memory_order_relaxed)) return false;
                    if constexpr (requires { onCycle.tick(); }) onCycle.tick();
                }
                w = nextCandidate(row_[idx(f.v)], w + 1);
            }
            if (w != 0) {
                f.next = w + 1;
                push(w, depth);
                if ((++steps & 0x3FFFU) == 0) {
                    if (stop.load(std::memory_order_relaxed)) return false;
                    if constexpr (requires { onCycle.tick(); }) onCycle.tick();
                }
                continue;
            }
            if (closes_[idx(f.v)]) {
                f.found = true;
                if (!onCycle(path_.data(), depth)) return false;
            }
            // Johnson's step: a branch that reached the start frees its
            // compartment; one that did not stays blocked until one of its
            // successors is freed (the sets B of the paper).
            const bool found = f.found;
            if (found)
                unblock(f.v);
            else
                waitOn(f.v);
            if (--depth == 0) break;
            frames_[idx(depth - 1)].found |= found;
        }
        return !stop.load(std::memory_order_relaxed);
    }

private:
    using Set = Bits<W>;
    struct Frame {
        int v = 0;
        int next = 0;  // the next successor number to try
        bool found = false;
    };
    static std::size_t idx(int i) { return static_cast<std::size_t>(i); }

    void push(int v, int& depth) {
        blocked_.set(v);
        path_[idx(depth)] = static_cast<std::uint16_t>(v);
        frames_[idx(depth)] = Frame{v, 1, false};
        ++depth;
    }
    // Leaves v the successor w alone, if it was one.
    void only(int v, int w) {
        const bool arc = row_[idx(v)].test(w);
        row_[idx(v)] = Set{};
        if (arc) row_[idx(v)].set(w);
    }
    // Whether r holds a compartment that is not blocked.
    bool hasFree(const Set& r) const {
        std::uint64_t m = 0;
        for (int k = 0; k < W; ++k) m |= r.w[k] & ~blocked_.w[k];
        return m != 0;
    }
    // The blocked v waits in B(x) of every successor x to be freed with it.
    void waitOn(int v) {
        for (int k = 0; k < W; ++k)
            for (std::uint64_t m = row_[idx(v)].w[k]; m != 0; m &= m - 1) B_[idx((k << 6) + std::countr_zero(m))].set(v);
    }
    // The lowest successor >= from that is not blocked, or 0.
    int nextCandidate(const Set& r, int from) const {
        int k = from >> 6;
        if (k >= W) return 0;
        std::uint64_t m = r.w[k] & ~blocked_.w[k] & (~std::uint64_t{0} << (from & 63));
        for (;;) {
            if (m != 0) return (k << 6) + std::countr_zero(m);
            if (++k == W) return 0;
            m = r.w[k] & ~blocked_.w[k];
        }
    }
    // Frees u and, through the sets B, every blocked compartment waiting on it.
    void unblock(int u) {
        std::size_t top = 0;
        blocked_.reset(u);
        unblock_[top++] = u;
        while (top != 0) {
            const int x = unblock_[--top];
            Set& b = B_[idx(x)];
            for (int k = 0; k < W; ++k) {
                for (std::uint64_t m = b.w[k]; m != 0; m &= m - 1) {
                    const int y = (k << 6) + std::countr_zero(m);
                    if (blocked_.test(y)) {
                        blocked_.reset(y);
                        unblock_[top++] = y;
                    }
                }
                b.w[k] = 0;
            }
        }
    }

    std::vector<Set> row_;       // successors of each compartment in this search
    std::vector<Set> B_;         // B(v): blocked compartments to free when v is freed
    std::vector<char> closes_;   // v has the arc back to the start
    std::vector<Frame> frames_;  // the search stack
    std::vector<std::uint16_t> path_;  // compartments of the current path
    std::vector<int> unblock_;   // work stack of unblock
    Set blocked_;                // on the path, or known not to reach the start
};

// Calls f with std::integral_constant<int, W> for the word count that n needs.
template <class F>
decltype(auto) withWords(int n, F&& f) {
    switch (n >> 6) {
        case 0: return f(std::integral_constant<int, 1>{});
        case 1: return f(std::integral_constant<int, 2>{});
        case 2: return f(std::integral_constant<int, 3>{});
        case 3: return f(std::integral_constant<int, 4>{});
        default: return f(std::integral_constant<int, 5>{});
    }
}

}  // namespace cycles
