#include "engine/cycles/NexusFind.h"

#include "engine/core/Checked.h"
#include "engine/cycles/CycleSearch.h"

#include <QDir>
#include <QStandardPaths>

#include <array>
#include <limits>
#include <memory>

namespace NexusFind {

namespace {

constexpr std::int32_t kMarkEvery = 100000;  // a blank log line every so many rows
constexpr std::int32_t kYieldEvery = 4096;   // rows stored between two yields

// What the enumeration does with the shared search: each start compartment's
// cycles, in search order, are stored on the calling thread in the order of
// one single-threaded pass.
class StoreMode {
public:
    struct Result {
        std::vector<std::uint16_t> nodes;   // the cycles' compartments, one after the other
        std::vector<std::uint16_t> lengths; // their lengths
    };
    using Work = cycles::SearchPool<Result>::Work;

    StoreMode(zefo::Host& host, const cycles::Plan& plan, cycles::SearchLog& log)
        : host_(host), plan_(plan), log_(log) {}

    // One search state per worker; a found cycle is appended to the result.
    Work makeWork() const {
        const cycles::Plan& plan = plan_;
        return cycles::withWords(plan.n, [&plan](auto words) -> Work {
            auto searcher = std::make_shared<cycles::Searcher<decltype(words)::value>>(plan.n);
            return [searcher, &plan](int s, Result& r, const std::atomic<bool>& stop) {
                auto onCycle = [&r](const std::uint16_t* path, int len) {
                    r.nodes.insert(r.nodes.end(), path, path + len);
                    r.lengths.push_back(static_cast<std::uint16_t>(len));
                    return true;
                };
                searcher->run(plan, s, onCycle, stop);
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
    void consume(int, Result& r) {
        const std::uint16_t* path = r.nodes.data();
        for (std::uint16_t len : r.lengths) {
            store(path, len);
            path += len;
            if (++sinceYield_ == kYieldEvery) {
                sinceYield_ = 0;
                host_.yield();
            }
        }
    }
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

    zefo::Host& host_;
    const cycles::Plan& plan_;
    cycles::SearchLog& log_;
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
