// Whole runs against a real LibreOffice: the output workbook a run leaves is
// the same whether every save is stored at once or all are joined into one
// store at the run's end.
#include "app/RunDriver.h"
#include "engine/core/GlobalVar.h"
#include "platform/spreadsheet/libreoffice/LibreOffice.h"
#include "support/RecordingHost.h"
#include "support/ScorFixture.h"
#include "support/ScriptedRunUi.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;
namespace G = GlobalVar;

namespace {

// Both workbooks as flat OpenDocument text, one office start for the two,
// without the parts that tell when and by what they were written.
std::pair<QString, QString> flatTexts(const QString& a, const QString& b) {
    QTemporaryDir dir;
    QProcess soffice;
    // The profile lives in the temporary folder, so this process starts an office of its own
    // instead of handing the files to one already running under the user's profile.
    soffice.start("/usr/bin/soffice", {"--headless", "--norestore", "--nolockcheck",
                                       "-env:UserInstallation=file://" + dir.filePath("profile"), "--convert-to",
                                       "fods", "--outdir", dir.path(), a, b});
    // Waits up to 240000 ms, which is four minutes. A failed start, a timeout or a non-zero exit
    // code gives two empty texts, which the caller has to tell apart from a real match.
    if (!soffice.waitForFinished(240000) || soffice.exitCode() != 0) return {};
    auto text = [&](const QString& workbook) {
        // The converter names its result after the input, so immediate.xls becomes immediate.fods.
        // The two workbooks therefore need different base names, or one result would replace the
        // other.
        QFile flat(dir.filePath(QFileInfo(workbook).completeBaseName() + ".fods"));
        if (!flat.open(QIODevice::ReadOnly)) return QString();
        QString xml = QString::fromUtf8(flat.readAll());
        // The element spans several lines, and without DotMatchesEverythingOption the dot would
        // stop at the first line break and leave it in.
        xml.remove(QRegularExpression("<office:meta>.*</office:meta>",
                                      QRegularExpression::DotMatchesEverythingOption));
        xml.remove(QRegularExpression("<office:settings>.*</office:settings>",
                                      QRegularExpression::DotMatchesEverythingOption));
        return xml;
    };
    return {text(a), text(b)};
}

}  // namespace

class TestRunStores : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    fs::path data;
    // Empty until initTestCase has found the template; after that, one office of each kind serves
    // all data rows.
    std::optional<sheet::LibreOffice> immediate, joined;

    // One run of cone_spring with the options given, into `out`.
    std::string run(sheet::Office& office, const QStringList& options, const fs::path& out) {
        // The network lives in globals shared by the whole process, so it is reset and loaded
        // again for each run; the second run must not start from what the first one left there.
        G::Reset();
        zefo::test::loadScor(zefo::test::scorFixture("cone_spring"));
        zefo::test::RecordingHost host(&office);
        host.data = data;
        std::vector<std::string> keys;
        for (const QString& o : options) keys.push_back(o.toStdString());
        zefo::test::ScriptedRunUi ui(out.string(), keys);
        zefo::RunAnalysis(host, ui);
        return ui.failures;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        data = fs::path(dir.path().toStdString()) / "data";
        fs::create_directories(data);
        const fs::path base = fs::path(ZEFO_DATA_DIR) / "OutputBase.xls";
        // A skip here skips all rows and leaves both offices empty; resetting them in
        // cleanupTestCase then does nothing.
        if (!fs::exists(base)) QSKIP("the template OutputBase.xls is not built");
        fs::copy_file(base, data / "OutputBase.xls");
        sheet::LibreOffice::Options now;
        now.storeInterval = std::chrono::milliseconds(0);  // every save stored at once
        immediate.emplace(now);
        sheet::LibreOffice::Options late;
        late.storeInterval = std::chrono::hours(1);  // every save joined until the run's end
        joined.emplace(late);
    }
    void cleanupTestCase() {
        immediate.reset();
        joined.reset();
    }

    void sameWorkbookHoweverStoresAreJoined_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("no analysis: every sheet deleted") << QStringList{};
        QTest::newRow("structure matrices") << QStringList{"PartF", "PartH", "TotDep", "TotCon"};
        QTest::newRow("information indices and cycle count") << QStringList{"Info", "CycCount"};
        QTest::newRow("complete cycle analysis") << QStringList{"CycComp"};
        QTest::newRow("input and output analyses: borders and fonts") << QStringList{"Inp", "Outp"};
        QTest::newRow("trophic aggregation") << QStringList{"Lin"};
        QTest::newRow("every analysis") << QStringList{"PartF", "PartH", "TotDep",  "TotCon", "Info",
                                                       "CycCount", "CycComp", "Inp", "Outp",  "Lin"};
    }
    void sameWorkbookHoweverStoresAreJoined() {
        QFETCH(QStringList, options);
        // These names stay the same for every row and differ in their base names, as flatTexts
        // needs.
        const fs::path a = fs::path(dir.path().toStdString()) / "immediate.xls";
        const fs::path b = fs::path(dir.path().toStdString()) / "joined.xls";
        const std::string failedA = run(*immediate, options, a);
        const std::string failedB = run(*joined, options, b);
        // The failure texts only have to agree; they are not required to be empty.
        QCOMPARE(failedB, failedA);
        const auto [textA, textB] = flatTexts(QString::fromStdString(a.string()), QString::fromStdString(b.string()));
        // Two failed conversions would compare equal, so an empty text is ruled out first. textB
        // needs no such check, because it must equal textA.
        QVERIFY(!textA.isEmpty());
        QVERIFY(textA.contains("table:name=\"main\""));
        QVERIFY(textA == textB);
    }
};

// No window is opened here, as ScriptedRunUi answers for the user, so the test runs without a
// display.
QTEST_GUILESS_MAIN(TestRunStores)
#include "test_run_stores_lo.moc"
