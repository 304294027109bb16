#include "app/RunDriver.h"

#include "app/report/SaveToXls.h"
#include "base/files/Files.h"
#include "engine/core/GlobalVar.h"
#include "engine/cycles/LoopFindB.h"
#include "engine/cycles/NexusFind.h"
#include "engine/io/I_O_Analysis.h"
#include "engine/lindeman/Lindeman.h"
#include "engine/matrix/Matrix.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace zefo {

namespace {

namespace fs = std::filesystem;
using namespace GlobalVar;

// When the deletion of a group of sheets yields to the window system.
enum class DeleteYield {
    Always,       // once after the group, whether its option was chosen or not
    EachDeleted,  // after each sheet deleted, nothing when the option was chosen
    Never,
};

struct DeleteGroup {
    const bool* flag;  // the group's sheets are deleted when this is False
    std::array<std::string_view, 3> sheets;  // in order; unused entries empty
    DeleteYield yield;
};

// The sheets of each analysis not chosen, group by group in the order they
// are deleted; the names are passed exactly as written here (the writers
// match them ignoring case). The third Lindeman sheet is "acycmatliv", the
// name under which the living network's cycle removal writes its residual
// flows, so a run without the trophic aggregation leaves no empty sheet of it.
constexpr std::array<DeleteGroup, 10> kDeleteGroups{{
    {&OptPartF, {"Partial_Feeding"}, DeleteYield::Always},
    {&OptPartH, {"Partial_Host"}, DeleteYield::Always},
    {&OptTotDep, {"Dependency"}, DeleteYield::Always},
    {&OptTotCon, {"Contribution"}, DeleteYield::Always},
    {&OptInfo, {"Information_Indices"}, DeleteYield::Always},
    {&OptCycComp, {"cycleanalysis", "residual"}, DeleteYield::EachDeleted},
    {&OptCycCount, {"cyclecount"}, DeleteYield::Always},
    {&OptInp, {"Input_analysis"}, DeleteYield::Always},
    {&OptOutp, {"output_analysis"}, DeleteYield::Always},
    {&OptLin, {"lindeman", "feedingcycles", "acycmatliv"}, DeleteYield::Never},
}};

constexpr std::string_view kNoWorkbook = "no output workbook could be created";

// Keeps the commands that could start a second run disabled for as long as
// this run lasts, however it ends.
class RunningGuard {
public:
    explicit RunningGuard(RunUi& ui) : ui_(ui) { ui_.setRunning(true); }
    ~RunningGuard() { ui_.setRunning(false); }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    RunUi& ui_;
};

// Unloads the progress window if the run leaves early (the program closing
// while the run yields); the ordinary end unloads it itself.
class ProgressGuard {
public:
    explicit ProgressGuard(RunUi& ui) : ui_(ui) {}
    ~ProgressGuard() {
        if (loaded_) {
            try {
                ui_.unloadProgress();
            } catch (...) {
                // Already on the way out; nothing more to do.
            }
        }
    }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;
    void loaded() { loaded_ = true; }
    void unload() {
        loaded_ = false;
        ui_.unloadProgress();
    }

private:
    RunUi& ui_;
    bool loaded_ = false;
};

// After a failed template copy the file at the output path, if there is one,
// is not this run's (another network's results, say). The later steps still
// compute and open their windows, but through this office the output file
// cannot be opened, so none of them writes into it or saves it; each writer
// records that it found no output workbook.
class InstanceWithoutOutput final : public sheet::Instance {
public:
    InstanceWithoutOutput(std::unique_ptr<sheet::Instance> inner, fs::path out)
        : inner_(std::move(inner)), out_(std::move(out)) {}
    sheet::Workbook& open(const fs::path& path) override {
        if (files::SameFile(path, out_))
            throw sheet::SpreadsheetError(
                "the run could not create this output workbook, so nothing is written to it");
        return inner_->open(path);
    }
    std::vector<sheet::Workbook*> workbooks() override { return inner_->workbooks(); }
    void setAlerts(bool on) override { inner_->setAlerts(on); }
    void show() override { inner_->show(); }
    void quit() override { inner_->quit(); }

private:
    std::unique_ptr<sheet::Instance> inner_;
    fs::path out_;
};

class OfficeWithoutOutput final : public sheet::Office {
public:
    OfficeWithoutOutput(sheet::Office& inner, fs::path out) : inner_(inner), out_(std::move(out)) {}
    std::unique_ptr<sheet::Instance> newInstance() override {
        return std::make_unique<InstanceWithoutOutput>(inner_.newInstance(), out_);
    }
    std::vector<sheet::StoreFailure> flush() override { return inner_.flush(); }

private:
    sheet::Office& inner_;
    fs::path out_;
};

// The program's host with the office above in place of its own.
class HostWithoutOutput final : public Host {
public:
    HostWithoutOutput(Host& inner, const fs::path& out) : inner_(inner), office_(inner.office(), out) {}
    void showMatrix(const DMatrix& values, const TextArray& names, std::string_view caption,
                    std::string_view title, bool maximised) override {
        inner_.showMatrix(values, names, caption, title, maximised);
    }
    void setProgressText(std::string_view text) override { inner_.setProgressText(text); }
    std::string progressText() const override { return inner_.progressText(); }
    void showProgress() override { inner_.showProgress(); }
    void showCycleLog() override { inner_.showCycleLog(); }
    void appendCycleLog(std::string_view text) override { inner_.appendCycleLog(text); }
    void messageBox(std::string_view text) override { inner_.messageBox(text); }
    void yield() override { inner_.yield(); }
    void setWaitCursor(bool on) override { inner_.setWaitCursor(on); }
    sheet::Office& office() override { return office_; }
    FailureLog& failures() override { return inner_.failures(); }
    fs::path dataFolder() const override { return inner_.dataFolder(); }

private:
    Host& inner_;
    OfficeWithoutOutput office_;
};

// One run from the save dialog on: every step that fails is recorded and
// skipped, and the run goes on with the next one.
class Run {
public:
    Run(Host& host, RunUi& ui, fs::path output)
        : host_(&host), ui_(ui), out_(std::move(output)), withoutOutput_(host, out_) {}

