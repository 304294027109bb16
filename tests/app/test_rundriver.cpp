// The run driver against a recording host, the in-memory office and a
// stand-in main window that answers the options dialog with the real dialog
// and the save dialog with a prepared name.
#include "app/RunDriver.h"
#include "platform/settings/UserSettings.h"
#include "app/frmOptionsRun.h"
#include "engine/core/GlobalVar.h"
#include "support/RecordingHost.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

using zefo::test::RecordingHost;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kAllBoxes{"ChkPartF", "ChkPartH", "ChkTotD",     "ChkTotC",
                                         "ChkInp",   "ChkOut",   "ChkCycCount", "ChkComplete",
                                         "ChkInfo",  "ChkTropic"};

// The sheets of the template, as the output workbook holds them.
const std::vector<std::string> kTemplateSheets{
    "main",          "flows",     "Partial_Feeding", "Partial_Host",   "Dependency",
    "Contribution",  "Information_Indices", "CycleAnalysis", "Residual", "CycleCount",
    "Input_Analysis", "Output_Analysis", "Lindeman", "feedingcycles",  "acycmatliv"};

// The main window as the run driver sees it. Every call goes into the
// host's event list, so the order of window calls, host calls and yields
// can be checked as one sequence.
class FakeUi : public zefo::RunUi {
public:
    explicit FakeUi(RecordingHost& host) : host_(host) {}

    bool netLoaded() const override { return loaded; }
    std::string networkPath() const override { return network; }
    // The real dialog: the boxes of `chosen` checked, the others not, then
    // "&Start Analysis".
    void showOptionsDialog() override {
        host_.events.push_back("options");
        if (optionsFail) throw std::runtime_error("the dialog cannot be shown");
        frmOptionsRun dlg;
        for (auto* box : dlg.findChildren<QCheckBox*>())
            box->setChecked(chosen.count(box->objectName().toStdString()) > 0);
        dlg.findChild<QPushButton*>(QStringLiteral("cmdStartAn"))->click();
    }
    std::optional<std::string> askOutputPath() override {
        host_.events.push_back("ask path");
        return path;
    }
    void loadProgress() override { host_.events.push_back("load progress"); }
    void focusProgress() override { host_.events.push_back("focus"); }
    void unloadProgress() override { host_.events.push_back("unload progress"); }
    void showComplete(const std::string& failures) override {
        host_.events.push_back("complete");
        completed.push_back(failures);
    }
    void setRunning(bool running) override {
        host_.events.push_back(running ? "running" : "not running");
    }

    bool loaded = true;
    std::string network;
    bool optionsFail = false;
    std::set<std::string> chosen;
    std::optional<std::string> path;
    std::vector<std::string> completed;

private:
    RecordingHost& host_;
};

// A small balanced food web: 1 plant, 2 herbivore (living), 3 detritus, with
// the cycles 1-3-1 and 1-2-3-1.
void loadNetwork() {
    GlobalVar::Reset();
    GlobalVar::InitArrays(3);
    GlobalVar::NComp = 3;
    GlobalVar::NLiving = 2;
    QuarloMOD::NetName = "Test web";
    const char* names[] = {"", "Plant", "Herbivore", "Detritus"};
    for (int i = 1; i <= 3; ++i) GlobalVar::CompName(i) = names[i];
    GlobalVar::Biomass(1) = 10;
    GlobalVar::Biomass(2) = 4;
    GlobalVar::Biomass(3) = 20;
    GlobalVar::Import(1) = 100;
    GlobalVar::Export(2) = 5;
    GlobalVar::Respir(1) = 50;
    GlobalVar::Respir(2) = 20;
    GlobalVar::Respir(3) = 25;
    GlobalVar::Flow(1, 2) = 40;
    GlobalVar::Flow(1, 3) = 30;
    GlobalVar::Flow(2, 3) = 15;
    GlobalVar::Flow(3, 1) = 20;
}

