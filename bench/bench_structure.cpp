// Times the structure step of a run (throughflows, partial feeding and host
// matrices, both integral matrices, total dependency and contribution) and
// the information indices on random dense networks, and prints the figures.
#include "engine/core/GlobalVar.h"
#include "engine/matrix/Matrix.h"
#include "matrix/Networks.h"
#include "support/RecordingHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace G = GlobalVar;

namespace {

using Clock = std::chrono::steady_clock;

// Calls can be nested: main times the two inverses inside the timed structure step. Any result of
// f is dropped.
template <class F>
double millis(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Sorts its own copy and needs at least one value. Both repeat counts in main are odd, so the
// middle element is the true median.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    std::printf("%6s %12s %12s %12s %12s\n", "n", "structure", "of which", "info", "repeats");
    std::printf("%6s %12s %12s %12s %12s\n", "", "ms", "inverses ms", "ms", "");
    for (int n : {50, 150, 400}) {
        zefo::test::randomDenseNetwork(n, n / 2, 42u + static_cast<unsigned>(n));
        zefo::test::RecordingHost host;
        // Dense inversion usually grows with the cube of n, so 400 compartments cost about 19
        // times as much as 150; fewer repeats keep the total time bearable.
        const int repeats = n >= 400 ? 5 : 11;
        std::vector<double> structure, inverses, info;
        for (int r = 0; r < repeats; ++r) {
            // Starts at zero in each repeat and sums both inversions. They also lie within the
            // structure time, so the two columns must not be added.
            double inv = 0.0;
            structure.push_back(millis([&] {
                // GMatr and FMatr must be filled first, since the integral matrices are computed
                // from them.
                Matrix::CalcGMatr(G::GMatr, G::Import);
                Matrix::CalcFMatr(G::FMatr, G::Export, G::Respir);
                inv += millis([&] { Matrix::IntegralMatr(host, G::GMatr, G::IntG); });
                inv += millis([&] { Matrix::IntegralMatrT(host, G::FMatr, G::IntF); });
                Matrix::TotalDepend(host, G::TotDepMatr);
                Matrix::TotalContrib(host, G::TotConMatr);
            }));
            inverses.push_back(inv);
            info.push_back(millis([] { Matrix::InfoIndices(); }));
        }
        std::printf("%6d %12.2f %12.2f %12.2f %12d\n", n, median(structure), median(inverses), median(info), repeats);
        // The host lives through all repeats of one size, so these counts are sums over them.
        // Anything recorded is printed below the row without stopping the run.
        if (!host.messages.empty() || !host.log.empty())
            std::printf("       unexpected: %zu messages, %zu skipped failures\n", host.messages.size(),
                        host.log.size());
    }
    // Unlike the table's medians, these two figures come from the state left by the last size, n =
    // 400.
    std::printf("medians; TST of the last network %.6g, cycling index %.6f\n", G::TST, Matrix::CyclingIndex());
    return 0;
}
