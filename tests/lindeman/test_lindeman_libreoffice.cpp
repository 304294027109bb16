// The cells of the trophic aggregation land in a real .xls through
// LibreOffice (three-compartment example).
#include "engine/core/GlobalVar.h"
#include "engine/cycles/NexusFind.h"
#include "engine/lindeman/Lindeman.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"
#include "support/RecordingHost.h"

#include <QTemporaryDir>
#include <QtTest>

using zefo::test::RecordingHost;
namespace G = GlobalVar;

// Runs the trophic aggregation on a small hand-built network and reads the results back from the
// saved workbook. The run works on a copy of the template in a temporary folder, takes its input
// from global model state, and writes through the LibreOffice backend. That state has to be reset
// first, then sized, then filled, and the workbook can be opened for checking only after the run
// has finished.
class TestLindemanLibreOffice : public QObject {
    Q_OBJECT
private slots:
    void cellsLandInTheWorkbook() {
        const std::filesystem::path base = std::filesystem::path(ZEFO_DATA_DIR) / "OutputBase.xls";
        if (!std::filesystem::exists(base)) QSKIP("the template OutputBase.xls is not built");
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.path().toStdString();
        const std::filesystem::path out = folder / "run.xls";
        std::filesystem::copy_file(base, out);

        sheet::LibreOffice office;
        RecordingHost host(&office);
        host.data = folder;
        G::Reset();
        Lindeman::Reset();
        NexusFind::Reset();
        G::InitArrays(3);
        G::NComp = 3;
        G::NLiving = 2;
        for (int k = 1; k <= 3; ++k) G::CompName(k) = "c" + std::to_string(k);
        // Compartments 2 and 3 feed each other, so the network contains a cycle. No exports or
        // respirations are set: compartment 1 takes in 10 but passes on only 4 + 3 = 7.
        G::Import(1) = 10;
        G::Flow(1, 2) = 4;
        G::Flow(1, 3) = 3;
        G::Flow(2, 3) = 1;
        G::Flow(3, 2) = 2;
        Lindeman::RunLindeman(host, out);

        // Opening the file again by its path in a new instance checks what was saved, not what the
        // run held in memory.
        auto instance = office.newInstance();
        sheet::Workbook& book = instance->open(out);
        sheet::Sheet* s = nullptr;
        for (sheet::Sheet* each : book.sheets())
            if (sheet::sameSheetName(each->name(), "Lindeman")) s = each;
        // The pointer stays null when no sheet name matches, and this check leaves the test before
        // it is dereferenced below.
        QVERIFY(s);
        const struct {
            int row, col;
            double value;
        } cells[] = {{30, 2, 1}, {31, 3, 1}, {3, 2, 2}, {3, 3, 1}, {15, 1, 3}, {15, 2, 1},
                     {12, 1, 10}, {12, 2, 4}, {17, 4, 2}, {18, 4, 0}, {19, 4, 0}};
        for (const auto& c : cells)
            QVERIFY2(s->read(c.row, c.col) == sheet::Value::of(c.value),
                     qPrintable(QString("(%1, %2)").arg(c.row).arg(c.col)));
        instance->quit();
    }
};

QTEST_GUILESS_MAIN(TestLindemanLibreOffice)
#include "test_lindeman_libreoffice.moc"
