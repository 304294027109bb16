#include "converter/convert/ScorFile.h"

#include "converter/convert/ScorText.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace QuarloMOD {

QString ReadScorFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open the file: " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("cannot read the file: " + file.errorString().toStdString());
    return QString::fromLatin1(bytes);
}

// Works with positions into the one text instead of cutting the rest anew at
// every line, so a long file costs one pass. Blanks are ' ' only.
LoadedScor LoadScorText(QString fileText, const std::function<void()>& yield) {
    // A file written with bare LF line ends (as Unix tools write SCOR files)
    // would otherwise turn into one line: each LF that no CR comes before is
    // taken as a CR LF first. Files with CR LF lines load exactly as before.
    for (qsizetype i = fileText.indexOf(QLatin1Char('\n')); i >= 0;
         i = fileText.indexOf(QLatin1Char('\n'), i + 1)) {
        if (i == 0 || fileText[i - 1] != QLatin1Char('\r')) {
            fileText.insert(i, QLatin1Char('\r'));
            ++i;
        }
    }
    fileText.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QStringView text(fileText);
    const qsizetype trimmedEnd = TrimBlanksRight(text).size();
    const qsizetype lastNonBlank = trimmedEnd - 1;

    LoadedScor out;
    qsizetype pos = 0;
    qsizetype end = text.size();  // the first rest is the file's text as it stands
    for (;;) {
        if (end - pos < 3 || lastNonBlank < pos) break;
        const qsizetype cr = text.sliced(pos, end - pos).indexOf(QLatin1Char('\r'));
        if (cr < 0) {
            out.text += TrimBlanks(text.sliced(pos, end - pos));
            out.text += kCrLf;
            out.lastLineWithoutEnd = true;
            break;
        }
        out.text += TrimBlanks(text.sliced(pos, cr));
        out.text += kCrLf;
        pos += cr + 1;
        while (pos < trimmedEnd && text[pos] == QLatin1Char(' ')) ++pos;
        end = std::max(pos, trimmedEnd);
        if (yield) yield();
    }
    return out;
}

QString ScorSavePath(const QString& absolutePath) {
    if (absolutePath.endsWith(QStringLiteral(".dat"), Qt::CaseSensitive)) return absolutePath;
    return absolutePath + QStringLiteral(".dat");
}

int WriteScorFile(const QString& path, const QString& text) {
    QString whole = text;
    whole += kCrLf;
    int unmapped = 0;
    QByteArray bytes;
    bytes.reserve(whole.size());
    for (const QChar c : whole) {
        if (c.unicode() <= 0xFF) {
            bytes.append(char(c.unicode()));
        } else {
            bytes.append('?');
            ++unmapped;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create the file: " + file.errorString().toStdString());
    if (file.write(bytes) != bytes.size()) {
        const std::string why = file.errorString().toStdString();
        file.cancelWriting();
        throw std::runtime_error("cannot write the file: " + why);
    }
    if (!file.commit())
        throw std::runtime_error("cannot write the file: " + file.errorString().toStdString());
    return unmapped;
}

}  // namespace QuarloMOD
