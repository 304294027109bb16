// The published networks of tests/fixtures through real LibreOffice: each
// workbook converted to SCOR and back gives the same counts, values and
// flows (values to the three digits of the SCOR text, names with their
// "k-" prefix), and the SCOR text holds what the fixture's own .dat holds.
#include "converter/convert/QuarloMOD.h"
#include "converter/convert/ScorText.h"
#include "convert/ConvertSupport.h"
#include "base/core/CellValue.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace quarlo::test;

namespace {

// What a network workbook holds, read cell by cell.
struct Network {
    int n = 0, living = 0;
    std::vector<std::string> numbers, names;    // column A and B texts, rows 10..n+9
    std::vector<std::array<double, 4>> values;  // C..F
    std::vector<std::vector<double>> flows;     // [i][j], from i+1 to j+1
};

// Opens the workbook in an instance of its own and copies all it needs into net before quitting,
// so the result does not depend on the instance any more.
Network readNetwork(sheet::Office& office, const std::filesystem::path& path) {
    Network net;
    auto instance = office.newInstance();
    instance->open(path);
    sheet::Sheet* main = nullptr;
    sheet::Sheet* flows = nullptr;
    for (sheet::Sheet* s : instance->workbooks().front()->sheets()) {
        if (sheet::sameSheetName(s->name(), "main")) main = s;
        if (sheet::sameSheetName(s->name(), "flows")) flows = s;
    }
    // Without this check a workbook lacking either sheet would lead to reads through a null
    // pointer; the exception names the path instead.
    if (!main || !flows) throw std::runtime_error("no sheets main and flows in " + path.string());
    net.n = int(zefo::cellNumber(main->read(4, 1)));
    net.living = int(zefo::cellNumber(main->read(7, 1)));
    for (int k = 1; k <= net.n; ++k) {
        // Compartment k stands in row 9 + k, so the first is in row 10, while the vectors count
        // from 0.
        net.numbers.push_back(zefo::cellText(main->read(9 + k, 1)));
        net.names.push_back(zefo::cellText(main->read(9 + k, 2)));
        std::array<double, 4> v{};
        for (int c = 0; c < 4; ++c) v[c] = zefo::cellNumber(main->read(9 + k, 3 + c));
        net.values.push_back(v);
    }
    net.flows.assign(net.n, std::vector<double>(net.n, 0.0));
    // Row 1 and column 1 of the sheet hold labels, hence the shift by one. The flow from 1 to 2 is
    // read at row 2, column 3 and kept in flows[0][1].
    for (int i = 1; i <= net.n; ++i)
        for (int j = 1; j <= net.n; ++j) net.flows[i - 1][j - 1] = zefo::cellNumber(flows->read(i + 1, j + 1));
    instance->quit();
    return net;
}

// A value as the SCOR text carries it: three significant digits.
double throughScor(double x) { return x == 0 ? 0 : *QuarloMOD::ReadScorNumber(QuarloMOD::ValueText(x)); }

}  // namespace

// Each fixture is converted to text, back to a workbook, and compared with its source; then its
// .dat is converted in memory and compared with that result. The rows share one LibreOffice, held
// in an optional so that it can be started and ended at fixed points.
class TestRoundTrip : public QObject {
    Q_OBJECT
    std::optional<sheet::LibreOffice> office_;
    QTemporaryDir dir_;

private slots:
    void initTestCase() { office_.emplace(); }
    void cleanupTestCase() { office_.reset(); }

