/*
 * Turns an arc matrix into a fixed removal sequence and cuts the searches of that sequence into
 * units. makePlan does all the pruning up front and stores, for each start compartment, the set
 * present at its turn. The other functions that take a plan only read it, so they depend on
 * makePlan having finished.
 */
#include "engine/cycles/CycleSearch.h"

#include <stdexcept>

namespace cycles {

void checkSize(int n) {
    // The largest arc number is n*n: 316 gives 99856, while 317 would give 100489, a sixth digit.
    if (n > kMaxCompartments)
        throw std::runtime_error("The cycle analyses handle networks of at most " +
                                 std::to_string(kMaxCompartments) + " compartments (arc numbers " +
                                 "must fit five digits); this network has " + std::to_string(n) +
                                 " compartments.");
}

bool Plan::searched(int s) const {
    const NodeSet& a = alive[static_cast<std::size_t>(s)];
    // The second test is needed because pruning leaves a compartment without arcs in the set.
    return a.test(s) && out[static_cast<std::size_t>(s)].intersects(a);
}

std::vector<Unit> units(const Plan& plan, const Unit& u) {
    std::vector<Unit> out;
    // An empty result here does not mean that u has no cycles, so a caller must then keep u
    // itself.
    if (u.closing || u.depth == Unit::kMaxDepth) return out;
    const NodeSet& alive = plan.alive[static_cast<std::size_t>(u.s)];
    const int last = u.depth == 0 ? u.s : u.after[u.depth - 1];
    const NodeSet& next = plan.out[static_cast<std::size_t>(last)];
    NodeSet onPath;
    onPath.set(u.s);
    for (int i = 0; i < u.depth; ++i) onPath.set(u.after[i]);
    // Compartments above s are gone by its turn, so stopping at s - 1 misses none.
    for (int x = 1; x < u.s; ++x) {
        if (!next.test(x) || !alive.test(x) || onPath.test(x)) continue;
        Unit c = u;
        c.after[c.depth++] = static_cast<std::uint16_t>(x);
        out.push_back(c);
    }
    if (u.depth > 0 && next.test(u.s)) {
        Unit c = u;
        c.closing = true;
        out.push_back(c);
    }
    return out;
}

std::vector<Unit> makeUnits(const Plan& plan, bool split) {
    std::vector<Unit> out;
    for (int s : plan.searchOrder()) {
        const Unit whole{s};
        if (!split) {
            out.push_back(whole);
            continue;
        }
        for (const Unit& first : units(plan, whole)) {
            // With arcs 3->1, 1->2, 1->3 and 2->3, start 3 gives first = 3->1, then the path
            // 3->1->2 followed by the closing cycle 3->1->3.
            const std::vector<Unit> second = units(plan, first);
            out.insert(out.end(), second.begin(), second.end());
        }
    }
    return out;
}

std::vector<int> Plan::searchOrder() const {
    std::vector<int> order;
    for (int s = n; s >= 1; --s)
        if (searched(s)) order.push_back(s);
    return order;
}

namespace {

// Pruning passes until one deletes nothing (at least one pass): a compartment
// with arcs but without an in-arc or without an out-arc lies on no cycle and
// is removed at once, so later compartments of the same pass see the change.
// A compartment without any arc is left alone and logged nothing.
void prune(const std::vector<NodeSet>& out, const std::vector<NodeSet>& in, int n, NodeSet& alive,
           std::vector<std::string>& lines) {
    int deleted = 0;
    do {
        deleted = 0;
        for (int i = 1; i <= n; ++i) {
            if (!alive.test(i)) continue;
            const bool hasOut = out[static_cast<std::size_t>(i)].intersects(alive);
            const bool hasIn = in[static_cast<std::size_t>(i)].intersects(alive);
            // In the chain 1->2->3 the first pass deletes 1, then 2; 3 stays, as it then has no
            // arc on either side.
            if (hasOut != hasIn) {
                alive.reset(i);
                ++deleted;
                lines.push_back("DELETED - PIT - " + std::to_string(deleted) + "\t" + std::to_string(i));
            }
        }
    } while (deleted > 0);
}

}  // namespace

Plan makePlan(const zefo::Array2<std::uint8_t>& adj, int n) {
    checkSize(n);
    Plan plan;
    plan.n = n;
    const auto size = static_cast<std::size_t>(n) + 1;
    plan.out.assign(size, NodeSet{});
    std::vector<NodeSet> in(size);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            if (!adj(i, j)) continue;
            // A self-loop kept in the sets would count as both in-arc and out-arc and keep its
            // compartment from being pruned.
            if (i == j) {
                plan.selfLoops.push_back(i);
                continue;
            }
            plan.out[static_cast<std::size_t>(i)].set(j);
            in[static_cast<std::size_t>(j)].set(i);
        }
    NodeSet alive;
    for (int i = 1; i <= n; ++i) alive.set(i);
    prune(plan.out, in, n, alive, plan.initialPits);
    plan.alive.assign(size, NodeSet{});
    plan.pitsAfter.assign(size, {});
    for (int s = n; s >= 1; --s) {
        // Copied before s is removed, since its own search needs s present. If pruning took s
        // earlier, the copy lacks it and searched(s) is false.
        plan.alive[static_cast<std::size_t>(s)] = alive;
        alive.reset(s);
        prune(plan.out, in, n, alive, plan.pitsAfter[static_cast<std::size_t>(s)]);
    }
    return plan;
}

}  // namespace cycles
