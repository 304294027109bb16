// The one simple-cycle search behind the cycle counting (LoopFindB) and the
// cycle enumeration (NexusFind). Both run the same steps: self-loops first,
// pruning of compartments that cannot lie on a cycle, then a depth-first
// search from each start compartment n, n-1, ..., 1 over the compartments
// still present, removing the start and pruning again after each search.
// They differ only in what they do with a found cycle and whose module data
// they keep.
//
// The removal and pruning sequence depends on the arcs alone, never on what
// a search finds, so it is worked out first (Plan). The searches from the
// different start compartments are then independent and run on worker
// threads, while the calling thread replays the log, the counts and the
// yields in exactly the order of one single-threaded pass.
#pragma once

#include "base/core/Array.h"
#include "engine/core/Host.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace cycles {

// Arc numbers n*(i-1)+j are written as five-digit tokens, so n*n must stay
// below 100000: 316 compartments at most.
constexpr int kMaxCompartments = 316;
constexpr int kWords = 5;  // 64-bit words of a compartment set: bits 0..319

// Throws a clear error when n compartments are more than the analyses handle.
void checkSize(int n);

// A set of compartments 1..316 as bits (bit 0 unused).
struct NodeSet {
    std::uint64_t w[kWords] = {};
    void set(int i) { w[i >> 6] |= std::uint64_t{1} << (i & 63); }
    void reset(int i) { w[i >> 6] &= ~(std::uint64_t{1} << (i & 63)); }
    bool test(int i) const { return (w[i >> 6] >> (i & 63)) & 1U; }
    bool intersects(const NodeSet& o) const {
        std::uint64_t m = 0;
        for (int k = 0; k < kWords; ++k) m |= w[k] & o.w[k];
        return m != 0;
    }
};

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

// The elapsed time as the log shows it: the platform's default text of a
// date-time value, which under one day is the time of day alone in the
// user's time format.
std::string elapsedText(std::chrono::steady_clock::duration elapsed);

// The cycle log of one search run: every call appends a status line (elapsed
// time, TAB, "No Loops:" and the count) and then the message, each after CR LF.
class SearchLog {
public:
    SearchLog(zefo::Host& host, const std::int32_t& count,
              std::chrono::steady_clock::time_point start)
        : host_(host), count_(count), start_(start) {}
    void log(std::string_view message);
    std::string status() const;

private:
    zefo::Host& host_;
    const std::int32_t& count_;
    std::chrono::steady_clock::time_point start_;
};

// The length histogram line: "1-c<TAB>2-c<TAB>..." for lengths 1..n.
std::string histogramText(const zefo::Array1<std::int32_t>& lengths, int n);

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

    // Calls onCycle(path, length) for every simple cycle through s among the
    // compartments present at s's turn, the path beginning at s, and, where
    // onCycle has one, onCycle.tick() every 16384 steps (to publish progress
    // off the hot path). Returns false when onCycle asked to stop or `stop`
    // was raised.
    template <class OnCycle>
    bool run(const Plan& plan, int s, OnCycle& onCycle, const std::atomic<bool>& stop) {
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
        blocked_ = Set{};
        int depth = 0;
        push(s, depth);
        std::uint32_t steps = 0;
        for (;;) {
            Frame& f = frames_[idx(depth - 1)];
            const int w = nextCandidate(row_[idx(f.v)], f.next);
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
                for (int k = 0; k < W; ++k)
                    for (std::uint64_t m = row_[idx(f.v)].w[k]; m != 0; m &= m - 1)
                        B_[idx((k << 6) + std::countr_zero(m))].set(f.v);
            if (--depth == 0) break;
            frames_[idx(depth - 1)].found |= found;
        }
        return !stop.load(std::memory_order_relaxed);
    }

private:
    struct Set {
        std::uint64_t w[W] = {};
        void set(int i) { w[i >> 6] |= std::uint64_t{1} << (i & 63); }
        void reset(int i) { w[i >> 6] &= ~(std::uint64_t{1} << (i & 63)); }
        bool test(int i) const { return (w[i >> 6] >> (i & 63)) & 1U; }
    };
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

// Runs the searches of the given start compartments on worker threads, in
// that order, and hands each result to the calling thread on request.
template <class Result>
class SearchPool {
public:
    using Work = std::function<void(int s, Result& out, const std::atomic<bool>& stop)>;

