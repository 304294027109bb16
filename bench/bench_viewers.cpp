// Time to make the matrix viewers of an input or output analysis: one viewer
// per analysed compartment, each filled with an n by n matrix, in an MDI area
// as the run makes them. Run offscreen (QT_QPA_PLATFORM=offscreen) or on a
// display. Prints the time per viewer and for the whole set.
#include "app/frmMatrixOut.h"

#include <QApplication>
#include <QMdiArea>

#include <chrono>
#include <cstdio>
#include <random>

namespace {

double viewersSeconds(QMdiArea& area, int n, int count) {
    std::mt19937 random(n);
    std::uniform_real_distribution<double> value(-1e4, 1e4);
    zefo::DMatrix m(0, n, 0, n);
    zefo::TextArray names(0, n);
    for (int i = 1; i <= n; ++i) {
        names(i) = "COMPARTMENT NUMBER " + std::to_string(i);
        for (int j = 1; j <= n; ++j) m(i, j) = (i * j) % 3 == 0 ? 0.0 : value(random);
    }
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < count; ++k) {
        auto* viewer = new frmMatrixOut(&area);  // owned by the area
        area.addSubWindow(viewer);
        viewer->InitMatr(m, names, QStringLiteral("Input"), QStringLiteral("Input analysis"));
        QApplication::processEvents();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    area.closeAllSubWindows();
    QApplication::processEvents();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    std::printf("%-10s %8s %12s %12s\n", "n", "viewers", "per viewer", "all");
    for (auto [n, count] : {std::pair{36, 72}, std::pair{125, 250}}) {
        const double s = viewersSeconds(area, n, count);
        std::printf("%-10d %8d %10.1f ms %10.2f s\n", n, count, 1000 * s / count, s);
    }
    return 0;
}
