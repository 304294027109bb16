// Placeholder until the matrix routines land.
#include "engine/matrix/Matrix.h"

#include <stdexcept>

namespace Matrix {
namespace {
// Each routine below ends here by throwing std::logic_error, so none returns normally and no
// argument is read, re-dimensioned or written before the exception leaves.
[[noreturn]] void notYet() { throw std::logic_error("not built yet"); }
}  // namespace
void MultMatr(Host&, const DMatrix&, const DMatrix&, DMatrix&) { notYet(); }
void AddMatr(const DMatrix&, const DMatrix&, DMatrix&) { notYet(); }
void SubMatr(const DMatrix&, const DMatrix&, DMatrix&) { notYet(); }
void InvertMatr(Host&, DMatrix&) { notYet(); }
void TranspMatr(DMatrix&) { notYet(); }
void IdentMatr(std::int16_t, DMatrix&) { notYet(); }
void MatrVect(const DMatrix&, const DVector&, DVector&) { notYet(); }
void VectMatr(const DMatrix&, const DVector&, DVector&) { notYet(); }
void CalcGMatr(DMatrix&, const DVector&) { notYet(); }
void CalcFMatr(DMatrix&, const DVector&, const DVector&) { notYet(); }
void IntegralMatr(Host&, const DMatrix&, DMatrix&) { notYet(); }
void IntegralMatrT(Host&, DMatrix&, DMatrix&) { notYet(); }
void TotalDepend(Host&, DMatrix&) { notYet(); }
void TotalContrib(Host&, DMatrix&) { notYet(); }
void InfoIndices() { notYet(); }
// Because notYet() is [[noreturn]], this function needs no return statement although it yields a
// double: control never reaches the closing brace, so no undefined value can come out.
double CyclingIndex() { notYet(); }
}  // namespace Matrix
