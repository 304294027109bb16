/*
 * Takes an exclusive flock on a file and keeps its descriptor in fd_ for as long as the lock is
 * held. fd_ is set only once the lock is taken, so the failing paths before that close their local
 * descriptor themselves.
 */
#include "engine/cycles/FileLock.h"

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cycles {

namespace {

[[noreturn]] void failWith(int error, const std::filesystem::path& file, const char* what) {
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + file.string());
}

}  // namespace

void FileLock::acquire(const std::filesystem::path& file, const std::function<void()>& waiting) {
    // A flock belongs to the opened file, so a lock still held here would make a second acquire of
    // the same file wait for itself.
    release();
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) failWith(errno, file, "cannot create the lock file");
    for (;;) {
        if (::flock(fd, waiting ? LOCK_EX | LOCK_NB : LOCK_EX) == 0) break;
        // Copied at once, because close may overwrite errno.
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK) {
            ::close(fd);
            failWith(error, file, "cannot lock");
        }
        try {
            waiting();
        } catch (...) {
            ::close(fd);
            throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fd_ = fd;
}

void FileLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the only descriptor ends the lock
    fd_ = -1;
}

}  // namespace cycles