    void execute();

private:
    void text(std::string_view t) {
        step("set the progress text", [&] { host().setProgressText(t); });
    }
    void show() {
        step("show the progress window", [&] { host().showProgress(); });
    }
    void focus() {
        step("give the progress window the focus", [&] { ui_.focusProgress(); });
    }
    // Yielding is no step to skip: it throws only when the program closes.
    void yield() { host().yield(); }
    void viewer(const DMatrix& m, std::string_view caption, std::string_view title) {
        step("open the viewer " + std::string(caption),
             [&] { host().showMatrix(m, CompName, caption, title); });
    }
    void saveMatrix(std::string_view sheet, const DMatrix& m) {
        step("write the sheet " + std::string(sheet),
             [&] { SaveToXls::SaveMatrix(host(), sheet, out_, m); });
    }

    Host& host() { return *host_; }

    void createWorkbook();
    void structureMatrices();
    void deleteUnchosenSheets();
    void analyses();

    // The program's host until the output workbook could not be created,
    // then withoutOutput_.
    Host* host_;
    RunUi& ui_;
    fs::path out_;
    HostWithoutOutput withoutOutput_;
    // Runs one step, recording its failure against the output workbook.
    FileSteps step{host_->failures(), out_.string()};
};

// The output workbook from the template. A failure here means that no
// output workbook exists; the record says so once, and why in plain words.
void Run::createWorkbook() {
    const bool created = step("create the output workbook", [&] {
        try {
            SaveToXls::CreateOutputXls(host(), out_);
        } catch (const std::exception& e) {
            const std::string what = e.what();
            if (what.find(kNoWorkbook) != std::string::npos) throw;
            const fs::path tpl = host().dataFolder() / files::kOutputTemplate;
            std::error_code ec;
            const std::string why =
                fs::exists(tpl, ec) ? what : "the template " + tpl.string() + " is missing";
            throw std::runtime_error(std::string(kNoWorkbook) + ": " + why);
        }
    });
    if (!created) host_ = &withoutOutput_;
}

// The structure matrices every run needs; FMatr is held transposed afterwards.
void Run::structureMatrices() {
    step("compute the partial feeding matrix", [&] { Matrix::CalcGMatr(GMatr, Import); });
    yield();
    step("compute the partial host matrix", [&] { Matrix::CalcFMatr(FMatr, Export, Respir); });
    step("compute the integral feeding matrix", [&] { Matrix::IntegralMatr(host(), GMatr, IntG); });
    yield();
    step("compute the integral host matrix", [&] { Matrix::IntegralMatrT(host(), FMatr, IntF); });
}

// Deletes the sheets of every analysis not chosen, group by group.
void Run::deleteUnchosenSheets() {
    for (const DeleteGroup& group : kDeleteGroups) {
        const bool remove = !*group.flag;
        for (std::string_view sheet : group.sheets) {
            if (sheet.empty() || !remove) continue;
            step("delete the sheet " + std::string(sheet),
                 [&] { SaveToXls::DeleteSheet(host(), sheet, out_); });
            if (group.yield == DeleteYield::EachDeleted) yield();
        }
        if (group.yield == DeleteYield::Always) yield();
    }
}

// The chosen analyses in their fixed order; later ones read what the
// earlier ones leave in the model. The progress texts are the program's own,
// "conectance" included: they are kept exactly as users know them.
void Run::analyses() {
    if (OptPartF) {
        viewer(GMatr, "Partial Feeding", "G Matrix");
        text("... Saving Partial Feeding Matrix in Excel");
        show();
        yield();
        saveMatrix("Partial_Feeding", GMatr);
    }
    if (OptPartH) {
        text("... Partial Host Matrix");
        focus();
        show();
        yield();
        viewer(FMatr, "Partial Host", "F Matrix");
        saveMatrix("Partial_Host", FMatr);
    }
    if (OptTotDep) {
        text("... Total Dependency");
        show();
        yield();
        step("compute the total dependency matrix", [&] { Matrix::TotalDepend(host(), TotDepMatr); });
        viewer(TotDepMatr, "Total Dependency", "Total Dependency Matrix");
        text("... Saving Total Dependency Matrix in Excel");
        focus();
        show();
        yield();
        saveMatrix("Dependency", TotDepMatr);
    }
    if (OptTotCon) {
        text("... Total Contribution");
        show();
        yield();
        step("compute the total contribution matrix", [&] { Matrix::TotalContrib(host(), TotConMatr); });
        viewer(TotConMatr, "Total Contribution", "Total Contribution Matrix");
        text("... Saving Total Contribution Matrix in Excel");
        show();
        yield();
        saveMatrix("Contribution", TotConMatr);
    }
    if (OptInfo) {
        text("... Ascendency");
        show();
        yield();
        step("compute the information indices", [] { Matrix::InfoIndices(); });
        text("... Saving Information Indices in Excel");
        show();
        yield();
        step("write the sheet Information_Indices",
             [&] { SaveToXls::SaveInfoIndices(host(), "Information_Indices", out_, InfoInd); });
    }
    if (OptCycCount) {
        text("... Finding Cycles: this operation may take several hours (depending on number of "
             "compartments and conectance)");
        focus();
        show();
        yield();
        // A count that cannot be set up (a network too large for it) has no
        // results: its sheet is left as the template has it rather than
        // given the counts of an earlier network.
        const bool prepared = step("prepare the cycle count", [&] { LoopFindB::InitLoopSearch(host(), FMatr); });
        if (prepared) step("count the cycles", [&] { LoopFindB::CountCycles(host()); });
        text("... Finding Cycles: Saving cycles distribution");
        focus();
        show();
        yield();
        if (prepared)
            step("write the sheet CycleCount", [&] { SaveToXls::SaveCycleCount(host(), out_); });
        else
            step.add("write the sheet CycleCount", "not written, as the cycle count could not be set up");
    }
    if (OptCycComp) {
        step("run the complete cycle analysis", [&] {
            NexusFind::RemoveCycles(host(), Flow, ResidFlow, out_, "CycleAnalysis", "Residual");
        });
    }
    focus();
    if (OptInp) step("run the input analysis", [&] { I_O_Analysis::InputAnalysis(host(), out_); });
    if (OptOutp) step("run the output analysis", [&] { I_O_Analysis::OutputAnalysis(host(), out_); });
    focus();
    if (OptLin) {
        text("... Lindeman");
        show();
        step("run the trophic aggregation", [&] { Lindeman::RunLindeman(host(), out_); });
    }
}

// The run once the output workbook is named: create it, open the progress
// window, compute the structure matrices, delete the sheets not chosen, run
// the chosen analyses, save, close the progress window and tell the user
// "Complete!" with whatever failed.
void Run::execute() {
    yield();
    createWorkbook();
    yield();

    ProgressGuard progress(ui_);
    step("open the progress window", [&] {
        ui_.loadProgress();
        progress.loaded();
    });
    text("... Initializing Matrices");
    focus();
    yield();

    structureMatrices();
    deleteUnchosenSheets();
    analyses();
    // The office holds saves back; the workbook is complete only once they are in its file.
    step("save the output workbook", [&] { sheet::flushInto(host_->office(), host_->failures()); });

    step("close the progress window", [&] { progress.unload(); });
    const FailureLog& log = host().failures();
    const std::string failed = log.empty() ? std::string() : log.report();
    step("show the closing message", [&] { ui_.showComplete(failed); });
}

}  // namespace

