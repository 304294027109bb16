// Fuzzes the SCOR reading of Quarlo2 with libFuzzer: the browse button's
// load, the line routines and SCOR to workbook against the in-memory office,
// then the workbook written converted to SCOR and back again. Any crash,
// sanitizer report, write outside the counted block, or disagreement below
// aborts the run.
#include "converter/convert/QuarloMOD.h"
#include "converter/convert/ScorFile.h"
#include "converter/convert/ScorLines.h"
#include "converter/convert/ScorText.h"
#include "convert/ConvertSupport.h"
#include "base/core/CellValue.h"

#include <cstdio>
#include <cstdlib>

using namespace quarlo::test;

namespace {

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_scor: %s\n", what);
    std::abort();
}

const std::filesystem::path kTemplate = "/data/networkinput.xls";

// The template with every compartment number of column A, so that a
// workbook converted back to SCOR has an index on every value line.
const sheet::MemoryWorkbookData& fullTemplate() {
    static const sheet::MemoryWorkbookData t = [] {
        auto wb = networkTemplate();
        for (int k = 1; k <= 40; ++k) put(wb.sheets[0], 9 + k, 1, double(k));
        return wb;
    }();
    return t;
}

sheet::MemoryWorkbookData scorToWorkbook(const QString& text, zefo::FailureLog& log) {
    sheet::MemoryOffice office;
    office.files[kTemplate] = fullTemplate();
    RecordingView view;
    view.text = text;
    QuarloMOD::ConvertContext context{office, view, log, "/data"};
    QuarloMOD::ScorToWorkbook(context, QStringLiteral("/out.xls"));
    require(view.text == text, "the preview was changed");
    auto it = office.files.find("/out.xls");
    require(it != office.files.end(), "no workbook saved");
    require(office.files[kTemplate].saves == fullTemplate().saves, "the template was saved");
    return it->second;
}

double number(const sheet::MemorySheetData& s, int r, int c) { return zefo::cellNumber(s.at(r, c)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));

    // The load: lines without CR or LF and without blanks at either end.
    const QuarloMOD::LoadedScor loaded = QuarloMOD::LoadScorText(text);
    require(loaded.text.isEmpty() || loaded.text.endsWith(QStringLiteral("\r\n")), "load: no line end at the end");
    for (const QString& line : loaded.text.split(QStringLiteral("\r\n"))) {
        require(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), "load: a line break in a line");
        require(!line.startsWith(QLatin1Char(' ')) && !line.endsWith(QLatin1Char(' ')), "load: blanks at an end");
    }

    // The fast line taker agrees with PopLine.
    if (size < 2048) {
        QString popped = text;
        QuarloMOD::ScorLines lines(text);
        for (int k = 0; k < 8; ++k) {
            require(lines.pop() == QuarloMOD::PopLine(popped), "ScorLines and PopLine differ");
            require(lines.rest() == popped, "ScorLines and PopLine leave different rests");
        }
    }

    // SCOR to workbook writes only inside the block its count allows.
    QuarloMOD::Reset();
    zefo::FailureLog log;
    const sheet::MemoryWorkbookData first = scorToWorkbook(text, log);
    const auto* main = const_cast<sheet::MemoryWorkbookData&>(first).find("main");
    const auto* flows = const_cast<sheet::MemoryWorkbookData&>(first).find("flows");
    require(main && flows, "sheets lost");
    const double n = number(*main, 4, 1);
    require(n <= QuarloMOD::kMaxCompartments, "count above the cap");
    for (const auto& [rc, v] : main->cells)
        if (rc.first >= 10 && rc.second >= 2 && rc.second <= 6)
            require(rc.first <= 9 + n, "main: a row outside the count written");
    for (const auto& [rc, v] : flows->cells)
        if (rc != std::pair{1, 1})
            require(rc.first >= 2 && rc.second >= 2 && rc.first <= 1 + n && rc.second <= 1 + n,
                    "flows: a cell outside the count written");
    // The same text loaded through the browse button converts as well.
    zefo::FailureLog ignored;
    scorToWorkbook(loaded.text, ignored);

    // The workbook written goes to SCOR and back to the same numbers, to
    // the three digits of the SCOR value text.
    if (n < 1 || n > 30) return 0;
    sheet::MemoryOffice office;
    office.files["/first.xls"] = first;
    RecordingView view;
    zefo::FailureLog toScorLog;
    QuarloMOD::ConvertContext context{office, view, toScorLog, "/data"};
    QuarloMOD::WorkbookToScor(context, QStringLiteral("/first.xls"));
    zefo::FailureLog backLog;
    sheet::MemoryWorkbookData second = scorToWorkbook(view.text, backLog);
    auto* main2 = second.find("main");
    auto* flows2 = second.find("flows");
    auto scor = [](double x) {
        if (x == 0 || std::abs(x) > 1e307) return x;
        return *QuarloMOD::ReadScorNumber(QuarloMOD::ValueText(x));
    };
    auto inRange = [](double x) { return x == 0 || std::abs(x) <= 1e307; };
    require(number(*main2, 4, 1) == n, "round trip: count differs");
    require(number(*main2, 7, 1) == number(*main, 7, 1), "round trip: living count differs");
    const int count = int(n);
    for (int k = 1; k <= count; ++k) {
        require(zefo::cellText(main2->at(9 + k, 2)) == std::to_string(k) + "-" + zefo::cellText(main->at(9 + k, 2)),
                "round trip: name differs");
        for (int c = 3; c <= 6; ++c) {
            const double x = number(*main, 9 + k, c);
            if (inRange(x)) require(number(*main2, 9 + k, c) == scor(x), "round trip: value differs");
        }
    }
    for (int i = 1; i <= count; ++i)
        for (int j = 1; j <= count; ++j) {
            const double x = number(*flows, i + 1, j + 1);
            if (inRange(x)) require(number(*flows2, i + 1, j + 1) == scor(x), "round trip: flow differs");
        }
    return 0;
}
