#include "engine/cycles/NexusFind.h"

#include "base/core/Checked.h"
#include "engine/cycles/SearchDriver.h"

#include <QDir>
#include <QStandardPaths>

#include <array>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace NexusFind {

namespace {

constexpr std::int32_t kMarkEvery = 100000;  // a blank log line every so many rows
constexpr std::int32_t kYieldEvery = 4096;   // rows stored between two yields
constexpr std::size_t kChunkCycles = 4096;   // cycles a worker hands over at a time

// What the enumeration does with the shared search: each start compartment's
// cycles, in search order, are stored on the calling thread in the order of
// one single-threaded pass, and the count, lengths and cycles in memory are
// published to the module data when the enumeration ends. A worker hands its
// cycles over in chunks while it searches, so the rows of the earliest
// unfinished search are stored (and their log lines written) as it goes.
class StoreMode {
public:
    using Work = cycles::SearchPool::Work;

    StoreMode(zefo::Host& host, const cycles::Plan& plan, cycles::SearchLog& log)
        : host_(host), plan_(plan), log_(log), count_(StoredCount), lengths_(StoredLengths),
          cycles_(std::move(StoredCycles)), slots_(static_cast<std::size_t>(plan.n) + 1) {
        StoredCycles.clear();
    }

    // One search state per worker; found cycles are collected in a chunk,
    // handed over when full and when the search ends.
    Work makeWork() {
        const cycles::Plan& plan = plan_;
        return cycles::withWords(plan.n, [this, &plan](auto words) -> Work {
            auto searcher = std::make_shared<cycles::Searcher<decltype(words)::value>>(plan.n);
            return [this, searcher, &plan](int s, const std::atomic<bool>& stop) {
                Slot& slot = slots_[static_cast<std::size_t>(s)];
                Chunk chunk;
                auto handOver = [&slot, &chunk] {
                    if (chunk.lengths.empty()) return;
                    std::lock_guard lock(slot.mutex);
                    slot.chunks.push_back(std::move(chunk));
                    chunk = Chunk{};
                };
                auto onCycle = [&chunk, &handOver](const std::uint16_t* path, int len) {
                    chunk.nodes.insert(chunk.nodes.end(), path, path + len);
                    chunk.lengths.push_back(static_cast<std::uint16_t>(len));
                    if (chunk.lengths.size() == kChunkCycles) handOver();
                    return true;
                };
                searcher->run(plan, s, onCycle, stop);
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
    void progress(int s) {
        Slot& slot = slots_[static_cast<std::size_t>(s)];
        std::deque<Chunk> chunks;
        {
            std::lock_guard lock(slot.mutex);
            chunks.swap(slot.chunks);
        }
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
    // The search of s has ended: the rest of its cycles.
    void consume(int s) { progress(s); }
    std::int64_t count() const { return count_; }
    const zefo::Array1<std::int32_t>& lengths() const { return lengths_; }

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
    };

    zefo::Host& host_;
    const cycles::Plan& plan_;
    cycles::SearchLog& log_;
    std::int32_t count_;                  // rows stored so far
    zefo::Array1<std::int32_t> lengths_;  // of each length so far
    cycles::CycleStore cycles_;           // the stored rows' cycles, in row order
    std::vector<Slot> slots_;  // slots_[s]: of the search of s
    std::array<char, 1 + 6 * cycles::kMaxCompartments> idpath_{};
    std::int32_t sinceYield_ = 0;
};

}  // namespace

void InitCycleSearch(zefo::Host& host, const zefo::DMatrix& matrix) {
    cycles::setUp(host, matrix, {AdjMatr, StoredLengths, StoredCount, StartTime});
    StoredCycles.clear();
}

void EnumerateCycles(zefo::Host& host) {
    const int n = AdjMatr.ubound1();
    const cycles::Plan plan = cycles::makePlan(AdjMatr, n);
    cycles::SearchLog log(host, StartTime);
    StoreMode mode(host, plan, log);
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
}

}  // namespace NexusFind
