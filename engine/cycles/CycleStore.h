// The stored cycles in memory, in the order of their rows in cycrem (cycle k
// is row k + 1): each cycle as its compartments in path order, beginning at
// its highest-numbered compartment. Kept in step with cycrem so that the
// removal reads cycles and finds the cycles through an arc without queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace cycles {

class CycleStore {
public:
    void clear() {
        nodes_.clear();
        nodes_.shrink_to_fit();
        begin_.assign(1, 0);
    }
    void add(const std::uint16_t* path, int length) {
        nodes_.insert(nodes_.end(), path, path + length);
        begin_.push_back(nodes_.size());
    }
    std::size_t size() const { return begin_.size() - 1; }
    std::span<const std::uint16_t> cycle(std::size_t k) const {
        return {nodes_.data() + begin_[k], static_cast<std::size_t>(begin_[k + 1] - begin_[k])};
    }

private:
    std::vector<std::uint16_t> nodes_;
    std::vector<std::uint64_t> begin_ = {0};
};

// The arc number of the arc from i to j among n compartments, numbered row by row.
constexpr std::int32_t arcNumber(int n, int from, int to) { return n * (from - 1) + to; }

// The cycles through each arc, in row order: an index from arc number to
// the cycles of the store whose path contains it.
class ArcIndex {
public:
    ArcIndex(const CycleStore& store, int n);
    std::span<const std::uint32_t> cyclesThrough(std::int32_t arc) const;

private:
    std::vector<std::size_t> start_;
    std::vector<std::uint32_t> cycles_;
};

inline ArcIndex::ArcIndex(const CycleStore& store, int n)
    : start_(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) + 2, 0) {
    auto forEachArc = [&](auto&& f) {
        for (std::size_t k = 0; k < store.size(); ++k) {
            const auto c = store.cycle(k);
            for (std::size_t m = 0; m < c.size(); ++m)
                f(k, static_cast<std::size_t>(arcNumber(n, c[m], c[(m + 1) % c.size()])));
        }
    };
    forEachArc([&](std::size_t, std::size_t arc) { ++start_[arc + 1]; });
    for (std::size_t a = 1; a < start_.size(); ++a) start_[a] += start_[a - 1];
    cycles_.resize(start_.back());
    std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
    forEachArc([&](std::size_t k, std::size_t arc) { cycles_[fill[arc]++] = static_cast<std::uint32_t>(k); });
}

inline std::span<const std::uint32_t> ArcIndex::cyclesThrough(std::int32_t arc) const {
    if (arc < 1 || static_cast<std::size_t>(arc) + 1 >= start_.size()) return {};
    const auto a = static_cast<std::size_t>(arc);
    return {cycles_.data() + start_[a], start_[a + 1] - start_[a]};
}

}  // namespace cycles
