// Time of loading and of storing one workbook through the spreadsheet layer:
// what bounds every reader and writer call on a large output workbook.
#include "platform/spreadsheet/libreoffice/LibreOffice.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s workbook.xls\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path copy = fs::temp_directory_path() / ("bench-open-save" + fs::path(argv[1]).extension().string());
    fs::copy_file(argv[1], copy, fs::copy_options::overwrite_existing);
    sheet::LibreOffice office;
    using Clock = std::chrono::steady_clock;
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    office.newInstance()->quit();  // start the office process first
    for (int run = 0; run < 3; ++run) {
        auto t0 = Clock::now();
        auto inst = office.newInstance();
        auto& wb = inst->open(copy);
        auto t1 = Clock::now();
        wb.sheets()[0]->write(1, 1, 1.0);
        wb.save();
        auto t2 = Clock::now();
        inst->quit();
        auto t3 = Clock::now();
        std::printf("open %.0f ms, write+save %.0f ms, close %.0f ms\n", ms(t0, t1), ms(t1, t2), ms(t2, t3));
    }
    return 0;
}
