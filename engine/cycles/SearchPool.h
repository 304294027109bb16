// Worker threads for the searches of the different start compartments. The
// searches are taken in their order; the calling thread waits for them one
// by one in that order. What a search finds it hands over itself (through
// its mode, see SearchDriver.h); the pool only runs it and tells when it
// has ended.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace cycles {

class SearchPool {
public:
    // The search of one start compartment, to stop early when `stop` is raised.
    using Work = std::function<void(int s, const std::atomic<bool>& stop)>;

    // threads <= 0: one per core. makeWork is called once per worker thread
    // (each worker owns its own search state).
    SearchPool(const std::vector<int>& order, int n, int threads, const std::function<Work()>& makeWork)
        : order_(order), position_(static_cast<std::size_t>(n) + 1, 0), done_(static_cast<std::size_t>(n) + 1, 0) {
        for (std::size_t i = 0; i < order_.size(); ++i) position_[idx(order_[i])] = i;
        unsigned count = threads > 0 ? static_cast<unsigned>(threads) : std::max(1U, std::thread::hardware_concurrency());
        if (count > order_.size()) count = static_cast<unsigned>(order_.size());
        threads_.reserve(count);
        try {
            for (unsigned t = 0; t < count; ++t) threads_.emplace_back([this, makeWork] { worker(makeWork); });
        } catch (...) {
            stopAll();
            throw;
        }
    }
    ~SearchPool() { stopAll(); }
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    // Waits until the search of s has ended, calling idle (the host's yield)
    // about every 10 ms meanwhile. The failure of a search is rethrown when
    // its start compartment's turn comes, after every earlier search has
    // ended whole, as one thread would have met it.
    void wait(int s, const std::function<void()>& idle) {
        std::unique_lock lock(mutex_);
        const auto ready = [&] { return done_[idx(s)] || (error_ && position_[idx(s)] >= failedAt_); };
        for (;;) {
            if (done_[idx(s)]) return;
            if (ready()) std::rethrow_exception(error_);
            cv_.wait_for(lock, std::chrono::milliseconds(10));
            if (ready()) continue;
            lock.unlock();
            idle();
            lock.lock();
        }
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
    // before it run on to the end, and none after it is started.
    void worker(const std::function<Work()>& makeWork) {
        Work work;
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            if (i >= order_.size() || stop_.load() || i > failedAt_.load()) return;
            const int s = order_[i];
            try {
                if (!work) work = makeWork();
                work(s, stop_);
                std::lock_guard lock(mutex_);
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
    std::vector<char> done_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::exception_ptr error_;  // the failure of the search at failedAt_
    std::atomic<std::size_t> failedAt_{std::numeric_limits<std::size_t>::max()};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::thread> threads_;
};

}  // namespace cycles
