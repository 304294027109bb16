#include "engine/cycles/NexusFind.h"

#include "base/core/Checked.h"
#include "engine/cycles/CycleCount.h"
#include "engine/cycles/SearchDriver.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <thread>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace NexusFind {

namespace {

constexpr std::int32_t kMarkEvery = 100000;  // a blank log line every so many rows
constexpr std::int32_t kYieldEvery = 4096;   // rows stored between two yields
constexpr std::size_t kChunkCycles = 4096;   // cycles a worker hands over at a time
// Bytes of chunks one unit may have waiting for the calling thread: a worker
// whose unit has more waits, so that searches running ahead of the storing
// cannot fill the memory.
constexpr std::size_t kWaitingBytes = 4 * 1000 * 1000;
constexpr std::int32_t kFileCheckEvery = 65536;  // rows stored between two looks at the file's size

// The whole set of cycles the enumeration is about to store, as a silent
// count finds it before the first row. The count ends early once the set is
// sure to pass the budget (every cycle takes at least memoryBytes(1) and
// diskBytes(1)), or at the 32-bit limit.
struct WholeSet {
    std::int64_t cycles = 0;
    bool more = false;          // the count stopped at the limit: there are more
    std::uint64_t memory = 0;   // bytes in memory, see cycles::memoryBytes
    std::uint64_t disk = 0;     // bytes in the database file, about
};

WholeSet countWholeSet(zefo::Host& host, const cycles::Plan& plan, int threads, const cycles::Budget& budget) {
    const std::int64_t kLimit = static_cast<std::int64_t>(
        std::min<std::uint64_t>({std::numeric_limits<std::int32_t>::max(), budget.memory / cycles::memoryBytes(1) + 1,
                                 budget.disk / cycles::diskBytes(1) + 1}));
    WholeSet set;
    const auto add = [&set](int len, std::int64_t c) {
        set.cycles += c;
        set.memory += static_cast<std::uint64_t>(c) * cycles::memoryBytes(len);
        set.disk += static_cast<std::uint64_t>(c) * cycles::diskBytes(len);
    };
    for (std::size_t i = 0; i < plan.selfLoops.size(); ++i) add(1, 1);
    cycles::Counter counter(plan, threads, kLimit, set.cycles);
    cycles::SearchPool pool(counter.units(), threads, [&counter] { return counter.makeWork(); });
    const std::function<void()> idle = [&host] { host.yield(); };
    for (std::size_t u = 0; u < counter.units().size(); ++u) {
        pool.wait(u, idle);
        if (!counter.take(u, kLimit - set.cycles, add, idle)) {
            set.more = true;
            break;
        }
    }
    return set;
}

// The enumeration stopped at the budget: what was stored, what the whole set
// needs and what the machine has for it.
[[noreturn]] void tooManyCycles(std::int64_t stored, const WholeSet& set, const cycles::Budget& budget) {
    throw cycles::BudgetExceeded(
        "the network has too many cycles for this machine: " + std::to_string(stored) +
        " cycles were stored when the enumeration stopped; " +
        (set.more ? "its more than " + std::to_string(set.cycles) + " cycles would need more than "
                  : "all " + std::to_string(set.cycles) + " cycles would need about ") +
        cycles::bytesText(set.memory) + " of memory and " + cycles::bytesText(set.disk) +
        " in the cycle database, where this machine has " +
        cycles::bytesText(budget.memory) + " and " + cycles::bytesText(budget.disk) + " to spare");
}

// What the enumeration does with the shared search: each start compartment's
// cycles, in search order, are stored on the calling thread in the order of
// one single-threaded pass, and the count, lengths and cycles in memory are
// published to the module data when the enumeration ends. A worker hands its
// cycles over in chunks while it searches, so the rows of the earliest
// unfinished search are stored (and their log lines written) as it goes.
class StoreMode {
public:
    using Work = cycles::SearchPool::Work;

    StoreMode(zefo::Host& host, const cycles::Plan& plan, cycles::SearchLog& log, const cycles::Budget& budget,
              const WholeSet& set, int workers)
        : host_(host), plan_(plan), log_(log), budget_(budget), set_(set), count_(StoredCount),
          lengths_(StoredLengths), cycles_(std::move(StoredCycles)), units_(cycles::makeUnits(plan, false)),
          slots_(units_.size()),
          memory_(std::min<std::uint64_t>(static_cast<std::uint64_t>(workers) * 2 * kWaitingBytes, set.memory)) {
        StoredCycles.clear();
        std::error_code ec;
        if (CycConn.isOpen()) fileStart_ = std::filesystem::file_size(CycConn.file(), ec);
    }

