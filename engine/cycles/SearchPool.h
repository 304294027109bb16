// Worker threads for the pieces of the searches (units, see CycleSearch.h).
// The units are taken in their order; the calling thread waits for them one
// by one in that order. What a unit finds it hands over itself (through its
// mode, see SearchDriver.h); the pool only runs it and tells when it has
// ended.
#pragma once

#include "engine/cycles/CycleSearch.h"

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
    // The search of unit number i, to stop early when `stop` is raised.
    using Work = std::function<void(std::size_t i, const Unit& unit, const std::atomic<bool>& stop)>;

    // threads <= 0: one per core. makeWork is called once per worker thread
    // (each worker owns its own search state).
    SearchPool(const std::vector<Unit>& units, int threads, const std::function<Work()>& makeWork)
        : units_(units), done_(units.size(), 0) {
        unsigned count = workers(threads);
        if (count > units_.size()) count = static_cast<unsigned>(units_.size());
        threads_.reserve(count);
        try {
            for (unsigned t = 0; t < count; ++t) threads_.emplace_back([this, makeWork] { worker(makeWork); });
        } catch (...) {
            stopAll();
            throw;
        }
    }
    ~SearchPool() { stopAll(); }
    // The worker threads for `threads` (<= 0: one per core).
    static unsigned workers(int threads) {
        return threads > 0 ? static_cast<unsigned>(threads) : std::max(1U, std::thread::hardware_concurrency());
    }
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    // Waits until unit i has ended, calling idle (the host's yield) about
    // every 10 ms meanwhile. The failure of a unit is rethrown when its turn
    // comes, after every earlier unit has ended whole, as one thread would
    // have met it.
    void wait(std::size_t i, const std::function<void()>& idle) {
        std::unique_lock lock(mutex_);
        const auto ready = [&] { return done_[i] || (error_ && i >= failedAt_); };
        for (;;) {
            if (done_[i]) return;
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
    // Takes the next unit in order until none is left. A failing unit is
    // kept as the failure of its own turn: the units before it run on to
    // the end, and none after it is started.
    void worker(const std::function<Work()>& makeWork) {
        Work work;
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            if (i >= units_.size() || stop_.load() || i > failedAt_.load()) return;
            try {
                if (!work) work = makeWork();
                work(i, units_[i], stop_);
                std::lock_guard lock(mutex_);
                done_[i] = 1;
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

    std::vector<Unit> units_;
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