    // threads <= 0: one per core. makeWork is called once per worker thread
    // (each worker owns its own search state).
    SearchPool(const std::vector<int>& order, int n, int threads,
               const std::function<Work()>& makeWork)
        : order_(order), position_(static_cast<std::size_t>(n) + 1, 0),
          results_(static_cast<std::size_t>(n) + 1), done_(static_cast<std::size_t>(n) + 1, 0) {
        for (std::size_t i = 0; i < order_.size(); ++i) position_[idx(order_[i])] = i;
        unsigned count = threads > 0 ? static_cast<unsigned>(threads)
                                     : std::max(1U, std::thread::hardware_concurrency());
        if (count > order_.size()) count = static_cast<unsigned>(order_.size());
        threads_.reserve(count);
        try {
            for (unsigned t = 0; t < count; ++t)
                threads_.emplace_back([this, makeWork] { worker(makeWork); });
        } catch (...) {
            stopAll();
            throw;
        }
    }
    ~SearchPool() { stopAll(); }
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    // Waits for the result of s, calling idle (the host's yield) about every
    // 10 ms meanwhile. The failure of a search is rethrown when its start
    // compartment's turn comes, after every earlier search has been handed
    // over whole, as one thread would have met it.
    Result& wait(int s, const std::function<void()>& idle) {
        std::unique_lock lock(mutex_);
        const auto ready = [&] { return done_[idx(s)] || (error_ && position_[idx(s)] >= failedAt_); };
        for (;;) {
            if (done_[idx(s)]) return results_[idx(s)];
            if (ready()) std::rethrow_exception(error_);
            cv_.wait_for(lock, std::chrono::milliseconds(10));
            if (ready()) continue;
            lock.unlock();
            idle();
            lock.lock();
        }
    }
    // Frees the memory of a consumed result.
    void release(int s) {
        std::lock_guard lock(mutex_);
        results_[idx(s)] = Result{};
    }
    void stopAll() {
        stop_.store(true);
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

private:
    static std::size_t idx(int i) { return static_cast<std::size_t>(i); }
    // Takes the next search in order until none is left. A failing search
    // is kept as the failure of its own start compartment: the searches
    // before it run on to the end (their results are handed over before the
    // failure is rethrown), and none after it is started.
    void worker(const std::function<Work()>& makeWork) {
        Work work;
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            if (i >= order_.size() || stop_.load() || i > failedAt_.load()) return;
            const int s = order_[i];
            try {
                if (!work) work = makeWork();
                Result r{};
                work(s, r, stop_);
                std::lock_guard lock(mutex_);
                results_[idx(s)] = std::move(r);
                done_[idx(s)] = 1;
                cv_.notify_all();
            } catch (...) {
                std::lock_guard lock(mutex_);
                if (i < failedAt_.load()) {
                    failedAt_.store(i);
                    error_ = std::current_exception();
                }
                cv_.notify_all();
                return;
            }
        }
    }

    std::vector<int> order_;
    std::vector<std::size_t> position_;  // position_[s]: the place of s in order_
    std::vector<Result> results_;
    std::vector<char> done_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::exception_ptr error_;  // the failure of the search at failedAt_
    std::atomic<std::size_t> failedAt_{std::numeric_limits<std::size_t>::max()};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::thread> threads_;
};

// Drives one search run on the calling thread in the single-threaded order:
// self-loops, pruning lines, then per start compartment its "Doing: " line,
// a yield, the consumption of its search's result, its pruning lines and a
// yield; at the end the histogram and the last status line. While it waits
// for the search of s (every earlier one is consumed, so s is the earliest
// unfinished), mode.progress(s) hands over what that search has found so
// far, about every 10 ms, so that a long search shows in the log while it
// runs. Mode supplies Result, makeWork(), selfLoop(i), doingText(s),
// progress(s), consume(s, result) and lengths().
template <class Mode>
void runSearch(zefo::Host& host, const Plan& plan, SearchLog& log, Mode& mode, int threads) {
    using Result = typename Mode::Result;
    SearchPool<Result> pool(plan.searchOrder(), plan.n, threads, [&mode] { return mode.makeWork(); });
    int current = 0;  // the start compartment waited for
    const std::function<void()> idle = [&host, &mode, &current] {
        mode.progress(current);
        host.yield();
    };
    for (int i : plan.selfLoops) mode.selfLoop(i);
    for (const std::string& line : plan.initialPits) log.log(line);
    for (int s = plan.n; s >= 1; --s) {
        log.log(mode.doingText(s));
        host.yield();
        if (plan.searched(s)) {
            current = s;
            mode.consume(s, pool.wait(s, idle));
            pool.release(s);
        }
        for (const std::string& line : plan.pitsAfter[static_cast<std::size_t>(s)]) log.log(line);
        host.yield();
    }
    log.log(histogramText(mode.lengths(), plan.n));
    log.log(log.status());
}

}  // namespace cycles
