// A flow matrix for tests, written as its arcs: {from, to, flow}.
#pragma once

#include "base/core/Array.h"

#include <initializer_list>

namespace zefo::test {

struct Arc {
    int from, to;
    double flow;
};

// An n-compartment matrix (0..n in both dimensions) holding the given arcs.
inline DMatrix matrixOf(int n, std::initializer_list<Arc> arcs) {
    DMatrix m(0, n, 0, n);
    for (const Arc& a : arcs) m(a.from, a.to) = a.flow;
    return m;
}

// The complete digraph on n compartments, every flow 1: all its cycles of
// two or more arcs, sum over k of C(n, k) (k - 1)!, and no self-loop.
inline DMatrix completeDigraph(int n) {
    DMatrix m(0, n, 0, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            if (i != j) m(i, j) = 1;
    return m;
}

}  // namespace zefo::test
