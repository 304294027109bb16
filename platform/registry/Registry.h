// The registry stand-in: the few system-wide values the About box reads,
// kept in a small settings file (INI format) at a system path. Keys are
// written as registry paths below a root ("SOFTWARE\Microsoft\..."); in the
// file each root is a section and each key path plus value name one entry,
// e.g.
//   [HKEY_LOCAL_MACHINE]
//   SOFTWARE\Microsoft\Shared%20Tools\MSINFO\PATH=/usr/bin/hardinfo
// (the INI escaping of QSettings: a blank is %20, "\" separates the parts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace registry {

// The root key handles, with their usual numeric values.
inline constexpr std::int32_t HKEY_CURRENT_USER = std::int32_t(0x80000001u);
inline constexpr std::int32_t HKEY_LOCAL_MACHINE = std::int32_t(0x80000002u);

// Environment variable that names another file in place of the system one
// (tests, or a user without write access to /etc).
inline constexpr const char* kFileVariable = "ZEFO_REGISTRY";
// The system file, written by scripts/setup.sh.
inline constexpr const char* kSystemFile = "/etc/xdg/Zefo/registry.ini";

// The file in use: $ZEFO_REGISTRY when set and not empty, else kSystemFile.
std::string filePath();

// A stored value, typed as the registry types it. In the file an entry is a
// string value unless its text is written the way registry exports write
// the other types: "dword:" and eight hex digits is a 32-bit number,
// "hex:" and bytes is binary data.
struct Binary {
    std::string bytes;
};
using Value = std::variant<std::string, std::int32_t, Binary>;

// Reads value `name` of `key` below `root`; no value when the root is
// unknown, the key does not exist, or the value does not.
std::optional<Value> Read(std::int32_t root, const std::string& key, const std::string& name);

}  // namespace registry
