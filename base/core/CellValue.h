// How a cell's value is taken as a number or as a text, the way the
// platform's conversions take it: an empty cell is 0 or the empty text, a
// text that reads as a number in the user's locale gives that number, and a
// number's text is its shortest decimal form (a whole number has no decimal
// part) in the user's locale.
#pragma once

#include "platform/spreadsheet/Spreadsheet.h"

#include <string>

namespace zefo {

// Throws ArithmeticError ("type mismatch") when the value is not a number.
double cellNumber(const sheet::Value& v);
std::string cellText(const sheet::Value& v);
// The text of a number, as the platform writes a double as text by default:
// up to 15 significant digits, no decimal part for a whole number.
std::string numberText(double x);
// Parses a text as a number in the user's locale (blanks at both ends are
// ignored); throws ArithmeticError when it is not one.
double parseLocaleNumber(const std::string& text);

}  // namespace zefo
