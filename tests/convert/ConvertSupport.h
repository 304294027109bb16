// Helpers of the conversion tests: a window stand-in that records what the
// conversions do to it, and small workbooks laid out in memory.
#pragma once

#include "converter/convert/ConverterView.h"
#include "converter/convert/QuarloMOD.h"
#include "platform/spreadsheet/MemoryOffice.h"

#include <QStringList>

#include <string>
#include <vector>

namespace quarlo::test {

class RecordingView : public QuarloMOD::ConverterView {
public:
    QString previewText() const override { return text; }
    void setPreviewText(const QString& t) override { text = t; }
    void repaintPreview() override { ++repaints; }
    void setWaitVisible(bool visible) override {
        waitVisible = visible;
        events.push_back(visible ? "wait shown" : "wait hidden");
    }
    void setWaitCursor(bool on) override {
        waitCursor = on;
        events.push_back(on ? "cursor wait" : "cursor normal");
    }

    QString text = QStringLiteral("Preview\r\n");
    int repaints = 0;
    bool waitVisible = false;
    bool waitCursor = false;
    std::vector<std::string> events;
};

// What one conversion runs with: an office in memory, the recording window
// and a failure log, bound into the conversion's context.
struct Conversion {
    explicit Conversion(std::filesystem::path dataFolder = {}) : context{office, view, log, std::move(dataFolder)} {}
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    sheet::MemoryOffice office;
    RecordingView view;
    zefo::FailureLog log;
    QuarloMOD::ConvertContext context;
};

inline void put(sheet::MemorySheetData& s, int row, int col, double x) {
    s.cells[{row, col}] = sheet::Value::of(x);
}
inline void put(sheet::MemorySheetData& s, int row, int col, const char* text) {
    s.cells[{row, col}] = sheet::Value::of(std::string(text));
}

// A template like networkinput.xls: labels, a title, the compartment
// numbers of column A, and one marked value cell so that a test can see that
// cells the text omits keep the template's content.
inline sheet::MemoryWorkbookData networkTemplate() {
    sheet::MemoryWorkbookData wb;
    auto& main = wb.add("main");
    put(main, 1, 1, "Network");
    put(main, 2, 1, "Template title");
    put(main, 3, 1, "Compartments");
    put(main, 6, 1, "Living");
    put(main, 9, 2, "Name");
    for (int k = 1; k <= 20; ++k) put(main, 9 + k, 1, double(k));
    put(main, 10, 7, "kept");
    auto& flows = wb.add("flows");
    put(flows, 1, 1, "from\\to");
    return wb;
}

// Splits a SCOR text at CR LF, keeping a last part without line end.
inline QStringList scorLines(const QString& text) { return text.split(QStringLiteral("\r\n")); }

}  // namespace quarlo::test
