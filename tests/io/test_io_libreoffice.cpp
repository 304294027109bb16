// The input and output blocks of the worked example land in a real .xls
// through LibreOffice, red formatting included.
#include "engine/core/GlobalVar.h"
#include "engine/io/I_O_Analysis.h"
#include "engine/matrix/Matrix.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"
#include "support/FlatSheet.h"
#include "support/RecordingHost.h"

#include <QRegularExpression>
#include <QtTest>

using zefo::test::RecordingHost;
namespace G = GlobalVar;

// Runs a two-compartment network through the real LibreOffice backend and then checks the saved
// workbook in two ways. The matrices are computed first, because both analyses write their blocks
// from them into a temporary copy of the template. A second office instance reopens that copy to
// check texts and numbers, and once it has quit, the flat XML of the same file is searched for
// cell styles.
class TestIoLibreOffice : public QObject {
    Q_OBJECT
private slots:
    void blocksLandInTheWorkbook() {
        const std::filesystem::path base = std::filesystem::path(ZEFO_DATA_DIR) / "OutputBase.xls";
        if (!std::filesystem::exists(base)) QSKIP("the template OutputBase.xls is not built");
        QTemporaryDir dir;
        const std::filesystem::path out = std::filesystem::path(dir.path().toStdString()) / "run.xls";
        // Both analyses write into this copy, so the template keeps its content for later runs.
        std::filesystem::copy_file(base, out);

        // Declared before the host, which holds a pointer to it, so it is destroyed after the
        // host.
        sheet::LibreOffice office;
        RecordingHost host(&office);
        G::Reset();
        G::InitArrays(2);
        G::NComp = G::NLiving = 2;
        G::CompName(1) = "Algae";
        G::CompName(2) = "Fish";
        G::Import(1) = 10;
        G::Respir(1) = 4;
        G::Export(2) = 2;
        G::Respir(2) = 4;
        G::Flow(1, 2) = 6;
        Matrix::CalcGMatr(G::GMatr, G::Import);
        Matrix::CalcFMatr(G::FMatr, G::Export, G::Respir);
        Matrix::IntegralMatr(host, G::GMatr, G::IntG);
        Matrix::IntegralMatrT(host, G::FMatr, G::IntF);

        I_O_Analysis::InputAnalysis(host, out);
        I_O_Analysis::OutputAnalysis(host, out);
        QVERIFY2(host.log.empty(), host.log.report().c_str());

        auto instance = office.newInstance();
        sheet::Workbook& book = instance->open(out);
        sheet::Sheet* in = nullptr;
        sheet::Sheet* outSheet = nullptr;
        for (sheet::Sheet* s : book.sheets()) {
            if (sheet::sameSheetName(s->name(), "Input_Analysis")) in = s;
            if (sheet::sameSheetName(s->name(), "Output_Analysis")) outSheet = s;
        }
        // A failed QVERIFY returns from the slot, so neither pointer is dereferenced when its
        // sheet was not found.
        QVERIFY(in && outSheet);
        QCOMPARE(in->read(2, 1), sheet::Value::of(std::string("Input on Algae")));
        QCOMPARE(in->read(3, 4), sheet::Value::of(std::string("Normalized Unbalancement")));
        QCOMPARE(in->read(3, 7), sheet::Value::of(std::string("Fish")));
        QCOMPARE(in->read(4, 1).number, 1.0);
        // Shares of the import of 10: a respiration of 4 gives 0.4, the flow of 6 gives 0.6 and
        // the export of 2 gives 0.2. The tolerance absorbs rounding.
        QVERIFY(std::abs(in->read(4, 3).number - 0.4) < 1e-12);
        QVERIFY(std::abs(in->read(4, 7).number - 0.6) < 1e-12);
        QVERIFY(std::abs(in->read(5, 2).number - 0.2) < 1e-12);
        QCOMPARE(outSheet->read(2, 1), sheet::Value::of(std::string("Output on Fish")));
        QCOMPARE(outSheet->read(4, 7), sheet::Value::of(1.0));
        QCOMPARE(outSheet->read(5, 2), sheet::Value::of(1.0));
        instance->quit();
        QVERIFY(office.flush().empty());

        const QString xml = zefo::test::flatSheetXml(QString::fromStdString(out.string()));
        QVERIFY(!xml.isEmpty());
        using zefo::test::cellStyleProperties;
        const QString label = cellStyleProperties(xml, "Input_Analysis", 2, 1);
        // The [^;]* keeps the match inside the border property, so a red value in a later property
        // cannot satisfy it.
        QVERIFY2(label.contains(QRegularExpression("fo:border-bottom=[^;]*#ff0000")), qPrintable(label));
        for (const auto& [row, col] : {std::pair{3, 1}, {4, 3}, {5, 7}})  // corners and inside
            QVERIFY2(cellStyleProperties(xml, "Input_Analysis", row, col).contains("fo:color=#ff0000"),
                     qPrintable(QString("(%1, %2)").arg(row).arg(col)));
        // The label has a red border but not red text, and the output block must not pick up the
        // input block's colour.
        QVERIFY(!cellStyleProperties(xml, "Input_Analysis", 2, 1).contains("fo:color=#ff0000"));
        QVERIFY(!cellStyleProperties(xml, "Output_Analysis", 4, 1).contains("fo:color=#ff0000"));
    }
};

QTEST_GUILESS_MAIN(TestIoLibreOffice)
#include "test_io_libreoffice.moc"
