/*
 * Wraps arithmetic so that an infinite, undefined or out-of-range result throws ArithmeticError
 * instead of travelling on. Floating-point results pass through checked(); divisors, logarithm
 * arguments and counters are tested beforehand.
 */
#include "base/core/Checked.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace zefo {

double checked(double x) {
    if (std::isnan(x)) throw ArithmeticError("invalid floating-point operation");
    if (std::isinf(x)) throw ArithmeticError("overflow");
    return x;
}

double checkedAdd(double a, double b) { return checked(a + b); }
double checkedSub(double a, double b) { return checked(a - b); }
double checkedMul(double a, double b) { return checked(a * b); }

double checkedDiv(double a, double b) {
    // Tested first, since checked() alone would report 1/0 as an overflow and 0/0 as an invalid
    // operation.
    if (b == 0.0) throw ArithmeticError(a == 0.0 ? "zero divided by zero" : "division by zero");
    return checked(a / b);
}

double checkedLog2(double x) {
    // The negated test also catches NaN, which a plain x <= 0 would let through.
    if (!(x > 0.0)) throw ArithmeticError("logarithm of a number not above zero");
    return checked(std::log(x) / std::log(2.0));
}

double checkedPow2(double x) { return checked(std::pow(2.0, checked(x))); }

namespace {
// Round half to even, as the platform's integer conversions do.
double roundHalfEven(double x) {
    // NaN compares false with both range limits, so the callers' tests would miss it.
    if (std::isnan(x)) throw ArithmeticError("overflow");
    return std::nearbyint(x);  // default rounding mode is to nearest, ties to even
}
}  // namespace

std::int16_t toInt16(double x) {
    const double r = roundHalfEven(x);
    // The rounded value is what must fit: 32767.4 gives 32767, while 32767.5 goes to the even
    // 32768 and fails.
    if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
        throw ArithmeticError("overflow");
    return static_cast<std::int16_t>(r);
}

std::int32_t toInt32(double x) {
    const double r = roundHalfEven(x);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        throw ArithmeticError("overflow");
    return static_cast<std::int32_t>(r);
}

std::int32_t checkedInc(std::int32_t v) {
    // Tested before adding, because signed overflow is undefined behaviour.
    if (v == std::numeric_limits<std::int32_t>::max()) throw ArithmeticError("overflow");
    return v + 1;
}

std::int16_t checkedInc(std::int16_t v) {
    if (v == std::numeric_limits<std::int16_t>::max()) throw ArithmeticError("overflow");
    return static_cast<std::int16_t>(v + 1);
}

}  // namespace zefo
