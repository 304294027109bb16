// Guards every remote call on the office: a call that has not returned by
// its deadline has hung the office, so the office process is killed, which
// makes the blocked bridge call return with an exception. One thread per
// office object; arming and disarming cost a mutex and a notify.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace sheet::lo {

class Watchdog {
public:
    // `onExpiry` runs on the watchdog thread when an armed deadline passes.
    explicit Watchdog(std::function<void()> onExpiry);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Arms the deadline for one call (calls do not nest) and disarms it at
    // the end of the scope.
    class Armed {
    public:
        Armed(Watchdog& dog, std::chrono::milliseconds timeout);
        ~Armed();
        Armed(const Armed&) = delete;
        Armed& operator=(const Armed&) = delete;

    private:
        Watchdog& dog_;
    };

    // Whether a deadline passed since the last reset (the office was killed).
    bool fired() const;
    void reset();

private:
    void run();

    std::function<void()> onExpiry_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    bool fired_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace sheet::lo