    const std::vector<cycles::Unit>& units() const { return units_; }

    // One search state per worker; found cycles are collected in a chunk,
    // handed over when full and when the search ends.
    Work makeWork() {
        const cycles::Plan& plan = plan_;
        return cycles::withWords(plan.n, [this, &plan](auto words) -> Work {
            auto searcher = std::make_shared<cycles::Searcher<decltype(words)::value>>(plan.n);
            return [this, searcher, &plan](std::size_t u, const cycles::Unit& unit, const std::atomic<bool>& stop) {
                Slot& slot = slots_[u];
                Chunk chunk;
                auto handOver = [&slot, &chunk, &stop] {
                    if (chunk.lengths.empty()) return;
                    const std::size_t bytes = 2 * (chunk.nodes.size() + chunk.lengths.size());
                    std::unique_lock lock(slot.mutex);
                    // The calling thread takes this unit's chunks when its turn
                    // comes: until then, and while it is behind, wait.
                    while (slot.bytes > kWaitingBytes && !stop.load(std::memory_order_relaxed)) {
                        lock.unlock();
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        lock.lock();
                    }
                    slot.chunks.push_back(std::move(chunk));
                    slot.bytes += bytes;
                    chunk = Chunk{};
                };
                auto onCycle = [&chunk, &handOver](const std::uint16_t* path, int len) {
                    chunk.nodes.insert(chunk.nodes.end(), path, path + len);
                    chunk.lengths.push_back(static_cast<std::uint16_t>(len));
                    if (chunk.lengths.size() == kChunkCycles) handOver();
                    return true;
                };
                searcher->run(plan, unit, onCycle, stop);
                handOver();
            };
        });
    }

    void selfLoop(int i) {
        const auto node = static_cast<std::uint16_t>(i);
        store(&node, 1);
        AdjMatr(i, i) = 0;
    }
    // Counts the steps upwards: "Doing: 1/n" names start compartment n.
    std::string doingText(int s) const {
        return "Doing: " + std::to_string(plan_.n - s + 1) + "/" + std::to_string(plan_.n);
    }
    // Stores the cycles the search of s has handed over so far, in order.
    // Its worker goes on handing over chunks meanwhile: they are taken until
    // none is waiting, so storing never waits for the next look.
    void progress(std::size_t u) {
        Slot& slot = slots_[u];
        for (;;) {
            std::deque<Chunk> chunks;
            {
                std::lock_guard lock(slot.mutex);
                chunks.swap(slot.chunks);
                slot.bytes = 0;
            }
            if (chunks.empty()) return;
            for (const Chunk& chunk : chunks) {
                const std::uint16_t* path = chunk.nodes.data();
                for (std::uint16_t len : chunk.lengths) {
                    store(path, len);
                    path += len;
                    if (++sinceYield_ == kYieldEvery) {
                        sinceYield_ = 0;
                        host_.yield();
                    }
                }
            }
        }
    }
    // The search of s has ended: the rest of its cycles.
    void consume(std::size_t u) { progress(u); }
    std::int64_t count() const { return count_; }
    const zefo::Array1<std::int32_t>& lengths() const { return lengths_; }
    // Bytes of memory taken so far, the chunks that may wait included.
    std::uint64_t memory() const { return memory_; }

