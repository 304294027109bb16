// Benchmark of the cycle analyses on the shared networks: counting on one
// thread and on all cores, enumeration into the cycle database, and the
// complete cycle analysis (sheet rows into a discarding office whose sheet
// ends at row 65536, as an .xls sheet does). Python's networkx simple_cycles
// runs side by side on two networks. Long runs stop at a time limit.
#include "base/core/Checked.h"
#include "engine/core/GlobalVar.h"
#include "engine/cycles/LoopFindB.h"
#include "engine/cycles/NexusFind.h"
#include "engine/cycles/SearchDriver.h"
#include "support/DiscardingOffice.h"
#include "support/FlowMatrix.h"
#include "support/RecordingHost.h"
#include "support/ScorFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Network {
    const char* name;
    bool enumerate;  // small enough to store every cycle here
};

const Network kNetworks[] = {
    {"cone_spring", true},         {"oyster_reef", true},      {"chesapeake_bay_nitrogen", true},
    {"okefenokee_swamp", true},    {"mdloti_estuary_march2002", true}, {"cypress_wet", true},
    {"florida_bay_dry", false},    {"gulf_of_maine", false},
};

constexpr double kLimitSeconds = 60.0;

// A host that stops the command (as closing the program does) after the limit.
struct TimedHost : zefo::test::RecordingHost {
    explicit TimedHost(sheet::Office* office = nullptr) : RecordingHost(office) {
        start = Clock::now();
        onYield = [this] {
            if (std::chrono::duration<double>(Clock::now() - start).count() > kLimitSeconds)
                throw zefo::Interrupted{};
        };
    }
    Clock::time_point start;
};

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void line(const char* what, const char* net, long long cycles, double s, bool stopped, bool limit = false) {
    std::printf("%-12s %-26s %12lld cycles %9.3f s %14.0f cycles/s%s\n", what, net, cycles, s,
                s > 0 ? static_cast<double>(cycles) / s : 0.0,
                stopped ? "  (stopped at the time limit)" : limit ? "  (the count's limit reached)" : "");
    std::fflush(stdout);
}

// Counts on the network loaded (or on `matrix`); a run under a second is
// repeated up to five times and the best time reported, as such short runs
// vary much from one to the next.
double count(const char* net, int threads, const char* label, const zefo::DMatrix& matrix = GlobalVar::Flow) {
    double best = 0;
    bool stopped = false;
    bool limit = false;
    std::string lastStatus;
    for (int run = 0; run < 5 && !stopped && (run == 0 || best < 1.0); ++run) {
        TimedHost host;
        LoopFindB::Threads = threads;
        const auto t0 = Clock::now();
        try {
            LoopFindB::InitLoopSearch(host, matrix);
            LoopFindB::CountCycles(host);
        } catch (const zefo::Interrupted&) {
            stopped = true;
        } catch (const zefo::ArithmeticError&) {
            limit = true;
            const auto at = host.cycleLog.rfind("\tNo Loops:");
            lastStatus = host.cycleLog.substr(host.cycleLog.rfind("\r\n", at) + 2);
            lastStatus = lastStatus.substr(0, lastStatus.find('\r'));
        }
        const double s = seconds(t0);
        if (run == 0 || s < best) best = s;
    }
    line(label, net, LoopFindB::LoopCount, best, stopped, limit);
    if (limit) std::printf("%-12s %-26s last status line: %s\n", "", net, lastStatus.c_str());
    return best;
}

