// Figures of Quarlo2's conversions: the browse load and SCOR to workbook on
// 10 MB of noise (in-memory office), and both conversions of the largest
// fixture network through LibreOffice.
#include "converter/convert/QuarloMOD.h"
#include "converter/convert/ScorFile.h"
#include "convert/ConvertSupport.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace quarlo::test;

int main() {
    QByteArray noise(10 * 1024 * 1024, '\0');
    // The fixed seed gives the same noise on every run, so timings can be compared.
    QRandomGenerator rng(1);
    for (char& c : noise) c = char(rng.bounded(256));
    // Latin-1 maps each byte to one character, so the text has 10,485,760 characters, whatever the
    // bytes.
    const QString text = QString::fromLatin1(noise);

    QElapsedTimer t;
    t.start();
    const auto loaded = QuarloMOD::LoadScorText(text);
    std::printf("load of 10 MB of noise: %lld ms, %lld preview characters\n", t.elapsed(),
                static_cast<long long>(loaded.text.size()));

    {
        Conversion run("/data");
        run.office.files["/data/networkinput.xls"] = networkTemplate();
        // Feeds on the loader's result, not the raw noise, behind two fixed opening lines.
        run.view.text = QStringLiteral("t\r\n 50 40\r\n") + loaded.text;
        // Restarted after the setup, so building the template and joining the text are not timed.
        t.restart();
        QuarloMOD::ScorToWorkbook(run.context, QStringLiteral("/out.xls"));
        std::printf("SCOR to workbook of that text (in memory): %lld ms, %zu failures recorded, %zu distinct\n",
                    t.elapsed(), run.log.size(), run.log.entries().size());
    }

    sheet::LibreOffice lo;
    QTemporaryDir dir;
    RecordingView view;
    zefo::FailureLog log;
    // One context serves all three conversions below. The last is given only an output path, so
    // its network has to come through this context from the workbook-to-SCOR runs, which must
    // therefore come first.
    QuarloMOD::ConvertContext context{lo, view, log, ZEFO_DATA_DIR};
    t.restart();
    QuarloMOD::WorkbookToScor(context, QStringLiteral(ZEFO_FIXTURES "/florida_bay_dry.xls"));
    std::printf("workbook to SCOR, florida_bay_dry (125 compartments, LibreOffice incl. start): %lld ms\n", t.elapsed());
    t.restart();
    // Same file and context as the run before, so the gap between the two figures shows roughly
    // what starting the office costs.
    QuarloMOD::WorkbookToScor(context, QStringLiteral(ZEFO_FIXTURES "/florida_bay_dry.xls"));
    std::printf("workbook to SCOR again (office running): %lld ms\n", t.elapsed());
    t.restart();
    QuarloMOD::ScorToWorkbook(context, dir.filePath(QStringLiteral("fb.xls")));
    std::printf("SCOR to workbook, florida_bay_dry: %lld ms, %zu failures\n", t.elapsed(), log.size());
    return 0;
}
