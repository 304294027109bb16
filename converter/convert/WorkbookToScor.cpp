// Workbook to SCOR: reads the sheets "main" and "flows" of a network workbook
// and lays the SCOR text out line by line in the preview box.
#include "converter/convert/QuarloMOD.h"
#include "converter/convert/ScorText.h"
#include "base/core/CellValue.h"
#include "base/core/Checked.h"
#include "base/files/Files.h"
#include "base/workbook/NetworkWorkbook.h"
#include "base/workbook/WorkbookFrame.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <QFile>

#include <string>

namespace QuarloMOD {

void Reset() { NumComp = 0; }

std::filesystem::path TemplatePath(const std::filesystem::path& dataFolder) {
    return dataFolder / zefo::files::kNetworkTemplate;
}

void AddPreviewLine(QString& preview, QStringView line) {
    preview += line;
    preview += kCrLf;
}

namespace {

using namespace zefo::network;

QString text(const sheet::Value& v) { return QString::fromStdString(zefo::cellText(v)); }

// A cell text inside one SCOR line: a line break in a cell would split the
// line, so each becomes a blank.
QString oneLine(QString s) {
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Converts one workbook; `out` is the preview text being built.
class ToScor {
public:
    ToScor(zefo::FailureLog& log, std::string file, QString path, QString& out)
        : step(log, std::move(file)), path_(std::move(path)), out_(out) {}

    void mainSheet(sheet::Sheet& s) {
        step("write the title line", [&] {
            if (path_.size() < 4) throw std::runtime_error("the path is shorter than 4 characters");
            AddPreviewLine(out_, path_.left(path_.size() - 4));
        });
        step("write the counts line", [&] {
            AddPreviewLine(out_, ScorField(text(s.read(kCount.row, kCount.col))) +
                                     ScorField(text(s.read(kLiving.row, kLiving.col))));
        });
        step("read the number of compartments (A4)",
             [&] { NumComp = zefo::toInt16(zefo::cellNumber(s.read(kCount.row, kCount.col))); });
        const int n = rowsToConvert();
        const int last = compartmentRow(n);
        for (int r = kFirstRow; r <= last; ++r)
            step([&] { return "write the name line of row " + std::to_string(r); }, [&] {
                AddPreviewLine(out_, oneLine(text(s.read(r, kNumberColumn)) + QLatin1Char('-') +
                                             text(s.read(r, kNameColumn))));
            });
        // The value columns with a SCOR section, in the sections' order.
        for (int c = 0; c < kScorSections; ++c) {
            const ValueColumn& section = kValueColumns[c];
            for (int r = kFirstRow; r <= last; ++r)
                step([&] { return std::string("write the ") + section.scorSection + " line of row " + std::to_string(r); }, [&] {
                    const sheet::Value v = s.read(r, section.col);
                    if (!passesSkipRule(v)) return;
                    AddPreviewLine(out_, ScorField(text(s.read(r, kNumberColumn))) + QLatin1Char(' ') +
                                             valueText(v, r, section.col));
                });
            step("end the " + std::string(section.scorSection) + " section",
                 [&] { AddPreviewLine(out_, u" -1 0."); });
        }
    }

    void flowsSheet(sheet::Sheet& s) {
        const int n = rowsToConvert();
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                step([&] { return "write the flow line from " + std::to_string(i) + " to " + std::to_string(j); }, [&] {
                    const Cell cell = flowCell(i, j);
                    const sheet::Value v = s.read(cell.row, cell.col);
                    if (!passesSkipRule(v)) return;
                    AddPreviewLine(out_, Pad3Pair(i, j) + QLatin1Char(' ') + valueText(v, cell.row, cell.col));
                });
        out_ += u" -1 -1 0.";
    }

private:
    // The count of rows the loops run over: NumComp, unless SCOR's fields
    // cannot hold it; then none, and the failure says why.
    int rowsToConvert() {
        if (NumComp <= kMaxCompartments) return NumComp;
        if (!toldTooMany_)
            step.add("convert the compartments",
                     std::to_string(NumComp) + " compartments do not fit SCOR's 3-character fields (at most " +
                         std::to_string(kMaxCompartments) + "); no name, value or flow was converted");
        toldTooMany_ = true;
        return 0;
    }

    // A value or flow gets a line when its number is not 0 and its text is
    // not blank. A cell whose value is no number fails this test, and its
    // line is then written all the same (the format's writer never skipped
    // such a cell); a blank text, though, is skipped like an empty cell,
    // since its line would carry no value at all.
    static bool passesSkipRule(const sheet::Value& v) {
        if (TrimBlanks(text(v)).isEmpty()) return false;
        try {
            return zefo::cellNumber(v) != 0;
        } catch (const std::exception&) {
            return true;
        }
    }

    // The value text of a cell; a cell that is no number keeps its own text,
    // and the failure log names it, since a reader cannot take it back.
    QString valueText(const sheet::Value& v, int row, int col) {
        double x = 0;
        try {
            x = zefo::cellNumber(v);
        } catch (const std::exception&) {
            step.add("convert the value of " + sheet::cellName(row, col),
                     "\"" + zefo::cellText(v) + "\" is not a number; written as it stands");
            return oneLine(TrimBlanks(text(v)).toString());
        }
        return ValueText(x);
    }

    // Runs one step; a step of a loop names itself with a callable, made
    // only when it failed.
    zefo::FileSteps step;
    QString path_;
    QString& out_;
    bool toldTooMany_ = false;
};

}  // namespace

// The text is built aside and handed to the preview box once at the end:
// the box would lay itself out anew at every appended line. The conversion
// does not yield, so nobody sees the difference. A workbook that could not
// be opened leaves the box as it was: no text of it exists to replace it.
bool WorkbookToScor(ConvertContext& context, const QString& path) {
    zefo::FailureLog& log = context.failures;
    const std::string file = path.toStdString();
    ConverterView& view = context.view;
    view.setWaitVisible(true);
    view.setWaitCursor(true);

    QString out;
    ToScor convert(log, file, path, out);
    bool sawMain = false;
    zefo::WorkbookVisit visit;
    visit.path = QFile::encodeName(path).toStdString();
    visit.file = file;
    visit.passes = {{kMainSheet, "convert the sheet main",
                     [&](sheet::Sheet& s) {
                         sawMain = true;
                         convert.mainSheet(s);
                     }},
                    {kFlowsSheet, "convert the sheet flows", [&](sheet::Sheet& s) { convert.flowsSheet(s); }}};
    const zefo::VisitOutcome outcome = zefo::visitWorkbook(context.office, log, visit);
    if (outcome.opened && !sawMain)
        log.add("convert the sheet main", file,
                "the workbook has no sheet \"main\": the text has no title, counts, names or values");
    if (outcome.opened) {
        view.setPreviewText(out);
        view.repaintPreview();
    }
    view.setWaitCursor(false);
    view.setWaitVisible(false);
    return outcome.opened;
}

}  // namespace QuarloMOD
