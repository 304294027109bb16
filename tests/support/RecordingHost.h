// A Host for tests: keeps every call in order so that tests can assert on
// the viewers opened, the progress texts, the cycle log and the messages.
#pragma once

#include "engine/core/Host.h"
#include "platform/spreadsheet/MemoryOffice.h"

#include <functional>
#include <string>
#include <vector>

namespace zefo::test {

// Caption and title are owned strings because showMatrix receives views, whose text may be gone by
// the time a test looks at the record.
struct ViewerCall {
    DMatrix values;
    TextArray names;
    std::string caption;
    std::string title;
    bool maximised = false;
};

class RecordingHost : public Host {
public:
    // Uses the in-memory office unless a test hands over another one.
    explicit RecordingHost(sheet::Office* office = nullptr) : office_(office ? office : &memory) {}

    void showMatrix(const DMatrix& values, const TextArray& names, std::string_view caption,
                    std::string_view title, bool maximised) override {
        viewers.push_back({values, names, std::string(caption), std::string(title), maximised});
        events.push_back("viewer " + std::string(caption));
    }
    void setProgressText(std::string_view text) override {
        progress.emplace_back(text);
        events.push_back("text " + std::string(text));
    }
    std::string progressText() const override { return progress.empty() ? std::string() : progress.back(); }
    void showProgress() override { events.push_back("show progress"); }
    void showCycleLog() override {
        ++cycleLogShown;
        events.push_back("show cycle log");
    }
    void appendCycleLog(std::string_view text) override { cycleLog += text; }
    void messageBox(std::string_view text) override {
        messages.emplace_back(text);
        events.push_back("message " + std::string(text));
    }
    void yield() override {
        ++yields;
        if (onYield) onYield();
    }
    void setWaitCursor(bool on) override { waitCursor = on; }
    sheet::Office& office() override { return *office_; }
    // Puts another office in front (one that records its calls).
    void useOffice(sheet::Office* office) { office_ = office; }
    FailureLog& failures() override { return log; }
    std::filesystem::path dataFolder() const override { return data; }

    sheet::MemoryOffice memory;
    std::vector<ViewerCall> viewers;
    std::vector<std::string> progress;
    std::vector<std::string> messages;
    // One shared sequence for checking order across different calls: showMatrix with caption
    // "Flows" adds "viewer Flows", a later setProgressText("Done") adds "text Done". Yields and
    // wait cursor changes are not entered.
    std::vector<std::string> events;
    std::string cycleLog;
    int cycleLogShown = 0;
    long long yields = 0;
    bool waitCursor = false;
    std::function<void()> onYield;
    FailureLog log;
    std::filesystem::path data = ZEFO_DATA_DIR;

private:
    // Not owned: points to memory above or to the caller's office, which must outlive this host.
    sheet::Office* office_;
};

}  // namespace zefo::test
