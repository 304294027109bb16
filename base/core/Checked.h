// Arithmetic that fails the way the analyses expect: a division by zero, an
// overflow, the logarithm of a number not above zero, or a counter passing
// its limit throws ArithmeticError, so "a failing step ends the routine" and
// "a failing step is skipped" both come out of ordinary exceptions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zefo {

struct ArithmeticError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A finished element operation: infinite or not-a-number results fail.
double checked(double x);

double checkedAdd(double a, double b);
double checkedSub(double a, double b);
double checkedMul(double a, double b);
// Fails on a zero divisor (division by zero, or zero divided by zero).
double checkedDiv(double a, double b);
// log2(x) = ln(x) / ln(2); fails for x <= 0.
double checkedLog2(double x);
// 2 raised to the power x; fails on overflow.
double checkedPow2(double x);

// Conversion to a 16-bit signed integer: a fraction goes to the nearest whole
// number, a half to the even neighbour; out of range (or not a number) fails.
std::int16_t toInt16(double x);
// The same for a 32-bit signed integer.
std::int32_t toInt32(double x);

// Counters that fail when they would pass their limit.
std::int32_t checkedInc(std::int32_t v);
std::int16_t checkedInc(std::int16_t v);

}  // namespace zefo
