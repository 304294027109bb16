// What identifies the bytes of a file on disk without loading it: device,
// inode, size, modification and change times, and a hash of the content.
// The layer keeps a workbook loaded after its instance closed it only while
// the file still carries the stamp taken when the office last loaded or
// stored it. Any other writer changes the change time, which no program can
// set back; the hash catches a write within the same clock tick.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace sheet::lo {

struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
    std::uint64_t hash = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file, or nothing when it cannot be read whole.
std::optional<FileStamp> stampOf(const std::filesystem::path& path);

}  // namespace sheet::lo
