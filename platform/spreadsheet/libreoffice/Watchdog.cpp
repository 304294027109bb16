/*
 * Runs a callback on its own thread when an armed deadline passes. Arming sets the shared deadline
 * and wakes the thread; disarming only clears it, and the thread notices when its wait ends.
 */
#include "platform/spreadsheet/libreoffice/Watchdog.h"

namespace sheet::lo {

Watchdog::Watchdog(std::function<void()> onExpiry)
    : onExpiry_(std::move(onExpiry)), thread_([this] { run(); }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

Watchdog::Armed::Armed(Watchdog& dog, std::chrono::milliseconds timeout) : dog_(dog) {
    {
        std::lock_guard lock(dog_.mutex_);
        dog_.deadline_ = std::chrono::steady_clock::now() + timeout;
    }
    dog_.wake_.notify_one();
}

Watchdog::Armed::~Armed() {
    std::lock_guard lock(dog_.mutex_);
    dog_.deadline_.reset();
}

bool Watchdog::fired() const {
    std::lock_guard lock(mutex_);
    return fired_;
}

void Watchdog::reset() {
    std::lock_guard lock(mutex_);
    fired_ = false;
}

void Watchdog::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!deadline_) {
            wake_.wait(lock);
            continue;
        }
        const auto until = *deadline_;
        // The call may have ended, or another been armed, just as the wait timed out, so the
        // deadline is checked again.
        if (wake_.wait_until(lock, until) == std::cv_status::timeout && deadline_ && *deadline_ <= until &&
            std::chrono::steady_clock::now() >= *deadline_) {
            deadline_.reset();
            fired_ = true;
            // Runs with the mutex held, so the callback must not call back into this object.
            onExpiry_();  // kills the office; the blocked call then returns
        }
    }
}

}  // namespace sheet::lo
