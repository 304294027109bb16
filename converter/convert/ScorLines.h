// A SCOR text taken apart line by line, with the rules of PopLine, without
// copying the rest of the text at every line: a 10 MB text of short lines
// costs one pass, not one copy per line.
#pragma once

#include <QString>

namespace QuarloMOD {

class ScorLines {
public:
    explicit ScorLines(QString text = {});

    // The next line, as PopLine takes it off the text held (see ScorText.h).
    QString pop();
    // Whether a pop found no CR LF: the last line has been returned, and
    // every further pop returns it again.
    bool lastReturned() const { return final_; }
    // Whether the rest holds nothing but blanks and line ends.
    bool restBlank() const;
    // The rest of the text, as PopLine leaves its text argument.
    QString rest() const;

private:
    QString text_;
    qsizetype pos_ = 0;        // the rest starts here
    qsizetype end_ = 0;        // and ends here (blanks at the end cut after the first pop)
    qsizetype trimmedEnd_ = 0; // end of the text without its trailing blanks
    qsizetype lastSolid_ = -1; // last character that is no blank, CR or LF
    bool final_ = false;
    QString finalRest_;  // the rest after the last line was returned
    QString finalLine_;  // the last line, returned again
};

}  // namespace QuarloMOD
