// The cost of a whole run: every analysis chosen, on real networks, through
// the real spreadsheet application. Prints the run's time, the time of each
// progress step, and how many spreadsheet instances (one per reader or
// writer call) the run started.
#include "app/RunDriver.h"
#include "engine/core/GlobalVar.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"
#include "support/RecordingHost.h"
#include "support/ScriptedRunUi.h"
#include "engine/core/Reader.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace G = GlobalVar;

// Counts the spreadsheet calls (each reader or writer starts one instance)
// and times the store of the saves held back at the run's end.
class CountingOffice : public sheet::Office {
public:
    explicit CountingOffice(sheet::Office& inner) : inner_(inner) {}
    std::unique_ptr<sheet::Instance> newInstance() override {
        ++calls;
        return inner_.newInstance();
    }
    std::vector<sheet::StoreFailure> flush() override {
        const auto t0 = Clock::now();
        auto failed = inner_.flush();
        flushSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        return failed;
    }
    int calls = 0;
    double flushSeconds = 0;

private:
    sheet::Office& inner_;
};

// Notes the moment of every progress text, so each step's time can be shown.
class TimingHost : public zefo::test::RecordingHost {
public:
    using RecordingHost::RecordingHost;
    void setProgressText(std::string_view text) override {
        marks.emplace_back(std::string(text), Clock::now());
    }
    void appendCycleLog(std::string_view) override {}  // the log can be large
    std::vector<std::pair<std::string, Clock::time_point>> marks;
};

void runOne(sheet::Office& office, const std::string& name) {
    G::Reset();
    const auto dir = std::filesystem::temp_directory_path() / "zefo-bench-run";
    std::filesystem::create_directories(dir);
    CountingOffice counting(office);
    TimingHost host(&counting);
    host.data = dir / "data";
    std::filesystem::create_directories(host.data);
    std::filesystem::copy_file(std::filesystem::path(ZEFO_DATA_DIR) / "OutputBase.xls",
                               host.data / "OutputBase.xls",
                               std::filesystem::copy_options::overwrite_existing);
    // Every option, or those named in ZEFO_BENCH_OPTIONS (the settings keys,
    // comma-separated: "CycComp,Info").
    std::optional<std::vector<std::string>> options;
    if (const char* only = std::getenv("ZEFO_BENCH_OPTIONS")) {
        options.emplace();
        const std::string list = only;
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t comma = std::min(list.find(',', at), list.size());
            options->push_back(list.substr(at, comma - at));
            at = comma + 1;
        }
    }
    zefo::test::ScriptedRunUi ui((dir / (name + "_out.xls")).string(), options);

    // As in the program, the network comes from File Open, which also starts
    // the office on first use; the run then finds it running.
    const auto open0 = Clock::now();
    QuarloMOD::ReadNetworkXls(host, std::filesystem::path(ZEFO_FIXTURES) / (name + ".xls"));
    const double openSeconds = std::chrono::duration<double>(Clock::now() - open0).count();
    host.marks.clear();
    host.viewers.clear();
    host.failures().clear();
    counting.calls = 0;

    const auto t0 = Clock::now();
    zefo::RunAnalysis(host, ui);
    const auto t1 = Clock::now();

    auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    std::printf("%s (%d compartments): File Open %.2f s; whole run %.2f s, %d spreadsheet calls, %zu viewers\n",
                name.c_str(), int(G::NComp), openSeconds, secs(t0, t1), counting.calls, host.viewers.size());
    // Time from each progress text to the next (the last one to the end).
    std::map<std::string, double> perStep;
    std::vector<std::string> order;
    for (std::size_t i = 0; i < host.marks.size(); ++i) {
        const auto end = i + 1 < host.marks.size() ? host.marks[i + 1].second : t1;
        std::string key = host.marks[i].first;
        if (key.rfind("... Input analysis", 0) == 0) key = "... Input analysis (all compartments)";
        if (key.rfind("... Output analysis", 0) == 0) key = "... Output analysis (all compartments)";
        if (!perStep.count(key)) order.push_back(key);
        perStep[key] += secs(host.marks[i].second, end);
    }
    if (!host.marks.empty())
        std::printf("  %8.3f s  (output workbook and deleted sheets, before the first text)\n",
                    secs(t0, host.marks.front().second));
    for (const auto& k : order) std::printf("  %8.3f s  %s\n", perStep[k], k.c_str());
    std::printf("  %8.3f s  (of the last step: storing the output workbook at the run's end)\n",
                counting.flushSeconds);
    if (!ui.failures.empty()) std::printf("  failures:\n%s", ui.failures.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    sheet::LibreOffice office;
    std::vector<std::string> names = {"chesapeake_bay_nitrogen", "florida_bay_dry"};
    if (argc > 1) names.assign(argv + 1, argv + argc);
    for (const auto& n : names) {
        // The complete cycle analysis of a network with tens of millions of
        // cycles takes long; florida_bay_dry is run without it.
        runOne(office, n);
    }
    return 0;
}
