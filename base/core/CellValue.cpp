/*
 * Turns cell values into numbers or text by switching on their kind; texts are parsed and numbers
 * formatted with the default QLocale.
 */
#include "base/core/CellValue.h"

#include "base/core/Checked.h"

#include <QLocale>
#include <QString>

namespace zefo {

double parseLocaleNumber(const std::string& text) {
    const QString s = QString::fromUtf8(text).trimmed();
    bool ok = false;
    double x = QLocale().toDouble(s, &ok);
    // Second try with a decimal point, only for text the user's locale rejects; the order matters,
    // as German reads "1.234" as 1234.
    if (!ok) x = QLocale::c().toDouble(s, &ok);
    if (!ok) throw ArithmeticError("type mismatch: \"" + text + "\" is not a number");
    return x;
}

double cellNumber(const sheet::Value& v) {
    switch (v.kind) {
    case sheet::Value::Kind::Empty: return 0.0;
    case sheet::Value::Kind::Number: return v.number;
    case sheet::Value::Kind::Text: break;
    }
    // Blank text fails, whereas an empty cell counts as 0.
    if (QString::fromUtf8(v.text).trimmed().isEmpty())
        throw ArithmeticError("type mismatch: an empty text is not a number");
    return parseLocaleNumber(v.text);
}

std::string numberText(double x) {
    QString s = QLocale().toString(x, 'g', 15);
    // Qt writes "1e+20"; the platform's text uses a capital E.
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    // Grouping is undone: with US settings 1234567 arrives as "1,234,567" and leaves as "1234567".
    s.remove(QLocale().groupSeparator());
    return s.toStdString();
}

std::string cellText(const sheet::Value& v) {
    switch (v.kind) {
    case sheet::Value::Kind::Empty: return {};
    case sheet::Value::Kind::Number: return numberText(v.number);
    case sheet::Value::Kind::Text: return v.text;
    }
    return {};
}

}  // namespace zefo
