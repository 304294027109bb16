// The SCOR file on disk: read it into the preview's line layout, and the
// rule and the write of the save. SCOR files are single-byte text; Quarlo2
// reads and writes them as ISO-8859-1 (Latin-1), in which every byte is a
// character, so no file fails to read.
#pragma once

#include <QString>

#include <functional>

namespace QuarloMOD {

// The whole file as Latin-1 text. Throws std::runtime_error naming the file
// and the reason when it cannot be read.
QString ReadScorFile(const QString& path);

struct LoadedScor {
    QString text;                 // the preview's new text, every line ended by CR LF
    bool lastLineWithoutEnd = false;  // the file's last line had no CR: kept as a last line
};

// The browse button's load: every LF becomes a blank; then, while the rest
// holds 3 or more characters (a CR counts) and not blanks alone, the text
// before its first CR, without blanks at both ends, becomes a line, and the
// rest is the text behind that CR without blanks at both ends. A final line
// of fewer than 3 characters with its CR is thereby dropped (deliberately:
// the loaded text must match what the program always did with such files).
// A rest of 3 or more characters without a CR (a last line without a line
// end, or a file whose lines end in LF alone) ends the load and becomes the
// last line. yield is called once per line so the window stays alive.
LoadedScor LoadScorText(QString fileText, const std::function<void()>& yield = {});

// The name a SCOR save writes to: ".dat" is appended unless the name ends in
// ".dat", compared with case (net.DAT gives net.DAT.dat).
QString ScorSavePath(const QString& absolutePath);

// Writes text followed by one CR LF as Latin-1, replacing the file only once
// the whole text is written (a failed save leaves the old file, never an
// empty one). Returns how many characters had no Latin-1 form and were
// written as "?". Throws std::runtime_error naming the file and the reason.
int WriteScorFile(const QString& path, const QString& text);

}  // namespace QuarloMOD
