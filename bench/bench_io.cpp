// Times the input analysis, the output analysis and the trophic aggregation
// on published networks: whole step and per analysed compartment. Uses the
// real office when the template OutputBase.xls is built, else the in-memory
// one. Usage: bench_io [file.dat ...] (default: the 36- and 125-compartment
// fixtures). The Lindeman step is timed in two parts: the cycle removal of
// the living block (only where the network is small enough to finish) and
// the aggregation with its sheet.
#include "engine/core/GlobalVar.h"
#include "engine/core/Visit.h"
#include "engine/io/I_O_Analysis.h"
#include "engine/lindeman/Lindeman.h"
#include "engine/matrix/Matrix.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"
#include "support/RecordingHost.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace G = GlobalVar;
using Clock = std::chrono::steady_clock;

namespace {

// Minimal SCOR reader: title; "n nliving"; n names; stocks, imports,
// exports and respirations as "i value" lines ended by "-1 ..."; flows as
// "i j value" ended by "-1 -1 ...".
bool readScor(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    std::getline(in, QuarloMOD::NetName);
    int n = 0, nLiving = 0;
    std::getline(in, line);
    std::istringstream(line) >> n >> nLiving;
    G::InitArrays(static_cast<std::int16_t>(n));
    G::NComp = static_cast<std::int16_t>(n);
    G::NLiving = static_cast<std::int16_t>(nLiving);
    for (int k = 1; k <= n; ++k) {
        std::getline(in, line);
        G::CompName(k) = line;
    }
    for (zefo::DVector* v : {&G::Biomass, &G::Import, &G::Export, &G::Respir}) {
        while (std::getline(in, line)) {
            int i = 0;
            double value = 0;
            std::istringstream(line) >> i >> value;
            if (i < 0) break;
            (*v)(i) = value;
        }
    }
    while (std::getline(in, line)) {
        int i = 0, j = 0;
        double value = 0;
        std::istringstream(line) >> i >> j >> value;
        if (i < 0) break;
        G::Flow(i, j) = value;
    }
    return true;
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void report(const char* step, double s, std::size_t compartments) {
    if (compartments)
        std::printf("  %-28s %8.3f s  %4zu compartments  %7.1f ms each\n", step, s, compartments,
                    1000.0 * s / double(compartments));
    else
        std::printf("  %-28s %8.3f s\n", step, s);
}

// Per-compartment times from the yields (one per analysed compartment):
// the first and the last, since each block saves a workbook that grows.
struct Laps {
    std::vector<Clock::time_point> marks;
    void print(Clock::time_point end) const {
        if (marks.empty()) return;
        auto ms = [](Clock::time_point a, Clock::time_point b) {
            return 1000.0 * std::chrono::duration<double>(b - a).count();
        };
        const double first = ms(marks.front(), marks.size() > 1 ? marks[1] : end);
        const double last = ms(marks.back(), end);
        std::printf("  %-28s first %.1f ms, last %.1f ms\n", "  per compartment", first, last);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int a = 1; a < argc; ++a) files.emplace_back(argv[a]);
    if (files.empty())
        files = {std::filesystem::path(ZEFO_FIXTURES) / "chesapeake_bay_nitrogen.dat",
                 std::filesystem::path(ZEFO_FIXTURES) / "florida_bay_dry.dat"};

    const std::filesystem::path base = std::filesystem::path(ZEFO_DATA_DIR) / "OutputBase.xls";
    const bool real = std::filesystem::exists(base);
    std::unique_ptr<sheet::Office> office;
    if (real) office = std::make_unique<sheet::LibreOffice>();
    std::printf("office: %s\n", real ? "LibreOffice" : "in memory (OutputBase.xls not built)");

    const std::filesystem::path work = std::filesystem::temp_directory_path() / "zefo-bench-io";
    std::filesystem::create_directories(work);

    for (const auto& file : files) {
        G::Reset();
        Lindeman::Reset();
        if (!readScor(file)) {
            std::printf("%s: cannot read\n", file.string().c_str());
            continue;
        }
        std::printf("%s: %d compartments, %d living\n", file.filename().string().c_str(),
                    int(G::NComp), int(G::NLiving));
        zefo::test::RecordingHost host(office.get());
        host.data = work;
        const std::filesystem::path out = work / "run.xls";
        if (real) {
            std::filesystem::copy_file(base, out, std::filesystem::copy_options::overwrite_existing);
        } else {
            sheet::MemoryWorkbookData wb;
            for (const char* s : {"Input_Analysis", "Output_Analysis", "Lindeman", "feedingcycles", "acycmatliv"})
                wb.add(s);
            host.memory.files[out] = wb;
        }
        try {
            auto t = Clock::now();
            Matrix::CalcGMatr(G::GMatr, G::Import);
            Matrix::CalcFMatr(G::FMatr, G::Export, G::Respir);
            Matrix::IntegralMatr(host, G::GMatr, G::IntG);
            Matrix::IntegralMatrT(host, G::FMatr, G::IntF);
            report("structure matrices", seconds(t), 0);

            Laps laps;
            host.onYield = [&] { laps.marks.push_back(Clock::now()); };
            t = Clock::now();
            I_O_Analysis::InputAnalysis(host, out);
            report("input analysis", seconds(t), host.progress.size());
            laps.print(Clock::now());
            const std::size_t before = host.progress.size();
            laps.marks.clear();
            t = Clock::now();
            I_O_Analysis::OutputAnalysis(host, out);
            report("output analysis", seconds(t), host.progress.size() - before);
            laps.print(Clock::now());
            host.onYield = nullptr;
            // The frame alone on the workbook as it now is: start, open, save, quit.
            t = Clock::now();
            zefo::visitSheets(host, out, "no such sheet", "open and save", [](sheet::Sheet&) {});
            report("open+save of the workbook", seconds(t), 0);

            // The aggregation and its sheet on the living block as it is.
            Lindeman::InitWorkArrays();
            for (int i = 1; i <= G::NComp; ++i)
                for (int j = 1; j <= G::NComp; ++j) Lindeman::FlowCopy(i, j) = G::Flow(i, j);
            t = Clock::now();
            Lindeman::TrophicAggregation(host, Lindeman::FlowCopy, out);
            report("Lindeman aggregation+sheet", seconds(t), 0);
        } catch (const std::exception& e) {
            std::printf("  failed: %s\n", e.what());
        }
        if (G::NComp <= 40) {
            try {
                const auto t = Clock::now();
                Lindeman::RunLindeman(host, out);
                report("Lindeman with cycle removal", seconds(t), 0);
            } catch (const std::exception& e) {
                std::printf("  Lindeman with cycle removal failed: %s\n", e.what());
            }
        }
        // Mostly shares whose divisor is 0 while rounding left a balance
        // of a few ulps: skipped and recorded, as in a run.
        if (!host.log.empty()) std::printf("  skipped failures: %zu\n", host.log.size());
    }
    std::filesystem::remove_all(work);
    return 0;
}
