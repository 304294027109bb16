#include "converter/convert/ScorText.h"

#include "converter/convert/ScorLines.h"
#include "base/core/Checked.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace QuarloMOD {

QString Pad3(QStringView text) {
    QString padded = QStringLiteral("   ");
    padded += text;
    return padded.right(3);
}

QString Pad3(std::int64_t number) { return Pad3(QString::number(number)); }

QString Pad3Pair(QStringView first, QStringView second) { return Pad3(first) + Pad3(second); }

QString Pad3Pair(std::int64_t first, std::int64_t second) { return Pad3(first) + Pad3(second); }

QString ScorField(QStringView text) {
    if (text.size() <= 3) return Pad3(text);
    QString out(1, QLatin1Char(' '));
    out += text;
    return out;
}

// Rounds the mantissa to three digits as the ".000E+00" pattern does: on the
// value's decimal form of 15 significant digits, a half upwards. This is
// deliberate: the binary value's own nearest (half to even, or just below a
// half) would write 5205 as .520E+04 and 0.5135 as .513E+00, where the
// workbook shows 5205 and 0.5135 and the pattern gives .521E+04 and
// .514E+00. std::to_chars is locale-free. A mantissa that reaches 1 is
// written .100 with the exponent one higher (0.99999 gives .100E+01).
QString ValueText(double x) {
    if (!std::isfinite(x)) throw std::domain_error("the value is not a finite number");
    if (x < 0) return QLatin1Char('-') + ValueText(-x);
    if (x == 0) return QStringLiteral(".000E+00");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    const std::string s(buf, res.ptr);  // d.dddddddddddddde+XX
    const auto e = s.find('e');
    int mantissa = (s[0] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
    int exponent = std::stoi(s.substr(e + 1)) + 1;
    if (s[4] >= '5') ++mantissa;
    if (mantissa == 1000) {
        mantissa = 100;
        ++exponent;
    }
    char out[64];
    std::snprintf(out, sizeof out, ".%03dE%c%02d", mantissa, exponent < 0 ? '-' : '+', std::abs(exponent));
    return QString::fromLatin1(out);
}

QString CleanLine(QString& text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return TrimBlanks(text).toString();
}

QString PopLine(QString& text) {
    ScorLines lines(text);
    QString line = lines.pop();
    text = lines.rest();
    return line;
}

QStringView TrimBlanks(QStringView text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == QLatin1Char(' ')) ++b;
    while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
    return text.sliced(b, e - b);
}

QStringView TrimBlanksRight(QStringView text) {
    qsizetype e = text.size();
    while (e > 0 && text[e - 1] == QLatin1Char(' ')) --e;
    return text.first(e);
}

namespace {
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
}  // namespace

// A strict reading: the whole text must be the number. std::from_chars is
// locale-free, so "," never counts as a decimal mark.
std::optional<double> ReadScorNumber(QStringView text) {
    const QStringView t = TrimBlanks(text);
    qsizetype i = 0;
    const qsizetype n = t.size();
    std::string ascii;
    bool negative = false;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    qsizetype mantissaDigits = 0;
    while (i < n && isDigit(t[i])) {
        ascii += char(t[i].unicode());
        ++i;
        ++mantissaDigits;
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        ascii += '.';
        ++i;
        while (i < n && isDigit(t[i])) {
            ascii += char(t[i].unicode());
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (ascii.front() == '.') ascii.insert(ascii.begin(), '0');
    if (i < n && (t[i] == QLatin1Char('E') || t[i] == QLatin1Char('e'))) {
        ascii += 'e';
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            ascii += char(t[i].unicode());
            ++i;
        }
        qsizetype expDigits = 0;
        while (i < n && isDigit(t[i])) {
            ascii += char(t[i].unicode());
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    double x = 0;
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), x);
    if (ec != std::errc() || ptr != ascii.data() + ascii.size() || !std::isfinite(x))
        return std::nullopt;
    return negative ? -x : x;
}

std::optional<std::int16_t> ReadScorInt16(QStringView text) {
    const auto x = ReadScorNumber(text);
    if (!x) return std::nullopt;
    try {
        return zefo::toInt16(*x);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace QuarloMOD
