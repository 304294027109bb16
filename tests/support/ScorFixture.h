// Test-only reader of SCOR network files (.dat) into the network model:
// title line; "n nliving"; n name lines; four sections of " i value" lines
// (stocks, imports, exports, respirations), each ended by a line starting
// with -1; flows as " i j value" lines ended by "-1 -1". Values that a file
// omits stay 0.
#pragma once

#include "engine/core/GlobalVar.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zefo::test {

namespace scor_detail {
inline std::string trimmed(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
inline bool nextLine(std::istream& in, std::string& line, const std::filesystem::path& file) {
    if (!std::getline(in, line)) throw std::runtime_error("SCOR file ended early: " + file.string());
    return true;
}
}  // namespace scor_detail

// The path of a fixture network: tests/fixtures/<name>.dat.
inline std::filesystem::path scorFixture(std::string_view name) {
    return std::filesystem::path(ZEFO_FIXTURES) / (std::string(name) + ".dat");
}

// Fills GlobalVar (NComp, NLiving, CompName, Biomass, Import, Export,
// Respir, Flow) and QuarloMOD::NetName from a SCOR file.
inline void loadScor(const std::filesystem::path& file) {
    using namespace scor_detail;
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read SCOR file " + file.string());
    std::string line;
    nextLine(in, line, file);
    QuarloMOD::NetName = trimmed(line);
    nextLine(in, line, file);
    int n = 0, living = 0;
    std::istringstream(line) >> n >> living;
    if (n < 1 || n > 32767) throw std::runtime_error("bad compartment count in " + file.string());
    GlobalVar::InitArrays(static_cast<std::int16_t>(n));
    GlobalVar::NComp = static_cast<std::int16_t>(n);
    GlobalVar::NLiving = static_cast<std::int16_t>(living);
    for (int i = 1; i <= n; ++i) {
        nextLine(in, line, file);
        GlobalVar::CompName(i) = trimmed(line);
    }
    for (zefo::DVector* v : {&GlobalVar::Biomass, &GlobalVar::Import, &GlobalVar::Export, &GlobalVar::Respir}) {
        for (;;) {
            nextLine(in, line, file);
            int i = 0;
            double value = 0.0;
            std::istringstream(line) >> i >> value;
            if (i == -1) break;
            (*v)(i) = value;
        }
    }
    for (;;) {
        nextLine(in, line, file);
        int i = 0, j = 0;
        double value = 0.0;
        std::istringstream(line) >> i >> j >> value;
        if (i == -1) break;
        GlobalVar::Flow(i, j) = value;
    }
}

}  // namespace zefo::test
