// What a cycle enumeration may take of the machine: memory for the cycles
// it keeps (the stored list, the arc-to-cycle index and the removal's marks)
// and growth of the cycle database on disk. Both are worked out from what
// the machine has free when the enumeration starts, leaving room for the
// spreadsheet application and the rest of the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace cycles {

// The enumeration stopped because its cycles would pass the budget.
struct BudgetExceeded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Budget {
    std::uint64_t memory = 0;  // bytes for the cycles in memory
    std::uint64_t disk = 0;    // bytes the database file may grow by
};

// Bytes a cycle of `length` arcs takes in memory: its compartments in the
// list (2 bytes each) and its begin (8), its arcs in the index (4 each), and
// its removal mark (1).
constexpr std::uint64_t memoryBytes(int length) { return 6 * static_cast<std::uint64_t>(length) + 9; }
// Bytes a cycle of `length` arcs takes in the database file, about: its
// idpath (1 + 6 per arc) and the row's numbers and record overhead.
constexpr std::uint64_t diskBytes(int length) { return 6 * static_cast<std::uint64_t>(length) + 16; }

// The budget from the memory available now and the free space of the
// folder that holds the database.
Budget machineBudget(const std::filesystem::path& folder);

// A number of bytes for a message: "3.2 GB", "840 MB", "12 kB".
std::string bytesText(std::uint64_t bytes);

}  // namespace cycles
