// SCOR to workbook: reads the preview's SCOR text line by line into a new
// network workbook made from the template.
#include "converter/convert/QuarloMOD.h"
#include "converter/convert/ScorLines.h"
#include "converter/convert/ScorText.h"
#include "base/workbook/NetworkWorkbook.h"
#include "base/workbook/WorkbookFrame.h"

#include <QFile>

#include <string>
#include <tuple>

namespace QuarloMOD {

namespace {

using namespace zefo::network;

// The reading state of one conversion. The numbers keep their last value
// when a line's number cannot be read (the line then uses the earlier one),
// and the text is used up from the front across the sheets.
class FromScor {
public:
    FromScor(zefo::FailureLog& log, std::string file) : step(log, std::move(file)) {}

    void mainSheet(sheet::Sheet& s, const QString& previewText) {
        lines_ = ScorLines(previewText);
        lineNo_ = 0;
        take();  // the title, not used
        readCounts(take());
        step("write the number of compartments (A4)", [&] { s.write(kCount.row, kCount.col, double(n_)); });
        step("write the number of living compartments (A7)",
             [&] { s.write(kLiving.row, kLiving.col, double(living_)); });
        // Names are taken without the end-of-text checks: once the text is
        // used up, each remaining name gets the last line again. That is no
        // clean conversion, and the record says which names were missing.
        for (int k = 1; k <= rows(); ++k) {
            if (usedUp())
                incomplete("it ends after " + std::to_string(k - 1) + " of the " + std::to_string(rows()) +
                           " names: names " + std::to_string(k) + " to " + std::to_string(rows()) +
                           " took what its end gives (its last line again, or nothing), and the value "
                           "and flow sections are missing");
            const QString name = take();
            step("write a name into \"main\"", [&] { s.write(compartmentRow(k), kNameColumn, name.toStdString()); });
        }
        for (int c = 0; c < kScorSections; ++c) valueSection(s, kValueColumns[c].col, kValueColumns[c].scorSection);
    }

    void flowsSheet(sheet::Sheet& s) {
        QString line;
        bool closed = false, took = false;
        while (nextSectionLine(line)) {
            took = true;
            auto [sourceText, rest] = splitIndex(line);
            QString targetText, valueText;
            if (isFieldPair(sourceText)) {
                const QString pair = TrimBlanks(sourceText).toString();
                targetText = pair.right(3);
                sourceText = pair.left(pair.size() - 3);
                valueText = rest;
            } else {
                std::tie(targetText, valueText) = splitIndex(rest);
            }
            const bool terminator = isTerminator(line);
            readIndex(sourceText, index_, "an unreadable source index", line, terminator);
            readIndex(targetText, target_, "an unreadable target index", line, terminator);
            readValue(valueText, line);
            bool end = terminator || index_ == -1 || target_ == -1;
            closed = end;
            if (!end) {
                if (inRange(index_) && inRange(target_))
                    step("write a flow into \"flows\"", [&] {
                        const Cell cell = flowCell(index_, target_);
                        s.write(cell.row, cell.col, value_);
                    });
                else
                    issue("a flow index outside", [&] {
                        return "a flow index outside 1.." + std::to_string(rows()) + ", nothing written";
                    }, line);
            }
            if (endOfText()) end = true;
            if (end) break;
        }
        if (!closed) sectionCut("flow", took ? &line : nullptr, " -1 -1 0.", "the flows after it");
    }

private:
    // Whether the text is used up: its rest holds nothing but blanks and line
    // ends, or its last line was taken.
    bool usedUp() const { return exhausted_ || lines_.lastReturned() || lines_.restBlank(); }

    // The text ended before its last terminator: the workbook is still
    // written as far as the text goes, but the record says once, at the
    // first place the text ran out, what was missing.
    void incomplete(const std::string& what) {
        if (incomplete_) return;
        incomplete_ = true;
        step.add("read the SCOR text", "the text is incomplete: " + what);
    }
    // A section that ended with the text instead of its terminator; `line` is
    // the last line it took, if it took one.
    void sectionCut(const std::string& section, const QString* line, const char* terminator,
                    const char* after) {
        if (!line)
            incomplete("it ends before the " + section + " section, which is missing with everything after it");
        else
            incomplete("it ends in the " + section + " section, at line " + std::to_string(lineNo_) + " \"" +
                       line->left(60).toStdString() + "\", before the section's terminator \"" + terminator +
                       "\": that line may be cut short, and " + after + " are missing");
    }

    // A line that could not be used as it stands: the lines of one kind are
    // one failure, counted, which names the first of them (a text of a
    // million bad lines gives one entry per kind). The kind's text is made
    // only for the first.
    template <zefo::LazyText Kind>
    void issue(std::string_view group, Kind&& kind, QStringView line) {
        step.add(zefo::FailureLog::key("a SCOR line", group), "read the SCOR text", [&] {
            return zefo::makeText(std::forward<Kind>(kind)) + ", the first is line " + std::to_string(lineNo_) +
                   " \"" + line.left(60).toString().toStdString() + "\"";
        });
    }
    void issue(std::string_view kind, QStringView line) { issue(kind, kind, line); }

    QString take() {
        ++lineNo_;
        return lines_.pop();
    }

    int rows() const { return std::max<int>(0, std::min<int>(n_, kMaxCompartments)); }
    bool inRange(int k) const { return k >= 1 && k <= rows(); }

