// Small networks for the matrix tests and the structure benchmark, loaded
// straight into the network model.
#pragma once

#include "engine/core/GlobalVar.h"

#include <cstdint>
#include <random>

namespace zefo::test {

// Sizes and zeroes the model for n compartments, nLiving of them living.
inline void emptyNetwork(int n, int nLiving) {
    GlobalVar::Reset();
    GlobalVar::NComp = static_cast<std::int16_t>(n);
    GlobalVar::NLiving = static_cast<std::int16_t>(nLiving);
    GlobalVar::InitArrays(GlobalVar::NComp);
}

// Three compartments, two living: 1 -> 2 (8), 1 -> 3 (5), 2 -> 3 (3),
// 3 -> 2 (2); imports (20, 0, 0), exports (0, 0, 1), respirations (7, 7, 5).
inline void threeCompartmentExample() {
    namespace G = GlobalVar;
    emptyNetwork(3, 2);
    G::Flow(1, 2) = 8;
    G::Flow(1, 3) = 5;
    G::Flow(2, 3) = 3;
    G::Flow(3, 2) = 2;
    G::Import(1) = 20;
    G::Export(3) = 1;
    G::Respir(1) = 7;
    G::Respir(2) = 7;
    G::Respir(3) = 5;
}

// A chain: 1 imports 10, passes 8 to 2 and respires 2; 2 exports 8.
inline void twoCompartmentChain() {
    namespace G = GlobalVar;
    emptyNetwork(2, 2);
    G::Import(1) = 10;
    G::Flow(1, 2) = 8;
    G::Respir(1) = 2;
    G::Export(2) = 8;
}

// Every flow (self-loops included) and every outside term positive, drawn
// from a fixed seed.
inline void randomDenseNetwork(int n, int nLiving, std::uint32_t seed) {
    namespace G = GlobalVar;
    emptyNetwork(n, nLiving);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(0.01, 10.0);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) G::Flow(i, j) = value(gen);
        G::Import(i) = value(gen) * n;
        G::Export(i) = value(gen) * n / 2;
        G::Respir(i) = value(gen) * n / 2;
        G::UnbalIn(i) = value(gen);
        G::UnbalOut(i) = value(gen);
    }
}

}  // namespace zefo::test
