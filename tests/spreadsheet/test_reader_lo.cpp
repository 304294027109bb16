// The workbook reader through the real office on a published network: the
// model gets the values of the network's SCOR file, and the workbook on disk
// is not changed.
#include "engine/core/GlobalVar.h"
#include "engine/core/Reader.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"
#include "support/RecordingHost.h"
#include "support/FileBytes.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
namespace G = GlobalVar;

namespace {

using zefo::test::bytesOf;

}  // namespace

// Copies a workbook fixture into a temporary folder, reads it through a recording host backed by a
// LibreOffice office, and compares the outcome with literal numbers. The reader's results arrive
// by two routes, the global model and the viewer calls the host records, and both are checked.
class TestReaderLo : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function; the model is global, so it would otherwise
    // carry values over.
    void init() { G::Reset(); }

    void readsConeSpringAsItsScorFile() {
        QTemporaryDir dir;
        const fs::path file = fs::path(dir.path().toStdString()) / "cone_spring.xls";
        fs::copy_file(fs::path(ZEFO_FIXTURES) / "cone_spring.xls", file);
        const std::string before = bytesOf(file);

        // Declared before the host, which keeps only a pointer to it, so the office is destroyed
        // last.
        sheet::LibreOffice office;
        zefo::test::RecordingHost host(&office);
        QuarloMOD::ReadNetworkXls(host, file);
        QVERIFY2(host.log.empty(), host.log.report().c_str());

        // From cone_spring.dat.
        QCOMPARE(QuarloMOD::NetName, std::string("Cone Springs; units kcal m-2 yr-1"));
        QCOMPARE(int(G::NComp), 5);
        QCOMPARE(int(G::NLiving), 4);
        QCOMPARE(G::CompName(3), std::string("DETRITUS FEEDERS"));
        QCOMPARE(G::CompName(5), std::string("DETRITUS"));
        QCOMPARE(G::Biomass(5), 3579.4);
        QCOMPARE(G::Import(1), 11184.0);
        QCOMPARE(G::Import(2), 0.0);
        QCOMPARE(G::Import(5), 635.0);
        QCOMPARE(G::Export(2), 255.0);
        QCOMPARE(G::Respir(4), 203.0);
        struct Arc {
            int from, to;
            double flow;
        };
        const Arc arcs[] = {{1, 5, 8881}, {2, 3, 75},  {2, 5, 1600}, {3, 4, 370},
                            {3, 5, 200},  {4, 5, 167}, {5, 2, 5205}, {5, 3, 2309}};
        // Sums all 25 cells, so a stray flow shows even where no arc is listed: the eight arcs add
        // up to 18807.
        double total = 0;
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 5; ++j) total += G::Flow(i, j);
        double expected = 0;
        for (const Arc& a : arcs) {
            QCOMPARE(G::Flow(a.from, a.to), a.flow);
            expected += a.flow;
        }
        QCOMPARE(total, expected);  // and no flow besides these

        QCOMPARE(host.viewers.size(), std::size_t(1));
        // The viewer's matrix is indexed like Flow, source first: this is the arc from 5 to 2.
        QCOMPARE(host.viewers[0].values(5, 2), 5205.0);
        QVERIFY(bytesOf(file) == before);
    }
};

QTEST_GUILESS_MAIN(TestReaderLo)
#include "test_reader_lo.moc"
