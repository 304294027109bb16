/*
 * Shapes, zeroes and releases the global network model. InitArrays must run before elements of the
 * network arrays are used, and it takes its size from n without setting NComp. Reset leaves those
 * arrays unallocated again, so even asking for their bounds throws until the next InitArrays.
 */
#include "engine/core/GlobalVar.h"

namespace GlobalVar {

void InitArrays(const std::int16_t& n) {
    // Sized in the order the model lists them; every new array holds zeros.
    CompName.redim(0, n);
    Import.redim(0, n);
    Biomass.redim(0, n);
    Export.redim(0, n);
    Respir.redim(0, n);
    UnbalIn.redim(0, n);
    UnbalOut.redim(0, n);
    for (DMatrix* m : {&Flow, &GMatr, &FMatr, &IntG, &IntF, &TotDepMatr, &TotConMatr, &ResidFlow})
        m->redim(0, n, 0, n);
    // Three more rows and columns than the others: for n = 4 the indexes run 0..7.
    ExtFlow.redim(0, n + 3, 0, n + 3);
    ThroughOut.redim(0, n);
    ThroughIn.redim(0, n);

    for (DVector* v : {&Import, &Biomass, &Export, &Respir, &UnbalIn, &UnbalOut, &ThroughOut, &ThroughIn})
        ZeroVect(*v);
    // InfoInd was not re-dimensioned above, so this call is what clears its old values.
    for (DMatrix* m : {&Flow, &GMatr, &FMatr, &IntG, &IntF, &TotDepMatr, &TotConMatr, &ExtFlow, &InfoInd})
        ZeroMatr(*m);
}

void ZeroVect(DVector& v) {
    for (int i = 1; i <= v.ubound(); ++i) v(i) = 0.0;
}

void ZeroMatr(DMatrix& a) {
    for (int i = 1; i <= a.ubound1(); ++i)
        for (int j = 1; j <= a.ubound2(); ++j) a(i, j) = 0.0;
}

void Reset() {
    NComp = 0;
    NLiving = 0;
    for (DVector* v : {&Biomass, &Import, &Export, &Respir, &UnbalOut, &UnbalIn, &ThroughIn, &ThroughOut})
        v->clear();
    CompName.clear();
    for (DMatrix* m : {&Flow, &GMatr, &FMatr, &IntG, &IntF, &TotDepMatr, &TotConMatr, &ResidFlow, &ExtFlow})
        m->clear();
    // Re-dimensioned rather than cleared, because InitArrays expects it to be allocated; this also
    // zeroes row 0 and column 0.
    InfoInd.redim(0, 6, 0, 3);
    TST = 0.0;
    OptInp = OptOutp = OptLin = OptPartF = OptPartH = OptCycCount = OptCycComp = OptTotCon =
        OptTotDep = OptInfo = false;
    QuarloMOD::NetName.clear();
}

}  // namespace GlobalVar