    // What is stored so far into the module data, where the removal reads it.
    void publish() {
        StoredCount = count_;
        StoredLengths = lengths_;
        StoredCycles = std::move(cycles_);
    }

private:
    // Adds one row: idpath "-" and one token "ddddd-" per arc in path order,
    // the arc number n*(from-1)+to with leading zeros. The count rises only
    // after the row is written, so it always equals the rows.
    void store(const std::uint16_t* path, int len) {
        if (!CycConn.isOpen()) throw cycles::DatabaseError("the cycle database is not open");
        if (count_ == std::numeric_limits<std::int32_t>::max())
            throw zefo::ArithmeticError(
                "The number of stored cycles passed 2147483647, the largest count it can hold; "
                "the enumeration stopped there.");
        memory_ += cycles::memoryBytes(len);
        if (memory_ > budget_.memory) tooManyCycles(count_, set_, budget_);
        if (count_ % kFileCheckEvery == 0) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(CycConn.file(), ec);
            if (!ec && size > fileStart_ && size - fileStart_ > budget_.disk) tooManyCycles(count_, set_, budget_);
        }
        char* p = idpath_.data();
        *p++ = '-';
        for (int m = 0; m < len; ++m) {
            std::int32_t arc = cycles::arcNumber(plan_.n, path[m], path[(m + 1) % len]);
            for (int d = 4; d >= 0; --d) {
                p[d] = static_cast<char>('0' + arc % 10);
                arc /= 10;
            }
            p[5] = '-';
            p += 6;
        }
        CycConn.insert(std::int64_t{count_} + 1,
                       std::string_view(idpath_.data(), static_cast<std::size_t>(p - idpath_.data())),
                       len);
        cycles_.add(path, len);
        ++count_;
        ++lengths_(len);
        if (count_ % kMarkEvery == 0) log_.log(count_, " ");
    }

    // Cycles of one search as one after the other: their compartments and lengths.
    struct Chunk {
        std::vector<std::uint16_t> nodes;
        std::vector<std::uint16_t> lengths;
    };
    // The chunks a search has handed over and the calling thread not yet stored.
    struct Slot {
        std::mutex mutex;
        std::deque<Chunk> chunks;
        std::size_t bytes = 0;  // of the chunks
    };

    zefo::Host& host_;
    const cycles::Plan& plan_;
    cycles::SearchLog& log_;
    cycles::Budget budget_;
    WholeSet set_;
    std::int32_t count_;                  // rows stored so far
    zefo::Array1<std::int32_t> lengths_;  // of each length so far
    cycles::CycleStore cycles_;           // the stored rows' cycles, in row order
    std::vector<cycles::Unit> units_;  // one per search: storing, not searching, bounds the speed
    std::vector<Slot> slots_;          // slots_[u]: of unit u
    std::array<char, 1 + 6 * cycles::kMaxCompartments> idpath_{};
    std::int32_t sinceYield_ = 0;
    std::uint64_t memory_;                // bytes of the cycles in memory and the chunks that may wait
    std::uintmax_t fileStart_ = 0;        // the database file's size at the start
};

}  // namespace

void InitCycleSearch(zefo::Host& host, const zefo::DMatrix& matrix) {
    cycles::setUp(host, matrix, {AdjMatr, StoredLengths, StoredCount, StartTime});
    StoredCycles.clear();
}

void EnumerateCycles(zefo::Host& host) {
    const int n = AdjMatr.ubound1();
    const cycles::Plan plan = cycles::makePlan(AdjMatr, n);
    // The whole set is counted first: when it cannot fit, nothing is stored.
    // The chunks waiting for their turn never hold more than the whole set.
    const cycles::Budget budget =
        BudgetLimit ? *BudgetLimit : cycles::machineBudget(CycConn.isOpen() ? CycConn.file().parent_path() : host.dataFolder());
    const WholeSet set = countWholeSet(host, plan, Threads, budget);
    const auto workers = static_cast<int>(cycles::SearchPool::workers(Threads));
    cycles::SearchLog log(host, StartTime);
    StoreMode mode(host, plan, log, budget, set, workers);
    // The chunks waiting for their turn never hold more than the whole set.
    if (set.memory + mode.memory() > budget.memory || set.disk > budget.disk) tooManyCycles(0, set, budget);
    if (CycConn.isOpen()) CycConn.begin();
    try {
        cycles::runSearch(host, plan, log, mode, Threads);
    } catch (...) {
        // Keep what was stored: the table then holds exactly StoredCount rows.
        mode.publish();
        try {
            CycConn.commit();
        } catch (...) {
        }
        throw;
    }
    mode.publish();
    CycConn.commit();
    AdjMatr.redim(0, n, 0, n);  // every arc has been removed
}

std::filesystem::path DatabaseFile(const zefo::Host& host, bool fallback) {
    if (!fallback) return host.dataFolder() / "dbCyc.db";
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return std::filesystem::path(folder.toStdString()) / "dbCyc.db";
}

void Reset() {
    CycConn.close();
    AdjMatr.clear();
    StoredLengths.clear();
    StoredCount = 0;
    StoredCycles.clear();
    StartTime = {};
    NDim = 0;
    Resid.clear();
    Threads = 0;
    BudgetLimit.reset();
}

}  // namespace NexusFind
