// An exclusive lock that one program holds on a file while it uses a
// resource beside it, so that a second program waits for it instead of
// using the resource at the same time. The lock is the operating system's
// (flock): it ends with the process however it ends, so a killed program
// never leaves it behind.
#pragma once

#include <filesystem>
#include <functional>

namespace cycles {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on `file`, creating it when missing. While another
    // program holds it, calls `waiting` between two tries (about every 20 ms;
    // it may throw to give up); without `waiting`, blocks until it is free.
    // Throws std::system_error when the file cannot be created or locked.
    void acquire(const std::filesystem::path& file, const std::function<void()>& waiting = {});
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace cycles
