#include "engine/cycles/Budget.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace cycles {

namespace {

constexpr std::uint64_t kMB = 1000 * 1000;
constexpr std::uint64_t kGB = 1000 * kMB;
// Kept free for the spreadsheet application, the database's page cache
// and the rest of the run.
constexpr std::uint64_t kMemoryReserve = 3 * kGB;
constexpr std::uint64_t kDiskReserve = 2 * kGB;

// MemAvailable of /proc/meminfo: what can be had without swapping.
std::uint64_t availableMemory() {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kb = 0;
        if (fields >> key >> kb && key == "MemAvailable:") return kb * 1024;
    }
    return 0;
}

// Three quarters of what is left after the reserve, which takes at most
// half of what is available.
std::uint64_t share(std::uint64_t available, std::uint64_t reserve) {
    return (available - std::min(reserve, available / 2)) / 4 * 3;
}

}  // namespace

Budget machineBudget(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto space = std::filesystem::space(folder, ec);
    return {share(availableMemory(), kMemoryReserve), ec ? 0 : share(space.available, kDiskReserve)};
}

std::string bytesText(std::uint64_t bytes) {
    char text[32];
    if (bytes >= kGB)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / kGB);
    else if (bytes >= kMB)
        std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / kMB);
    else if (bytes >= 1000)
        std::snprintf(text, sizeof text, "%.0f kB", static_cast<double>(bytes) / 1000);
    else
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

}  // namespace cycles
