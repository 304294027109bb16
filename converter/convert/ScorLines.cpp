#include "converter/convert/ScorLines.h"

#include "converter/convert/ScorText.h"

#include <algorithm>

namespace QuarloMOD {

ScorLines::ScorLines(QString text) : text_(std::move(text)) {
    end_ = text_.size();
    trimmedEnd_ = TrimBlanksRight(text_).size();
    for (qsizetype i = text_.size() - 1; i >= 0; --i) {
        const QChar c = text_[i];
        if (c != QLatin1Char(' ') && c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            lastSolid_ = i;
            break;
        }
    }
}

// The first pop searches the text as given; after that the rest is the text
// behind the line end without its trailing blanks, which are the trailing
// blanks of the whole text (a blank is no line end).
QString ScorLines::pop() {
    if (final_) return finalLine_;
    const QStringView rest = QStringView(text_).sliced(pos_, end_ - pos_);
    const qsizetype at = rest.indexOf(kCrLf);
    if (at >= 0) {
        QString line = rest.first(at).toString();
        pos_ += at + 2;
        end_ = std::max(pos_, trimmedEnd_);
        return CleanLine(line);
    }
    finalRest_ = rest.toString();
    finalLine_ = CleanLine(finalRest_);
    final_ = true;
    return finalLine_;
}

bool ScorLines::restBlank() const {
    if (final_) return TrimBlanks(finalRest_).isEmpty();
    return lastSolid_ < pos_;
}

QString ScorLines::rest() const {
    if (final_) return finalRest_;
    return text_.sliced(pos_, end_ - pos_);
}

}  // namespace QuarloMOD
