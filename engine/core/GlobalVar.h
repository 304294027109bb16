// The network model: the one network held in memory, the arrays derived from
// it, and the run options. It is the program's one piece of global state;
// Reset() puts it back to its state at program start (for tests).
#pragma once

#include "base/core/Array.h"
#include "base/workbook/NetworkWorkbook.h"

#include <cstdint>
#include <string>

namespace GlobalVar {

using zefo::DMatrix;
using zefo::DVector;
using zefo::TextArray;

// Network fields, filled by the workbook reader.
inline std::int16_t NComp = 0;    // n, the number of compartments
inline std::int16_t NLiving = 0;  // compartments 1..NLiving are living
inline TextArray CompName;        // 0..n, used 1..n
inline DVector Biomass, Import, Export, Respir, UnbalOut, UnbalIn;  // 0..n
inline DMatrix Flow;              // 0..n x 0..n; Flow(i, j) = flow from i to j

// The network vector that a value column of the sheet "main" holds.
inline DVector& FieldVector(zefo::network::Field field) {
    using zefo::network::Field;
    switch (field) {
    case Field::Biomass: return Biomass;
    case Field::Import: return Import;
    case Field::Export: return Export;
    case Field::Respir: return Respir;
    case Field::UnbalOut: return UnbalOut;
    case Field::UnbalIn: break;
    }
    return UnbalIn;
}

// Derived arrays, shaped and cleared by InitArrays, computed by the analyses.
inline DVector ThroughIn, ThroughOut;
inline DMatrix GMatr, FMatr, IntG, IntF, TotDepMatr, TotConMatr, ResidFlow;
inline DMatrix ExtFlow;              // 0..n+3 x 0..n+3
inline DMatrix InfoInd{0, 6, 0, 3};  // fixed size, never re-dimensioned
inline double TST = 0.0;             // total system throughput

// The ten run options, set by the options dialog.
inline bool OptInp = false, OptOutp = false, OptLin = false, OptPartF = false, OptPartH = false,
            OptCycCount = false, OptCycComp = false, OptTotCon = false, OptTotDep = false,
            OptInfo = false;

// Creates every network and derived array anew for n compartments (all zero,
// names empty) and clears them, InfoInd included. TST is left as it is.
void InitArrays(const std::int16_t& n);
// v(1..upper bound) := 0; v(0) is left unchanged.
void ZeroVect(DVector& v);
// A(1.., 1..) := 0; row 0 and column 0 are left unchanged.
void ZeroMatr(DMatrix& a);

// Back to the state at program start: no network, options false, TST 0.
void Reset();

}  // namespace GlobalVar

namespace QuarloMOD {
inline std::string NetName;  // the network title
}
