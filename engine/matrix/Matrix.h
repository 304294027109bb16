// Module Matrix: general matrix algebra, the flow structure matrices, the
// information indices and the cycling index. Array arguments are the
// caller's: each routine changes one in place or re-dimensions a result
// argument, as its comment says. Routines that show a message box take the
// Host.
#pragma once

#include "base/core/Array.h"
#include "base/core/Failures.h"
#include "engine/core/Host.h"

#include <cstdint>

namespace Matrix {

using zefo::DMatrix;
using zefo::DVector;
using zefo::Host;

// --- General algebra ------------------------------------------------------
// C := A x B, C re-dimensioned 1..m x 1..k. Refused with the message
// "Multiplication not possible." when B's first upper bound differs from
// A's second; C is then left as it was.
void MultMatr(Host& host, const DMatrix& a, const DMatrix& b, DMatrix& c);
// C := A + B and C := A - B, C re-dimensioned 1..m x 1..k.
void AddMatr(const DMatrix& a, const DMatrix& b, DMatrix& c);
void SubMatr(const DMatrix& a, const DMatrix& b, DMatrix& c);
// A := inverse of A in place (Gauss-Jordan, no pivot search; a failing
// element operation is skipped). Refused with "Inverting not possible." when
// A is not square.
void InvertMatr(Host& host, DMatrix& a);
// A := transpose of A, re-dimensioned 0..k x 0..m with row and column 0 zero.
// A failing statement (an element outside A's bounds, an A never allocated)
// is skipped; the overload with a FailureLog records each one there, and
// callers that have a Host use it.
void TranspMatr(DMatrix& a);
void TranspMatr(DMatrix& a, zefo::FailureLog& failures);
// I := identity of order n, bounds 0..n in both dimensions.
void IdentMatr(std::int16_t n, DMatrix& i);
// r := A . v (column vector) and r := v . A (row vector), r re-dimensioned
// 0..(upper bound of v).
void MatrVect(const DMatrix& a, const DVector& v, DVector& r);
void VectMatr(const DMatrix& a, const DVector& v, DVector& r);

// The texts of the two refusals, shown as they are.
inline constexpr const char* kMultiplicationNotPossible = "Multiplication not possible.";
inline constexpr const char* kInvertingNotPossible = "Inverting not possible.";

// --- Flow structure (read the network model of GlobalVar) -------------------
void CalcGMatr(DMatrix& g, const DVector& imports);
void CalcFMatr(DMatrix& f, const DVector& exports, const DVector& respirations);
void IntegralMatr(Host& host, const DMatrix& p, DMatrix& r);
void IntegralMatrT(Host& host, DMatrix& p, DMatrix& r);
void TotalDepend(Host& host, DMatrix& m);
void TotalContrib(Host& host, DMatrix& m);

// --- Information indices and cycling index ----------------------------------
// Fills GlobalVar::ExtFlow, InfoInd and TST; a failing term ends it (throws).
void InfoIndices();
// The Finn cycling index from IntF and ThroughIn; throws when it cannot be
// computed.
double CyclingIndex();

}  // namespace Matrix