void RunAnalysis(Host& host, RunUi& ui) {
    if (!ui.netLoaded()) return;
    RunningGuard running(ui);

    // The options dialog stands outside the skipping of the later steps: a failing
    // options dialog ends the run before the save dialog. The user is told
    // why instead of seeing nothing happen.
    try {
        ui.showOptionsDialog();
    } catch (const std::exception& e) {
        host.failures().clear();
        host.failures().add("show the analysis options", "", e.what());
        host.messageBox("The analysis did not start:\n" + host.failures().report());
        return;
    }

    // From here on failing steps are skipped and recorded.
    host.failures().clear();

    // The output workbook's name: none (or a cancelled dialog) ends the run silently.
    std::optional<std::string> chosen;
    skipOnFailure(host.failures(), "ask for the output workbook", "",
                  [&] { chosen = ui.askOutputPath(); });
    if (!chosen || chosen->empty()) {
        if (!host.failures().empty())
            host.messageBox("The analysis did not start:\n" + host.failures().report());
        return;
    }

    // The output workbook is made by copying the template over the chosen
    // file and every writer then works on that file. Refused before anything
    // is written: a template (the results would go into the file every later
    // run or conversion starts from) and the network workbook that is open
    // (the copy would replace the user's network with a results workbook).
    const fs::path out(*chosen);
    std::string refusal = files::TemplateRefusal(host.dataFolder(), out);
    const std::string network = ui.networkPath();
    if (refusal.empty() && !network.empty() && files::SameFile(network, out))
        refusal = "it is the network workbook that is open, and the output workbook is made by "
                  "copying the template over the chosen file, which would replace the network; "
                  "choose another name";
    if (!refusal.empty()) {
        host.failures().add("create the output workbook", *chosen, refusal);
        host.messageBox("The analysis did not start:\n" + host.failures().report());
        return;
    }

    Run(host, ui, out).execute();
}

}  // namespace zefo
