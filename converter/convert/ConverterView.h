// What the two conversions need of Quarlo2's window, and nothing more: the
// text of the preview box with its repaint, the wait label's visibility and
// the program-wide wait cursor. The window implements it; tests implement it
// with a plain recorder.
#pragma once

#include <QString>

namespace QuarloMOD {

class ConverterView {
public:
    virtual ~ConverterView() = default;

    // The preview box's text, lines ended by CR LF.
    virtual QString previewText() const = 0;
    virtual void setPreviewText(const QString& text) = 0;
    virtual void repaintPreview() = 0;

    // Shows or hides the wait label, keeping its caption.
    virtual void setWaitVisible(bool visible) = 0;

    virtual void setWaitCursor(bool on) = 0;
};

}  // namespace QuarloMOD
