// Module QuarloMOD of Quarlo2: the two conversions between a network
// workbook and a SCOR text, and the state they keep between conversions.
#pragma once

#include "converter/convert/ConverterView.h"
#include "base/core/Failures.h"

#include <QString>

#include <cstdint>
#include <filesystem>

namespace sheet {
class Office;
}

namespace QuarloMOD {

// The compartment count of the last workbook converted to SCOR (cell A4 of
// "main"). It bounds the names, value sections and flow loops, and is kept
// from one conversion to the next: a workbook without a sheet "main" has its
// flows converted with the count of the conversion before.
inline std::int16_t NumComp = 0;
// Back to the state at program start (for tests).
void Reset();

// SCOR's fields are 3 characters wide, so a SCOR text holds at most this
// many compartments. Both conversions bound their loops by it: a larger
// count converts no compartment rows (workbook to SCOR), or is cut to it
// (SCOR to workbook), and the failure log says so.
inline constexpr int kMaxCompartments = 999;

// What a conversion works with: the spreadsheet application, the window,
// where the skipped failures go, and the data folder with the template.
struct ConvertContext {
    sheet::Office& office;
    ConverterView& view;
    zefo::FailureLog& failures;
    std::filesystem::path dataFolder;
};

// The template of an empty network workbook in the data folder.
std::filesystem::path TemplatePath(const std::filesystem::path& dataFolder);

// Appends line and CR LF to the text of the preview being built.
void AddPreviewLine(QString& preview, QStringView line);

// Converts the workbook at path (as the file name box holds it) into the
// preview box: title, counts, names, the four value sections and the flows,
// without a line end after the last line. Steps that fail are skipped and
// recorded in context.failures. Returns whether the workbook opened; when it
// did not, the preview box is left as it was.
bool WorkbookToScor(ConvertContext& context, const QString& path);

// Converts the preview box's current text into a new workbook made from the
// template and saved under path, exactly as given; the template file is not
// changed. Steps that fail are skipped and recorded in context.failures; a
// text that ends before its last terminator is recorded as incomplete, with
// what was missing. Returns whether the workbook was saved.
bool ScorToWorkbook(ConvertContext& context, const QString& path);

}  // namespace QuarloMOD