void networkx(const char* net, const QString& folder) {
    const QString edges = folder + "/edges.txt";
    {
        std::ofstream out(edges.toStdString());
        for (int i = 1; i <= GlobalVar::NComp; ++i)
            for (int j = 1; j <= GlobalVar::NComp; ++j)
                if (GlobalVar::Flow(i, j) > 0) out << i << ' ' << j << '\n';
    }
    const QString script = QStringLiteral(
        "import sys, time, networkx as nx\n"
        "g = nx.DiGraph()\n"
        "g.add_edges_from(tuple(map(int, l.split())) for l in open(sys.argv[1]))\n"
        "t = time.time()\n"
        "c = sum(1 for _ in nx.simple_cycles(g))\n"
        "print(c, time.time() - t)\n");
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, edges});
    if (!p.waitForFinished(15 * 60 * 1000)) {
        std::printf("networkx     %-26s did not finish\n", net);
        return;
    }
    long long cycles = 0;
    double s = 0;
    std::sscanf(p.readAllStandardOutput().constData(), "%lld %lf", &cycles, &s);
    line("networkx", net, cycles, s, false);
}

// The cost of one line of the cycle log (status line and message), which a
// network with few cycles and many pruning lines pays on nearly every step.
void logLines() {
    zefo::test::RecordingHost host;
    cycles::SearchLog log(host, Clock::now());
    constexpr int kLines = 200000;
    const auto t0 = Clock::now();
    for (int i = 0; i < kLines; ++i) log.log(i, "DELETED - PIT - 1\t7");
    std::printf("%-12s %-26s %9.3f us per line\n", "log line", "status and message", seconds(t0) / kLines * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const std::filesystem::path folder = tmp.path().toStdString();
    std::printf("cores: %u; time limit per run %.0f s\n", std::thread::hardware_concurrency(), kLimitSeconds);
    // An optional argument names the one network to run.
    const QStringList args = app.arguments();
    if (args.size() <= 1 || args[1] == QLatin1String("log")) logLines();
    for (const Network& net : kNetworks) {
        if (args.size() > 1 && args[1] != QLatin1String(net.name)) continue;
        zefo::test::loadScor(zefo::test::scorFixture(net.name));
        const double one = count(net.name, 1, "count 1 thr");
        const double all = count(net.name, 0, "count all");
        std::printf("%-12s %-26s speed-up %.2fx\n", "", net.name, all > 0 ? one / all : 0.0);
        if (!net.enumerate) continue;

        {
            TimedHost host;
            host.data = folder;
            NexusFind::CycConn.open(folder / "dbCyc.db");
            NexusFind::CycConn.clear();
            bool stopped = false;
            const auto t0 = Clock::now();
            try {
                NexusFind::InitCycleSearch(host, GlobalVar::Flow);
                NexusFind::EnumerateCycles(host);
            } catch (const zefo::Interrupted&) {
                stopped = true;
            }
            line("enumerate", net.name, NexusFind::StoredCount, seconds(t0), stopped);
            NexusFind::CycConn.close();
        }
        {
            zefo::test::DiscardingOffice office({"CycleAnalysis", "Residual"}, 65536);
            TimedHost host(&office);
            host.data = folder;
            zefo::DMatrix output;
            bool stopped = false;
            const auto t0 = Clock::now();
            try {
                NexusFind::RemoveCycles(host, GlobalVar::Flow, output, folder / "out.xls", "CycleAnalysis",
                                        "Residual");
            } catch (const zefo::Interrupted&) {
                stopped = true;
            }
            line("complete", net.name, NexusFind::StoredCount, seconds(t0), stopped);
        }
        if (std::string_view(net.name) == "okefenokee_swamp" ||
            std::string_view(net.name) == "mdloti_estuary_march2002")
            networkx(net.name, tmp.path());
    }
    if (args.size() <= 1 || args[1] == QLatin1String("complete11")) {
        // Nearly all the cycles of the complete digraph are found by the one
        // search from compartment n, with nothing to prune, so the cost per
        // found cycle (and of the live progress count) shows undiluted.
        const zefo::DMatrix k11 = zefo::test::completeDigraph(11);
        const double one = count("complete11", 1, "count 1 thr", k11);
        const double all = count("complete11", 0, "count all", k11);
        std::printf("%-12s %-26s speed-up %.2fx\n", "", "complete11", all > 0 ? one / all : 0.0);
    }
    NexusFind::Reset();
    return 0;
}
