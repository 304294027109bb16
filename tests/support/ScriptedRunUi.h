// A run's user interface that answers for the user: the options dialog
// chooses the options named by their settings keys ("Inp", "CycComp", ...),
// the save dialog names the given output workbook, and the closing message
// keeps the list of what failed. For whole runs in tests and benchmarks.
#pragma once

#include "app/RunDriver.h"
#include "engine/core/GlobalVar.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zefo::test {

class ScriptedRunUi : public RunUi {
public:
    // No list of options chooses every option.
    ScriptedRunUi(std::string out, std::optional<std::vector<std::string>> options = std::nullopt)
        : out_(std::move(out)), options_(std::move(options)) {}

    bool netLoaded() const override { return true; }
    std::string networkPath() const override { return {}; }
    void showOptionsDialog() override {
        namespace G = GlobalVar;
        const std::pair<const char*, bool*> flags[] = {
            {"Inp", &G::OptInp},         {"Outp", &G::OptOutp},     {"Lin", &G::OptLin},
            {"PartF", &G::OptPartF},     {"PartH", &G::OptPartH},   {"CycCount", &G::OptCycCount},
            {"CycComp", &G::OptCycComp}, {"TotCon", &G::OptTotCon}, {"TotDep", &G::OptTotDep},
            {"Info", &G::OptInfo}};
        for (const auto& [key, flag] : flags)
            *flag = !options_ || std::find(options_->begin(), options_->end(), key) != options_->end();
    }
    std::optional<std::string> askOutputPath() override { return out_; }
    void loadProgress() override {}
    void focusProgress() override {}
    void unloadProgress() override {}
    void showComplete(const std::string& f) override { failures = f; }
    void setRunning(bool) override {}

    std::string failures;  // as the closing message showed it

private:
    std::string out_;
    std::optional<std::vector<std::string>> options_;
};

}  // namespace zefo::test