    // The rows come from the folder, so a new .xls is tested without a change here, but it needs a
    // .dat with the same stem beside it.
    void fixtures_data() {
        QTest::addColumn<QString>("stem");
        const QStringList xls = QDir(QStringLiteral(ZEFO_FIXTURES)).entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
        // An empty or wrong folder has to fail here, or the test would have no network to convert.
        QVERIFY(!xls.isEmpty());
        for (const QString& f : xls) QTest::newRow(qPrintable(f)) << QFileInfo(f).completeBaseName();
    }
    void fixtures() {
        QFETCH(QString, stem);
        const QString source = QStringLiteral(ZEFO_FIXTURES "/") + stem + QStringLiteral(".xls");
        const QString back = dir_.filePath(stem + QStringLiteral(".xls"));
        QuarloMOD::Reset();

        RecordingView view;
        zefo::FailureLog log;
        QuarloMOD::ConvertContext context{*office_, view, log, ZEFO_DATA_DIR};
        // The text passes from one conversion to the other through view: this call leaves it in
        // view.text and ScorToWorkbook reads it from there, so the order matters.
        QuarloMOD::WorkbookToScor(context, source);
        // Skipped failures are recorded, not thrown, so the log has to be checked after each
        // conversion; the report becomes the failure message.
        QVERIFY2(log.empty(), log.report().c_str());
        const QString scor = view.text;
        QVERIFY(scor.endsWith(QStringLiteral("\r\n -1 -1 0.")));
        QuarloMOD::ScorToWorkbook(context, back);
        QVERIFY2(log.empty(), log.report().c_str());

        const Network a = readNetwork(*office_, source.toStdString());
        const Network b = readNetwork(*office_, back.toStdString());
        QCOMPARE(b.n, a.n);
        QCOMPARE(b.living, a.living);
        for (int k = 0; k < a.n; ++k) {
            // A source row with 3 in column A and Cod in column B comes back with the name
            // "3-Cod".
            QCOMPARE(b.names[k], a.numbers[k] + "-" + a.names[k]);
            // Exact comparison works because the expected value goes through the same writing and
            // reading as the converted one.
            for (int c = 0; c < 4; ++c) QCOMPARE(b.values[k][c], throughScor(a.values[k][c]));
        }
        for (int i = 0; i < a.n; ++i)
            for (int j = 0; j < a.n; ++j) QCOMPARE(b.flows[i][j], throughScor(a.flows[i][j]));

        // The fixture's own .dat (LF line ends) read the same way holds the
        // same entries, to the three digits of our text.
        QFile dat(QStringLiteral(ZEFO_FIXTURES "/") + stem + QStringLiteral(".dat"));
        QVERIFY(dat.open(QIODevice::ReadOnly));
        sheet::MemoryOffice memory;
        // The key comes from TemplatePath with the same folder as datContext, so the conversion
        // finds the template in memory.
        memory.files[QuarloMOD::TemplatePath("/data")] = networkTemplate();
        RecordingView datView;
        // The conversion expects lines ending in CR LF. The replacement relies on a .dat with bare
        // LF, since an existing CR LF would become CR CR LF.
        datView.text = QString::fromLatin1(dat.readAll()).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QuarloMOD::ConvertContext datContext{memory, datView, log, "/data"};
        QuarloMOD::ScorToWorkbook(datContext, QStringLiteral("/out.xls"));
        QVERIFY2(log.empty(), log.report().c_str());
        auto& fromDat = memory.files["/out.xls"];
        auto* m = fromDat.find("main");
        auto* f = fromDat.find("flows");
        QCOMPARE(int(m->at(4, 1).number), a.n);
        QCOMPARE(int(m->at(7, 1).number), a.living);
        // Rounding to three digits moves a value by at most half a percent, as when 1.004 becomes
        // 1.00. The bound is relative to the larger value: two zeros agree, but zero and any other
        // number do not.
        auto near = [](double x, double y) { return std::abs(x - y) <= 0.005 * std::max(std::abs(x), std::abs(y)); };
        // Compared with b, not a, because b has also been through the three-digit text.
        for (int k = 1; k <= a.n; ++k)
            for (int c = 0; c < 4; ++c)
                QVERIFY2(near(zefo::cellNumber(m->at(9 + k, 3 + c)), b.values[k - 1][c]),
                         qPrintable(QStringLiteral("row %1 column %2").arg(9 + k).arg(3 + c)));
        for (int i = 1; i <= a.n; ++i)
            for (int j = 1; j <= a.n; ++j)
                QVERIFY2(near(zefo::cellNumber(f->at(i + 1, j + 1)), b.flows[i - 1][j - 1]),
                         qPrintable(QStringLiteral("flow %1 to %2").arg(i).arg(j)));
    }
};

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "test_roundtrip.moc"
