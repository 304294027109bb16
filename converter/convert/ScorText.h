// The text rules of the SCOR format as Quarlo2 writes and reads it: the
// 3-character fields, the value text ".000E+00", the line routines that take
// a SCOR text apart, and the locale-free number reading. No spreadsheet, no
// window: pure functions over texts.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace QuarloMOD {

// The line end of a SCOR text.
inline constexpr QStringView kCrLf = u"\r\n";

// The last three characters of three blanks followed by text: a text of up
// to 3 characters comes back right-aligned in 3 characters.
QString Pad3(QStringView text);
QString Pad3(std::int64_t number);
QString Pad3Pair(QStringView first, QStringView second);
QString Pad3Pair(std::int64_t first, std::int64_t second);

// A 3-character field that never cuts a number: Pad3 when the text fits,
// otherwise a blank followed by the whole text, so that a reader splitting
// at blanks still finds every field (Pad3 alone would turn 1000 into 000).
QString ScorField(QStringView text);

// The text of a value: "." followed by the three significant digits of the
// mantissa, "E", the sign and at least two digits of the exponent, where
// x = 0.ddd x 10^exponent (1230 gives .123E+04, 0.99999 gives .100E+01),
// the mantissa rounded on the value as written, a half upwards (5205 gives
// .521E+04).
// The same text in every locale. A negative value gets a leading "-"; zero
// gives .000E+00. Throws std::domain_error for an infinite or NaN value.
QString ValueText(double x);

// Replaces, in text itself, every CR LF, then every remaining CR, then every
// remaining LF by one blank; returns that text without blanks at both ends.
QString CleanLine(QString& text);

// Takes the next line off the front of text. With a CR LF in text: the line
// is the part before it, text becomes the part after it without blanks at
// its end, and the result is CleanLine of the line. Without one: the result
// is CleanLine of text itself, and text is not emptied, so that every
// further call returns the same last line again (the conversion relies on
// this for names missing at the end of a text).
QString PopLine(QString& text);

// The text without blanks (' ' only) at both ends, or at its end.
QStringView TrimBlanks(QStringView text);
QStringView TrimBlanksRight(QStringView text);

// Reads a decimal number with "." as the decimal mark whatever the locale,
// an optional sign, and an optional exponent ("E" or "e", an optional sign,
// digits); a text that begins with "." reads as if a 0 stood before it.
// Blanks at both ends are ignored. Anything else is no number.
std::optional<double> ReadScorNumber(QStringView text);

// A number as a 16-bit signed integer: a fraction goes to the nearest whole
// number, a half to the even neighbour (deliberately, as the platform's
// integer conversion does: 2.5 reads 2); out of range is no number.
std::optional<std::int16_t> ReadScorInt16(QStringView text);

}  // namespace QuarloMOD
