#include "engine/cycles/NexusFind.h"

#include "base/core/Checked.h"
#include "engine/cycles/CycleSearch.h"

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
// one single-threaded pass. A worker hands its cycles over in chunks while
// it searches, so the rows of the earliest unfinished search are stored (and
// their log lines written) as it goes, and its memory stays bounded.
class StoreMode {
public:
    struct Result {};  // every cycle goes through the chunks
    using Work = cycles::SearchPool<Result>::Work;

    StoreMode(zefo::Host& host, const cycles::Plan& plan, cycles::SearchLog& log)
        : host_(host), plan_(plan), log_(log), slots_(static_cast<std::size_t>(plan.n) + 1) {}

    // One search state per worker; found cycles are collected in a chunk,
    // handed over when full and when the search ends.
    Work makeWork() {
        const cycles::Plan& plan = plan_;
        return cycles::withWords(plan.n, [this, &plan](auto words) -> Work {
            auto searcher = std::make_shared<cycles::Searcher<decltype(words)::value>>(plan.n);
            return [this, searcher, &plan](int s, Result&, const std::atomic<bool>& stop) {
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
    void consume(int s, Result&) { progress(s); }
    const zefo::Array1<std::int32_t>& lengths() const { return StoredLengths; }

private:
    // Adds one row: idpath "-" and one token "ddddd-" per arc in path order,
    // the arc number n*(from-1)+to with leading zeros. The count rises only
    // after the row is written, so StoredCount always equals the rows.
    void store(const std::uint16_t* path, int len) {
        if (!CycConn.isOpen()) throw cycles::DatabaseError("the cycle database is not open");
        if (StoredCount == std::numeric_limits<std::int32_t>::max())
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
        CycConn.insert(std::int64_t{StoredCount} + 1,
                       std::string_view(idpath_.data(), static_cast<std::size_t>(p - idpath_.data())),
                       len);
        StoredCycles.add(path, len);
        ++StoredCount;
        ++StoredLengths(len);
        if (StoredCount % kMarkEvery == 0) log_.log(" ");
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
    std::vector<Slot> slots_;  // slots_[s]: of the search of s
    std::array<char, 1 + 6 * cycles::kMaxCompartments> idpath_{};
    std::int32_t sinceYield_ = 0;
};

}  // namespace

void InitCycleSearch(zefo::Host& host, const zefo::DMatrix& matrix) {
    const int n = matrix.ubound1();
    cycles::checkSize(n);
    AdjMatr.redim(0, n, 0, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= matrix.ubound2(); ++j) AdjMatr(i, j) = matrix(i, j) > 0 ? 1 : 0;
    StoredLengths.redim(0, n);
    StoredCycles.clear();
    host.showCycleLog();
    StartTime = std::chrono::steady_clock::now();
    StoredCount = 0;
}

void EnumerateCycles(zefo::Host& host) {
    const int n = AdjMatr.ubound1();
    const cycles::Plan plan = cycles::makePlan(AdjMatr, n);
    cycles::SearchLog log(host, StoredCount, StartTime);
    StoreMode mode(host, plan, log);
    if (CycConn.isOpen()) CycConn.begin();
    try {
        cycles::runSearch(host, plan, log, mode, Threads);
    } catch (...) {
        // Keep what was stored: the table then holds exactly StoredCount rows.
        try {
            CycConn.commit();
        } catch (...) {
        }
        throw;
    }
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
