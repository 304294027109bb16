#include "platform/spreadsheet/libreoffice/FileStamp.h"

#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sheet::lo {

namespace {

std::int64_t nanoseconds(const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// Reads the file once (it is in the page cache right after a load or a
// store: about 5 ms for 18 MB) and hashes it 8 bytes at a time (FNV-1a on
// words). The hash only has to tell apart two versions that agree on size
// and times, not to resist a forger.
std::optional<FileStamp> stampOf(const std::filesystem::path& path) {
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return std::nullopt;
    struct stat before {};
    if (::fstat(file.fd, &before) != 0 || !S_ISREG(before.st_mode)) return std::nullopt;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    std::vector<unsigned char> buffer(1 << 20);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        total += std::uint64_t(n);
        std::size_t i = 0;
        for (; i + 8 <= std::size_t(n); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, buffer.data() + i, 8);
            hash = (hash ^ word) * 0x100000001b3ULL;
        }
        for (; i < std::size_t(n); ++i) hash = (hash ^ buffer[i]) * 0x100000001b3ULL;
    }
    struct stat after {};
    // A file written while it was read has no stamp.
    if (::fstat(file.fd, &after) != 0 || total != std::uint64_t(before.st_size) ||
        nanoseconds(after.st_ctim) != nanoseconds(before.st_ctim) || after.st_size != before.st_size)
        return std::nullopt;
    FileStamp s;
    s.device = std::uint64_t(before.st_dev);
    s.inode = std::uint64_t(before.st_ino);
    s.size = std::uint64_t(before.st_size);
    s.modifiedNs = nanoseconds(before.st_mtim);
    s.changedNs = nanoseconds(before.st_ctim);
    s.hash = hash;
    return s;
}

}  // namespace sheet::lo