    // The counts line: with a blank, the numbers before and after its first
    // blank, each with every blank removed ("17 1 3" is 17 and 13); without
    // one, the numbers in its first 3 and its last 3 characters ("150100" is
    // 150 and 100, "5" is 5 and 5, and deliberately also "1285" is 128 and
    // 285, although the two parts then overlap).
    void readCounts(const QString& line) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString first = blank < 0 ? line.left(3) : line.left(blank);
        const QString second = blank < 0 ? line.right(3) : line.mid(blank + 1).remove(QLatin1Char(' '));
        if (auto x = ReadScorInt16(first)) n_ = *x;
        else issue("an unreadable number of compartments", line);
        if (auto x = ReadScorInt16(second)) living_ = *x;
        else issue("an unreadable number of living compartments", line);
        if (n_ > kMaxCompartments) {
            step.add("read the counts line",
                     std::to_string(n_) + " compartments do not fit SCOR's 3-character fields; only " +
                         std::to_string(kMaxCompartments) + " are converted");
            n_ = kMaxCompartments;
        }
    }

    // A value section: lines "index value" until the terminator.
    void valueSection(sheet::Sheet& s, int column, const char* what) {
        QString line;
        bool closed = false, took = false;
        while (nextSectionLine(line)) {
            took = true;
            const auto [indexText, valueText] = splitIndex(line);
            const bool terminator = isTerminator(line);
            readIndex(indexText, index_, "an unreadable index", line, terminator);
            readValue(valueText, line);
            bool end = terminator || index_ == -1;
            closed = end;
            if (!end) {
                if (inRange(index_))
                    step("write a value into \"main\"", [&] { s.write(compartmentRow(index_), column, value_); });
                else
                    issue(what, [&] {
                        return "an index outside 1.." + std::to_string(rows()) + " in the " + what +
                               " section, nothing written";
                    }, line);
            }
            if (endOfText()) end = true;
            if (end) break;
        }
        if (!closed) sectionCut(what, took ? &line : nullptr, " -1 0.", "the rest of that section, the later value sections and the flows");
    }

    // The next line of a section, unless the text is used up: its rest
    // holds nothing but blanks and line ends, or its last line was taken.
    bool nextSectionLine(QString& line) {
        if (usedUp()) {
            exhausted_ = true;
            return false;
        }
        line = take();
        return true;
    }
    // Once the last line (without a line end) has been taken, the section
    // that took it ends and no later one reads anything.
    bool endOfText() {
        if (lines_.lastReturned()) exhausted_ = true;
        return exhausted_;
    }

    // The text up to and including the first blank, and the text after it;
    // without a blank, nothing and the whole line.
    static std::pair<QString, QString> splitIndex(const QString& line) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        return {line.left(blank + 1), TrimBlanks(QStringView(line).sliced(blank + 1)).toString()};
    }

    // Whether the text before a flow line's first blank is the writer's two
    // 3-character fields run together, as a target of 100 or more makes them
    // ("81100" is from 81 to 100): 4 to 6 digits cannot be one index, since a
    // SCOR text has at most 999 compartments. Read as one number, such a line
    // would lose its flow.
    static bool isFieldPair(const QString& head) {
        const QStringView t = TrimBlanks(head);
        if (t.size() < 4 || t.size() > 6) return false;
        for (QChar c : t)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        return true;
    }

    // A line that begins with "-1" ends its section and writes nothing: a
    // terminator whose index cannot be read ("-1" alone) would otherwise
    // write its value into the cell of the line before.
    static bool isTerminator(const QString& line) { return line.startsWith(QStringLiteral("-1")); }

    // An index that cannot be read keeps the one before; a terminator's
    // counts as -1.
    void readIndex(const QString& text, int& into, const char* kind, const QString& line, bool terminator) {
        if (auto x = ReadScorInt16(text)) into = *x;
        else if (terminator) into = -1;
        else issue(kind, [&] { return std::string(kind) + " (the line used the one before)"; }, line);
    }
    void readValue(const QString& text, const QString& line) {
        if (auto x = ReadScorNumber(text)) value_ = *x;
        else issue("an unreadable value (the line used the one before)", line);
    }

    // Runs one step; a failure is recorded under the step's name.
    zefo::FileSteps step;
    ScorLines lines_;
    long lineNo_ = 0;
    bool exhausted_ = false;
    bool incomplete_ = false;  // the text's end was recorded
    int n_ = 0, living_ = 0;
    int index_ = 0;   // value index and flow source: the first line's earlier index is 0
    int target_ = 0;
    double value_ = 0;
};

}  // namespace

bool ScorToWorkbook(ConvertContext& context, const QString& path) {
    const std::string file = path.toStdString();
    FromScor convert(context.failures, file);
    // The template is opened and saved under the new name; it stays as it is.
    zefo::WorkbookVisit visit;
    visit.path = TemplatePath(context.dataFolder);
    visit.file = file;
    visit.openStep = "open the template";
    visit.openFile = visit.path.string();
    visit.passes = {{kMainSheet, "convert into the sheet main",
                     [&](sheet::Sheet& s) { convert.mainSheet(s, context.view.previewText()); }},
                    {kFlowsSheet, "convert into the sheet flows", [&](sheet::Sheet& s) { convert.flowsSheet(s); }}};
    visit.saveAs = std::filesystem::path(QFile::encodeName(path).toStdString());
    return zefo::visitWorkbook(context.office, context.failures, visit).saved > 0;
}

}  // namespace QuarloMOD