std::vector<std::string> sheetNames(const sheet::MemoryWorkbookData& book) {
    std::vector<std::string> out;
    for (const auto& s : book.sheets) out.push_back(s.name);
    return out;
}

// Whether `want` occurs in `got` in order (other events may come between).
bool inOrder(const std::vector<std::string>& got, const std::vector<std::string>& want,
             std::string* missing) {
    auto it = got.begin();
    for (const std::string& w : want) {
        it = std::find(it, got.end(), w);
        if (it == got.end()) {
            *missing = w;
            return false;
        }
        ++it;
    }
    return true;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += e + "\n";
    return s;
}

// Puts "spreadsheet" into the host's event list whenever a spreadsheet
// instance starts (each reader and writer call starts one), for as long as it
// lives; the office behind it stays the host's in-memory one.
class SpreadsheetCalls : public sheet::Office {
public:
    explicit SpreadsheetCalls(RecordingHost& host) : host_(host), previous_(&host.office()) {
        host_.useOffice(this);
    }
    ~SpreadsheetCalls() override { host_.useOffice(previous_); }
    std::unique_ptr<sheet::Instance> newInstance() override {
        host_.events.push_back("spreadsheet");
        return previous_->newInstance();
    }

private:
    RecordingHost& host_;
    sheet::Office* previous_;
};

const std::string kCycleText =
    "text ... Finding Cycles: this operation may take several hours (depending on number of "
    "compartments and conectance)";

}  // namespace

