// The whole content of a file, to tell whether a file was left as it was.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zefo::test {

inline std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace zefo::test
