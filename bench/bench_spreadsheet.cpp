// Times the spreadsheet layer on a 50-compartment network workbook: the
// first call (the office process starts), then the median of one reader call
// (new instance, open, read every cell the reader reads, quit) and of one
// writer call (new instance, open, write 2,600 cells, save, quit), and of
// an open and quit alone, which is what bounds both.
#include "engine/core/GlobalVar.h"
#include "engine/core/Reader.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"
#include "support/RecordingHost.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCompartments = 50;
// An odd number, so that the median is a measured value: 11 / 2 is index 5, with five runs below
// it and five above.
constexpr int kRuns = 11;

double millis(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Returns the first sheet whose name matches under sameSheetName, as a reference to the book's own
// sheet, so writes through it reach the book. A missing sheet throws, and as main catches nothing,
// that ends the benchmark.
sheet::Sheet& sheetNamed(sheet::Workbook& book, const char* name) {
    for (sheet::Sheet* s : book.sheets())
        if (sheet::sameSheetName(s->name(), name)) return *s;
    throw sheet::SpreadsheetError(std::string("no sheet ") + name);
}

// Grows the cone spring workbook into a network of kCompartments.
void makeNetwork(sheet::Office& office, const fs::path& file) {
    auto inst = office.newInstance();
    sheet::Workbook& book = inst->open(file);
    sheet::Sheet& main = sheetNamed(book, "main");
    main.write(4, 1, double(kCompartments));
    main.write(7, 1, double(kCompartments - 10));
    for (int k = 1; k <= kCompartments; ++k) {
        main.write(9 + k, 1, double(k));
        main.write(9 + k, 2, "compartment " + std::to_string(k));
        // Column 7 is left as the fixture has it. The values differ by row and column and are
        // never zero: k = 1 with column 3 gives 4.5.
        for (int col : {3, 4, 5, 6, 8, 9}) main.write(9 + k, col, k * 1.5 + col);
    }
    sheet::Sheet& flows = sheetNamed(book, "flows");
    // Flow (i, j) lies one row and one column further on, at (i + 1, j + 1). The values run from 0
    // to 100 in tens, with some zeros among them: (1, 1) gives 10 % 11 * 10 = 100, while (1, 5)
    // gives 22 % 11 = 0.
    for (int i = 1; i <= kCompartments; ++i)
        for (int j = 1; j <= kCompartments; ++j) flows.write(i + 1, j + 1, (i * 7 + j * 3) % 11 * 10.0);
    // Saving must come before quit, because the timed calls open the file again by its path.
    book.save();
    inst->quit();
}

// Writes 52 rows by 50 columns from cell (2, 2) on, over the flows. The next round's reader
// therefore meets these values, but "main" stays untouched and the compartment count still holds.
// Adding the run number changes every cell from one round to the next.
void writerCall(sheet::Office& office, const fs::path& file, int run) {
    auto inst = office.newInstance();
    sheet::Workbook& book = inst->open(file);
    sheet::Sheet& flows = sheetNamed(book, "flows");
    for (int i = 0; i < 52; ++i)
        for (int j = 0; j < 50; ++j) flows.write(i + 2, j + 2, double(run + i * j));
    book.save();
    inst->quit();
}

struct Stats {
    double median, min, max;
};
// Takes a copy because sorting reorders it. The list must not be empty, as front, back and the
// middle element are read unchecked.
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace

int main() {
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "network50.xls";
    fs::copy_file(fs::path(ZEFO_FIXTURES) / "cone_spring.xls", file);
    // The copy takes over the fixture's permissions, which may be read-only, and the later saves
    // need write access.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

    sheet::LibreOffice office;
    // Has to be the first use of the office; otherwise the process start would be counted in the
    // build time.
    const double first = millis([&] { office.newInstance()->quit(); });
    const double build = millis([&] { makeNetwork(office, file); });

    zefo::test::RecordingHost host(&office);
    std::vector<double> reads, writes, bare;
    for (int run = 0; run < kRuns; ++run) {
        // Clearing the globals and the log makes the check below speak for this round's read
        // alone, not for values left from the round before.
        GlobalVar::Reset();
        host.log.clear();
        reads.push_back(millis([&] { QuarloMOD::ReadNetworkXls(host, file); }));
        // A read that skipped steps would give a misleadingly short time, so the benchmark stops
        // instead of reporting it.
        if (!host.log.empty() || GlobalVar::NComp != kCompartments) {
            std::fprintf(stderr, "reader failed: %s\n", host.log.report().c_str());
            return 1;
        }
        writes.push_back(millis([&] { writerCall(office, file, run); }));
        // Runs in the same round as the read and the write, so a slow spell of the machine affects
        // all three alike.
        bare.push_back(millis([&] {
            auto inst = office.newInstance();
            inst->open(file);
            inst->quit();
        }));
    }
    const Stats r = stats(reads), w = stats(writes), b = stats(bare);
    std::printf("spreadsheet layer, %d compartments, %d runs\n", kCompartments, kRuns);
    std::printf("  first call (office process start): %8.1f ms\n", first);
    std::printf("  building the workbook:             %8.1f ms\n", build);
    std::printf("  reader call  median %7.1f ms  (min %.1f, max %.1f)\n", r.median, r.min, r.max);
    std::printf("  writer call  median %7.1f ms  (min %.1f, max %.1f), 2600 cells\n", w.median, w.min, w.max);
    std::printf("  open and quit only  median %.1f ms: what bounds both calls\n", b.median);
    return 0;
}