class TestRunDriver : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(settingsDir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    }

    void init() {
        zefo::userSettings(QStringLiteral("Zefo")).remove(QStringLiteral("RunOpt"));
        loadNetwork();
        work_ = std::make_unique<QTemporaryDir>();
        QVERIFY(work_->isValid());
        host_ = std::make_unique<RecordingHost>();
        host_->onYield = [this] { host_->events.push_back("yield"); };
        ui_ = std::make_unique<FakeUi>(*host_);
        out_ = fs::path(work_->path().toStdString()) / "out.xls";
        ui_->path = out_.string();
        ui_->chosen = {kAllBoxes.begin(), kAllBoxes.end()};
    }

    // No network: no dialog, no window, no workbook, and the record of an
    // earlier command is left alone.
    void nothingWithoutNetwork() {
        ui_->loaded = false;
        host_->log.add("earlier", "", "kept");
        zefo::RunAnalysis(*host_, *ui_);
        QVERIFY(host_->events.empty());
        QCOMPARE(host_->log.size(), std::size_t(1));
        QCOMPARE(host_->memory.instancesStarted, 0);
    }

    // Cancel or an empty name: the run ends right after the save dialog; the
    // choice made in the options dialog is stored all the same.
    void cancelledSaveDialog_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("empty name") << false;
    }
    void cancelledSaveDialog() {
        QFETCH(bool, cancel);
        ui_->path = cancel ? std::nullopt : std::optional<std::string>("");
        ui_->chosen = {"ChkInp", "ChkTropic"};
        zefo::RunAnalysis(*host_, *ui_);
        QCOMPARE(host_->events,
                 (std::vector<std::string>{"running", "options", "ask path", "not running"}));
        QVERIFY(host_->viewers.empty());
        QVERIFY(host_->messages.empty());
        QVERIFY(host_->memory.files.empty());
        QCOMPARE(host_->memory.instancesStarted, 0);
        QVERIFY(fs::is_empty(work_->path().toStdString()));
        QSettings s = zefo::userSettings(QStringLiteral("Zefo"));
        QCOMPARE(s.value("RunOpt/Inp").toString(), QStringLiteral("True"));
        QCOMPARE(s.value("RunOpt/Lin").toString(), QStringLiteral("True"));
        QCOMPARE(s.value("RunOpt/PartF").toString(), QStringLiteral("False"));
    }

    // A failing options dialog ends the run before the save dialog, with the
    // reason told and no "Complete!".
    void failingOptionsDialog() {
        ui_->optionsFail = true;
        zefo::RunAnalysis(*host_, *ui_);
        QCOMPARE(host_->events.size(), std::size_t(4));
        QCOMPARE(host_->events[1], std::string("options"));
        QCOMPARE(host_->events.back(), std::string("not running"));
        QCOMPARE(host_->messages.size(), std::size_t(1));
        QVERIFY(host_->messages[0].find("the dialog cannot be shown") != std::string::npos);
        QVERIFY(ui_->completed.empty());
    }

    // What the user sees of the run's pace, for runs whose analyses make no
    // spreadsheet calls of their own between the driver's: the windows
    // repaint between any two spreadsheet calls (only the three trophic
    // sheets of the last delete group go in one go, as they always did),
    // every progress text is painted before the step it announces starts,
    // and the two matrix inversions every run needs do not follow each other
    // without a repaint.
    void windowsRepaintBetweenLongSteps_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("unyieldedPairs");
        QTest::newRow("nothing chosen") << QStringList{} << 2;
        QTest::newRow("structure and information")
            << QStringList{"ChkPartF", "ChkPartH", "ChkTotD", "ChkTotC", "ChkInfo"} << 2;
        QTest::newRow("cycle count") << QStringList{"ChkCycCount"} << 2;
        QTest::newRow("structure, trophic sheets kept")
            << QStringList{"ChkPartF", "ChkTotC", "ChkTropic"} << 0;
    }
    void windowsRepaintBetweenLongSteps() {
        QFETCH(QStringList, boxes);
        QFETCH(int, unyieldedPairs);
        ui_->chosen.clear();
        for (const QString& b : boxes) ui_->chosen.insert(b.toStdString());
        bool inversionsApart = false;
        const auto recordYield = host_->onYield;
        host_->onYield = [&] {
            recordYield();
            if (GlobalVar::IntG(1, 1) != 0 && GlobalVar::IntF(1, 1) == 0) inversionsApart = true;
        };
        SpreadsheetCalls calls(*host_);
        auto& book = host_->memory.files[out_];
        for (const auto& name : kTemplateSheets) book.add(name);
        zefo::RunAnalysis(*host_, *ui_);

        // The trophic aggregation, announced last, makes calls of its own.
        std::vector<std::string> ev = host_->events;
        const auto lin = std::find(ev.begin(), ev.end(), "text ... Lindeman");
        ev.erase(lin, ev.end());
        const std::string all = joined(ev);
        QVERIFY2(std::count(ev.begin(), ev.end(), "spreadsheet") >= 2, all.c_str());

        // Spreadsheet calls that follow another one with no repaint between.
        std::vector<std::size_t> unyielded;
        bool yielded = true;
        for (std::size_t i = 0; i < ev.size(); ++i) {
            if (ev[i] == "yield") yielded = true;
            if (ev[i] != "spreadsheet") continue;
            if (!yielded) unyielded.push_back(i);
            yielded = false;
        }
        QVERIFY2(int(unyielded.size()) == unyieldedPairs, all.c_str());
        // They are the trophic group: three calls in one go.
        for (std::size_t k = 1; k < unyielded.size(); ++k)
            QVERIFY2(unyielded[k] == unyielded[k - 1] + 1, all.c_str());

        // A text set is painted before the spreadsheet call, viewer or next
        // text that follows it.
        for (std::size_t i = 0; i < ev.size(); ++i) {
            if (ev[i].rfind("text ", 0) != 0) continue;
            std::size_t j = i + 1;
            while (j < ev.size() && ev[j] != "yield" && ev[j] != "spreadsheet" &&
                   ev[j].rfind("viewer ", 0) != 0 && ev[j].rfind("text ", 0) != 0)
                ++j;
            QVERIFY2(j < ev.size() && ev[j] == "yield", (ev[i] + " not painted in\n" + all).c_str());
        }
        QVERIFY2(inversionsApart, all.c_str());
        QCOMPARE(ui_->completed.size(), std::size_t(1));
    }

    // Every option: the driver's steps, texts and viewers in their order,
    // whatever the analyses add between them (the workbook is registered in
    // the office as the template copy leaves it).
    void allOptionsInOrder() {
        auto& book = host_->memory.files[out_];
        for (const auto& name : kTemplateSheets) book.add(name);
        zefo::RunAnalysis(*host_, *ui_);
        const std::vector<std::string> want{
            "running", "options", "ask path", "load progress", "text ... Initializing Matrices",
            "viewer Partial Feeding", "text ... Saving Partial Feeding Matrix in Excel",
            "text ... Partial Host Matrix", "viewer Partial Host", "text ... Total Dependency",
            "viewer Total Dependency", "text ... Saving Total Dependency Matrix in Excel",
            "text ... Total Contribution", "viewer Total Contribution",
            "text ... Saving Total Contribution Matrix in Excel", "text ... Ascendency",
            "text ... Saving Information Indices in Excel", kCycleText, "focus", "show progress",
            "yield", "text ... Finding Cycles: Saving cycles distribution", "focus",
            "show progress", "yield", "focus", "focus", "text ... Lindeman", "show progress",
            "unload progress", "complete", "not running"};
        std::string missing;
        QVERIFY2(inOrder(host_->events, want, &missing),
                 (missing + " missing in\n" + joined(host_->events)).c_str());
        // The Lindeman text is shown without a yield before the aggregation.
        const auto lin = std::find(host_->events.begin(), host_->events.end(), "text ... Lindeman");
        QCOMPARE(*(lin + 1), std::string("show progress"));
        // Viewers hold the matrices with the compartment names.
        QVERIFY(host_->viewers.size() >= 4);
        QCOMPARE(host_->viewers[0].title, std::string("G Matrix"));
        QCOMPARE(host_->viewers[1].title, std::string("F Matrix"));
        QCOMPARE(host_->viewers[2].title, std::string("Total Dependency Matrix"));
        QCOMPARE(host_->viewers[3].title, std::string("Total Contribution Matrix"));
        QCOMPARE(host_->viewers[0].names(3), std::string("Detritus"));
        // Nothing failed, and the results went into the chosen workbook: the
        // two cycles of the web (1-3-1 and 1-2-3-1) are counted.
        QCOMPARE(ui_->completed, std::vector<std::string>{""});
        const auto* count = host_->memory.files[out_].find("CycleCount");
        QVERIFY(count);
        QCOMPARE(count->at(2, 2), sheet::Value::of(2.0));
    }

    // The sheets left in the output workbook for each option not chosen
    // alone, for none and for all. The path is registered in the office with
    // the template's sheets, so the deletions act on it whether or not the
    // template copy on disk worked.
    void deletionsPerFlag_data() {
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QStringList>("deleted");
        QTest::newRow("all chosen") << QStringList{} << QStringList{};
        QTest::newRow("PartF") << QStringList{"ChkPartF"} << QStringList{"Partial_Feeding"};
        QTest::newRow("PartH") << QStringList{"ChkPartH"} << QStringList{"Partial_Host"};
        QTest::newRow("TotDep") << QStringList{"ChkTotD"} << QStringList{"Dependency"};
        QTest::newRow("TotCon") << QStringList{"ChkTotC"} << QStringList{"Contribution"};
        QTest::newRow("Info") << QStringList{"ChkInfo"} << QStringList{"Information_Indices"};
        QTest::newRow("CycComp") << QStringList{"ChkComplete"}
                                 << QStringList{"CycleAnalysis", "Residual"};
        QTest::newRow("CycCount") << QStringList{"ChkCycCount"} << QStringList{"CycleCount"};
        QTest::newRow("Inp") << QStringList{"ChkInp"} << QStringList{"Input_Analysis"};
        QTest::newRow("Outp") << QStringList{"ChkOut"} << QStringList{"Output_Analysis"};
        QTest::newRow("Lin") << QStringList{"ChkTropic"}
                             << QStringList{"Lindeman", "feedingcycles", "acycmatliv"};
        QStringList everything;
        for (const auto& b : kAllBoxes) everything << QString::fromStdString(b);
        QTest::newRow("nothing chosen")
            << everything
            << QStringList{"Partial_Feeding", "Partial_Host", "Dependency", "Contribution",
                           "Information_Indices", "CycleAnalysis", "Residual", "CycleCount",
                           "Input_Analysis", "Output_Analysis", "Lindeman", "feedingcycles",
                           "acycmatliv"};
    }
    void deletionsPerFlag() {
        QFETCH(QStringList, off);
        QFETCH(QStringList, deleted);
        auto& book = host_->memory.files[out_];
        for (const auto& name : kTemplateSheets) book.add(name);
        for (const QString& b : off) ui_->chosen.erase(b.toStdString());
        zefo::RunAnalysis(*host_, *ui_);

        std::vector<std::string> want;
        for (const auto& name : kTemplateSheets)
            if (!deleted.contains(QString::fromStdString(name))) want.push_back(name);
        QVERIFY(host_->memory.files.count(out_));
        QCOMPARE(sheetNames(host_->memory.files[out_]), want);
        QCOMPARE(ui_->completed.size(), std::size_t(1));
    }

    // A network above the 316 compartments the cycle count takes: its sheet
    // CycleCount keeps the template's content, not the counts of the network
    // counted before it, and the failures say why.
    void noStaleCycleCount() {
        ui_->chosen = {"ChkCycCount"};
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                const int n = 317;  // a ring of flows through every compartment
                GlobalVar::Reset();
                GlobalVar::InitArrays(n);
                GlobalVar::NComp = n;
                GlobalVar::NLiving = n;
                for (int i = 1; i <= n; ++i) {
                    GlobalVar::CompName(i) = "C" + std::to_string(i);
                    GlobalVar::Flow(i, i % n + 1) = 1;
                    GlobalVar::Import(i) = GlobalVar::Respir(i) = 1;
                }
            }
            host_->memory.files.clear();
            auto& book = host_->memory.files[out_];
            for (const auto& name : kTemplateSheets) book.add(name);
            zefo::RunAnalysis(*host_, *ui_);
            const auto* count = host_->memory.files[out_].find("CycleCount");
            QVERIFY(count);
            if (round == 0) {
                QCOMPARE(count->at(2, 2), sheet::Value::of(2.0));
                continue;
            }
            QVERIFY(count->cells.empty());
            const std::string& report = ui_->completed.at(1);
            for (const char* part : {"prepare the cycle count", "at most 316 compartments",
                                     "write the sheet CycleCount", "not written, as the cycle count could not be set up"})
                QVERIFY2(report.find(part) != std::string::npos, report.c_str());
        }
    }

    // "Complete!" lists what failed; a run in which nothing failed shows it
    // plain.
    void completeWithFailures() {
        ui_->chosen = {"ChkPartF"};
        host_->memory.failStart = true;  // every writer finds no spreadsheet application
        zefo::RunAnalysis(*host_, *ui_);
        QCOMPARE(ui_->completed.size(), std::size_t(1));
        const std::string& text = ui_->completed[0];
        QVERIFY(!host_->log.empty());
        QCOMPARE(text, host_->log.report());
        QVERIFY2(text.find("start the spreadsheet application") != std::string::npos, text.c_str());
        QVERIFY2(text.find(out_.string()) != std::string::npos, text.c_str());
        QCOMPARE(host_->viewers.size(), std::size_t(1));
    }
    void completeWithoutFailures() {
        ui_->chosen.clear();
        host_->log.add("an earlier command", "", "cleared at the start of the run");
        auto& book = host_->memory.files[out_];
        for (const auto& name : kTemplateSheets) book.add(name);
        zefo::RunAnalysis(*host_, *ui_);
        QCOMPARE(ui_->completed.size(), std::size_t(1));
        QVERIFY2(ui_->completed[0].empty(), ui_->completed[0].c_str());
        // The echo of the network went into the registered workbook.
        const auto* main = host_->memory.files[out_].find("main");
        QVERIFY(main);
        QCOMPARE(main->at(2, 1), sheet::Value::of(std::string("Test web")));
        QCOMPARE(main->at(10, 2), sheet::Value::of(std::string("Plant")));
    }

    // Output workbooks the run refuses before anything is written, named
    // directly, through "." or "..", or through a symbolic link: both
    // templates of the data folder, and the network workbook that is open.
    void refusedOutputs_data() {
        QTest::addColumn<QString>("target");  // which file: a template's name, or "network"
        QTest::addColumn<QString>("how");     // "direct", "dots" or "link"
        QTest::addColumn<QString>("reason");
        const QString outTpl = QStringLiteral("OutputBase.xls"), netTpl = QStringLiteral("networkinput.xls");
        for (const QString& how : {QStringLiteral("direct"), QStringLiteral("dots"), QStringLiteral("link")}) {
            QTest::addRow("output template, %s", qPrintable(how)) << outTpl << how << "the template OutputBase.xls";
            QTest::addRow("network template, %s", qPrintable(how)) << netTpl << how << "the template networkinput.xls";
            QTest::addRow("open network, %s", qPrintable(how))
                << QStringLiteral("network") << how << "the network workbook that is open";
        }
    }
    void refusedOutputs() {
        QFETCH(QString, target);
        QFETCH(QString, how);
        QFETCH(QString, reason);
        const fs::path work = work_->path().toStdString();
        const fs::path data = work / "data";
        fs::create_directories(data / "sub");
        for (const char* name : {"OutputBase.xls", "networkinput.xls"})
            fs::copy_file(fs::path(ZEFO_DATA_DIR) / name, data / name);
        const fs::path network = work / "cone_spring.xls";
        fs::copy_file(fs::path(ZEFO_FIXTURES) / "cone_spring.xls", network);
        host_->data = data;
        ui_->network = network.string();

        const fs::path file = target == u"network" ? network : data / target.toStdString();
        fs::path chosen = file;
        if (how == u"dots") chosen = file.parent_path() / "sub" / ".." / "." / file.filename();
        if (how == u"link") {
            chosen = work / "chosen.xls";
            fs::create_symlink(file, chosen);
        }
        ui_->path = chosen.string();
        const std::string before = readAll(file);
        zefo::RunAnalysis(*host_, *ui_);

        QCOMPARE(readAll(file), before);
        QVERIFY(host_->viewers.empty());
        QVERIFY(ui_->completed.empty());
        QCOMPARE(host_->memory.instancesStarted, 0);
        QCOMPARE(host_->messages.size(), std::size_t(1));
        QVERIFY2(host_->messages[0].find(reason.toStdString()) != std::string::npos,
                 host_->messages[0].c_str());
    }

    // A results workbook of another network at the output path and no
    // template: the run computes and shows its matrices, but opens, writes
    // and saves nothing of that file, and says so.
    void noTemplateWritesNothing() {
        QTemporaryDir emptyData;
        host_->data = emptyData.path().toStdString();
        auto& earlier = host_->memory.files[out_];
        for (const auto& name : kTemplateSheets) earlier.add(name);
        earlier.find("main")->cells[{2, 1}] = sheet::Value::of(std::string("Mdloti"));
        const auto cellsBefore = earlier.find("main")->cells;
        { std::ofstream(out_, std::ios::binary) << "results of another network"; }
        zefo::RunAnalysis(*host_, *ui_);

        const auto& after = host_->memory.files[out_];
        QCOMPARE(after.saves, 0);
        QCOMPARE(sheetNames(after), kTemplateSheets);
        QVERIFY(after.sheets[0].cells == cellsBefore);
        QCOMPARE(readAll(out_), std::string("results of another network"));
        QVERIFY(host_->viewers.size() >= 4);
        QCOMPARE(ui_->completed.size(), std::size_t(1));
        const std::string& text = ui_->completed[0];
        QVERIFY2(text.find("could not create this output workbook, so nothing is written to it") != std::string::npos, text.c_str());
    }

    // No template: no output workbook, and the record says why; the viewers
    // of the structure matrices still open and "Complete!" still comes.
    void templateMissing() {
        QTemporaryDir emptyData;
        host_->data = emptyData.path().toStdString();
        ui_->chosen = {"ChkPartF", "ChkPartH"};
        zefo::RunAnalysis(*host_, *ui_);
        QCOMPARE(host_->viewers.size(), std::size_t(2));
        QCOMPARE(host_->viewers[0].caption, std::string("Partial Feeding"));
        QCOMPARE(host_->viewers[1].caption, std::string("Partial Host"));
        QVERIFY(!fs::exists(out_));
        QCOMPARE(ui_->completed.size(), std::size_t(1));
        const std::string& text = ui_->completed[0];
        QVERIFY2(text.find("create the output workbook") != std::string::npos, text.c_str());
        QVERIFY2(text.find("no output workbook could be created") != std::string::npos,
                 text.c_str());
        QVERIFY2(text.find("OutputBase.xls is missing") != std::string::npos, text.c_str());
    }

    // A template that is there but cannot be copied (the chosen folder does
    // not exist): the record gives the reason and says once that no output
    // workbook was made.
    void templateCannotBeCopied() {
        const fs::path out = fs::path(work_->path().toStdString()) / "no-such-folder" / "out.xls";
        ui_->path = out.string();
        ui_->chosen = {"ChkPartF"};
        zefo::RunAnalysis(*host_, *ui_);
        QCOMPARE(host_->viewers.size(), std::size_t(1));
        QCOMPARE(ui_->completed.size(), std::size_t(1));
        const std::string& text = ui_->completed[0];
        QVERIFY2(text.find("cannot copy " + (host_->data / "OutputBase.xls").string()) != std::string::npos,
                 text.c_str());
        const std::string phrase = "no output workbook could be created";
        const auto first = text.find(phrase);
        QVERIFY2(first != std::string::npos, text.c_str());
        QVERIFY2(text.find(phrase, first + 1) == std::string::npos, text.c_str());
    }

    // Closing the program while the run yields ends it at once: no failure,
    // no "Complete!", the progress window unloaded if it was loaded, the
    // commands enabled again.
    void interrupted_data() {
        QTest::addColumn<int>("atYield");
        QTest::addColumn<bool>("progressLoaded");
        QTest::newRow("before the workbook") << 1 << false;
        QTest::newRow("during the structure matrices") << 4 << true;
        QTest::newRow("during the deletions") << 8 << true;
    }
    void interrupted() {
        QFETCH(int, atYield);
        QFETCH(bool, progressLoaded);
        int yields = 0;
        host_->onYield = [&] {
            host_->events.push_back("yield");
            if (++yields == atYield) throw zefo::Interrupted{};
        };
        QVERIFY_THROWS_EXCEPTION(zefo::Interrupted, zefo::RunAnalysis(*host_, *ui_));
        const auto& ev = host_->events;
        QCOMPARE(std::count(ev.begin(), ev.end(), "unload progress"), progressLoaded ? 1L : 0L);
        QCOMPARE(std::count(ev.begin(), ev.end(), "complete"), 0L);
        QCOMPARE(ev.back(), std::string("not running"));
        QCOMPARE(ev[ev.size() - (progressLoaded ? 3 : 2)], std::string("yield"));
    }

private:
    QTemporaryDir settingsDir_;
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<RecordingHost> host_;
    std::unique_ptr<FakeUi> ui_;
    fs::path out_;
};

QTEST_MAIN(TestRunDriver)
#include "test_rundriver.moc"
