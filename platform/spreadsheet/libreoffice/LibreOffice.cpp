// Placeholder until the UNO implementation lands.
#include "platform/spreadsheet/libreoffice/LibreOffice.h"

namespace sheet {

class LibreOffice::Impl {};

LibreOffice::LibreOffice() : LibreOffice(Options{}) {}
LibreOffice::LibreOffice(Options) : impl_(std::make_unique<Impl>()) {}
LibreOffice::~LibreOffice() = default;

// Each call throws, so a caller can construct the object but gets an error, not a null pointer,
// when it asks for an instance.
std::unique_ptr<Instance> LibreOffice::newInstance() {
    throw SpreadsheetError("start: the spreadsheet application is not available yet");
}

}  // namespace sheet
