// Cycle counting (LoopFindB) and cycle enumeration (NexusFind): results,
// log lines, stored rows and their order, agreement on real networks.
#include "base/core/Checked.h"
#include "engine/core/GlobalVar.h"
#include "engine/cycles/SearchDriver.h"
#include "engine/cycles/SearchPool.h"
#include "engine/cycles/LoopFindB.h"
#include "engine/cycles/NexusFind.h"
#include "support/FlowMatrix.h"
#include "support/RecordingHost.h"
#include "support/ScorFixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <stdexcept>
#include <thread>
#include <tuple>

using zefo::DMatrix;
using zefo::test::RecordingHost;
using zefo::test::Arc;
using zefo::test::matrixOf;

namespace {


DMatrix transposed(const DMatrix& m) {
    const int n = m.ubound1();
    DMatrix t(0, n, 0, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) t(j, i) = m(i, j);
    return t;
}

// The log with every elapsed-time text replaced by "T".
QString normalised(const std::string& log) {
    QString text = QString::fromStdString(log);
    text.replace(QRegularExpression(QStringLiteral("[^\\r\\n]*\\tNo Loops:")), QStringLiteral("T\tNo Loops:"));
    return text;
}

struct Row {
    std::string idpath;
    int length;
    std::string removed;
    bool operator==(const Row&) const = default;
};

std::vector<Row> storedRows(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK) throw std::runtime_error("open");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT idpath, length, removed FROM cycrem ORDER BY rowid", -1, &st, nullptr);
    std::vector<Row> rows;
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int(st, 1),
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 2))});
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The search exactly as the module describes it, without any pruning of
// dead branches: a plain depth-first search over all simple paths. It gives
// the rows in their order and the log without its status lines.
struct Reference {
    std::vector<std::string> rows;
    std::vector<std::string> messages;
};

Reference referenceSearch(const DMatrix& m, bool enumeration) {
    const int n = m.ubound1();
    std::vector<std::vector<char>> adj(n + 1, std::vector<char>(n + 1, 0));
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) adj[i][j] = m(i, j) > 0;
    Reference ref;
    std::vector<int> lengths(n + 1, 0);
    auto token = [n](int i, int j) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%05d-", n * (i - 1) + j);
        return std::string(buf);
    };
    auto found = [&](const std::string& idpath, int len) {
        ref.rows.push_back(idpath);
        ++lengths[len];
        if (ref.rows.size() % 100000 == 0) ref.messages.push_back(" ");
    };
    auto prune = [&] {
        for (;;) {
            int d = 0;
            for (int i = 1; i <= n; ++i) {
                int out = 0, in = 0;
                for (int k = 1; k <= n; ++k) out += adj[i][k], in += adj[k][i];
                if (out + in > 0 && (out == 0 || in == 0)) {
                    for (int k = 1; k <= n; ++k) adj[i][k] = adj[k][i] = 0;
                    ref.messages.push_back("DELETED - PIT - " + std::to_string(++d) + "\t" + std::to_string(i));
                }
            }
            if (d == 0) return;
        }
    };
    std::vector<char> visited(n + 1, 0);
    std::function<void(int, const std::string&, int, int)> find = [&](int node, const std::string& path, int start,
                                                                        int depth) {
        visited[node] = 1;
        ++depth;
        for (int i = 1; i <= n; ++i) {
            if (!adj[node][i]) continue;
            if (i == start)
                found(path + token(node, i), depth);
            else if (!visited[i])
                find(i, path + token(node, i), start, depth);
        }
        visited[node] = 0;
    };
    for (int i = 1; i <= n; ++i)
        if (adj[i][i]) {
            found("-" + token(i, i), 1);
            adj[i][i] = 0;
        }
    prune();
    for (int s = n; s >= 1; --s) {
        ref.messages.push_back("Doing: " + std::to_string(enumeration ? n - s + 1 : s) + "/" + std::to_string(n));
        find(s, "-", s, 0);
        for (int k = 1; k <= n; ++k) adj[s][k] = adj[k][s] = 0;
        prune();
    }
    std::string histogram;
    for (int i = 1; i <= n; ++i) histogram += std::to_string(i) + "-" + std::to_string(lengths[i]) + "\t";
    ref.messages.push_back(histogram);
    return ref;
}

// The messages of a log (every second line after the leading CR LF), the
// last status line left out.
std::vector<std::string> messagesOf(const std::string& log) {
    const QStringList lines = QString::fromStdString(log).split(QStringLiteral("\r\n"));
    std::vector<std::string> out;
    for (qsizetype i = 2; i < lines.size(); i += 2) out.push_back(lines[i].toStdString());
    if (!out.empty()) out.pop_back();
    return out;
}

}  // namespace

class TestCycleSearch : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    std::filesystem::path dbFile() const { return std::filesystem::path(tmp_.path().toStdString()) / "dbCyc.db"; }

    // Counts with the given thread count and returns the host that saw it.
    // `startedAgo` moves the set-up time back, as if the set-up had been that long ago.
    void count(RecordingHost& host, const DMatrix& m, int threads = 0, std::chrono::seconds startedAgo = {}) {
        LoopFindB::Threads = threads;
        LoopFindB::InitLoopSearch(host, m);
        LoopFindB::StartTime -= startedAgo;
        LoopFindB::CountCycles(host);
    }
    void enumerate(RecordingHost& host, const DMatrix& m, int threads = 0, std::chrono::seconds startedAgo = {}) {
        NexusFind::CycConn.open(dbFile());
        NexusFind::CycConn.clear();
        NexusFind::Threads = threads;
        NexusFind::InitCycleSearch(host, m);
        NexusFind::StartTime -= startedAgo;
        NexusFind::EnumerateCycles(host);
    }
    static std::vector<int> lengthsOf(const zefo::Array1<std::int32_t>& v) {
        std::vector<int> out;
        for (int i = 1; i <= v.ubound(); ++i) out.push_back(v(i));
        return out;
    }

private slots:
    void init() {
        LoopFindB::Reset();
        NexusFind::Reset();
        GlobalVar::Reset();
    }
    void cleanupTestCase() { NexusFind::Reset(); }

    // Three compartments with flows both ways between every pair: five cycles,
    // four of them through compartment 3; both directions of every arc agree.
    void threeCompartmentsBothWays() {
        const DMatrix m = matrixOf(3, {{1, 2, 1}, {2, 1, 1}, {1, 3, 1}, {3, 1, 1}, {2, 3, 1}, {3, 2, 1}});
        for (const DMatrix& g : {m, transposed(m)}) {
            RecordingHost host;
            count(host, g);
            QCOMPARE(LoopFindB::LoopCount, 5);
            QCOMPARE(lengthsOf(LoopFindB::LoopLengths), (std::vector<int>{0, 3, 2}));
            // The status line before "Doing: 2/3" shows the four cycles found from 3.
            QVERIFY(normalised(host.cycleLog).contains(QStringLiteral("T\tNo Loops:4\r\nDoing: 2/3")));
            QCOMPARE(host.cycleLogShown, 1);
        }
    }

    // The whole log of a small case, line by line: a chain pruned in one pass
    // (the same two lines when the arcs are reversed), for both searches.
    void exactLogOfPrunedChain() {
        const DMatrix chain = matrixOf(3, {{1, 2, 5}, {2, 3, 5}});
        const QString pits = QStringLiteral("\r\nT\tNo Loops:0\r\nDELETED - PIT - 1\t1"
                                            "\r\nT\tNo Loops:0\r\nDELETED - PIT - 2\t2");
        const QString tail = QStringLiteral("\r\nT\tNo Loops:0\r\n1-0\t2-0\t3-0\t"
                                            "\r\nT\tNo Loops:0\r\nT\tNo Loops:0");
        auto doing = [](int a, int b, int c) {
            return QStringLiteral("\r\nT\tNo Loops:0\r\nDoing: %1/3\r\nT\tNo Loops:0\r\nDoing: %2/3"
                                  "\r\nT\tNo Loops:0\r\nDoing: %3/3")
                .arg(a)
                .arg(b)
                .arg(c);
        };
        for (const DMatrix& g : {chain, transposed(chain)}) {
            RecordingHost counting;
            count(counting, g);
            QCOMPARE(normalised(counting.cycleLog), pits + doing(3, 2, 1) + tail);
            RecordingHost storing;
            enumerate(storing, g);
            QCOMPARE(normalised(storing.cycleLog), pits + doing(1, 2, 3) + tail);
            QCOMPARE(NexusFind::StoredCount, 0);
            QVERIFY(storedRows(dbFile()).empty());
        }
    }

    // Rows as the enumeration stores them: arc tokens of five digits.
    void storedIdpaths_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("idpath");
        QTest::addColumn<int>("length");
        QTest::newRow("7<->3") << 7 << 3 << "-00063-00027-" << 2;
        QTest::newRow("self-loop 4") << 4 << 4 << "-00034-" << 1;
    }
    void storedIdpaths() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, idpath);
        QFETCH(int, length);
        DMatrix m = matrixOf(10, {{from, to, 2.5}, {to, from, 1.0}});
        RecordingHost host;
        enumerate(host, m);
        QCOMPARE(NexusFind::StoredCount, 1);
        QCOMPARE(storedRows(dbFile()), (std::vector<Row>{{idpath.toStdString(), length, "F"}}));
        const auto messages = messagesOf(host.cycleLog);
        QCOMPARE(std::count_if(messages.begin(), messages.end(),
                               [](const std::string& s) { return s.starts_with("Doing: "); }),
                 10);
        QVERIFY(host.cycleLog.find("Doing: 1/10") < host.cycleLog.find("Doing: 10/10"));
        QCOMPARE(NexusFind::StoredLengths(length), 1);
    }

    // Against the plain search of all simple paths on random networks (self-
    // loops, pits and dense parts): the same rows in the same order, the
    // same log messages, whatever the number of worker threads.
    void sameRowsAndLogAsPlainSearch() {
        std::mt19937 rng(7);
        for (int trial = 0; trial < 30; ++trial) {
            const int n = 3 + trial % 10;
            std::uniform_real_distribution<double> u(0, 1);
            const double density = 0.15 + 0.5 * u(rng);
            DMatrix m(0, n, 0, n);
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= n; ++j) m(i, j) = u(rng) < density ? 1.0 + u(rng) : (u(rng) < 0.1 ? -1.0 : 0.0);
            const Reference ref = referenceSearch(m, true);
            RecordingHost host;
            enumerate(host, m, 1 + trial % 4);
            std::vector<std::string> rows;
            for (const Row& r : storedRows(dbFile())) rows.push_back(r.idpath);
            QCOMPARE(rows, ref.rows);
            QCOMPARE(messagesOf(host.cycleLog), ref.messages);
            RecordingHost counting;
            count(counting, m, 1 + trial % 3);
            QCOMPARE(messagesOf(counting.cycleLog), referenceSearch(m, false).messages);
            QCOMPARE(static_cast<std::size_t>(LoopFindB::LoopCount), ref.rows.size());
        }
    }

    // Count and enumeration agree on every real network of a known count up
    // to about a million cycles, and with the published counts; the counting
    // runs on the transposed matrix as the run driver gives it.
    void agreementOnRealNetworks_data() {
        QTest::addColumn<QString>("network");
        QTest::addColumn<int>("cycles");
        QTest::newRow("cone_spring") << "cone_spring" << 5;
        QTest::newRow("oyster_reef") << "oyster_reef" << 10;
        QTest::newRow("chesapeake_bay_nitrogen") << "chesapeake_bay_nitrogen" << 52788;
        QTest::newRow("okefenokee_swamp") << "okefenokee_swamp" << 1099200;
        QTest::newRow("mdloti_estuary_march2002") << "mdloti_estuary_march2002" << 1123730;
    }
    void agreementOnRealNetworks() {
        QFETCH(QString, network);
        QFETCH(int, cycles);
        zefo::test::loadScor(zefo::test::scorFixture(network.toStdString()));
        RecordingHost counting;
        count(counting, transposed(GlobalVar::Flow));
        QCOMPARE(LoopFindB::LoopCount, cycles);
        RecordingHost storing;
        enumerate(storing, GlobalVar::Flow);
        QCOMPARE(NexusFind::StoredCount, cycles);
        QCOMPARE(lengthsOf(NexusFind::StoredLengths), lengthsOf(LoopFindB::LoopLengths));
        QCOMPARE(NexusFind::StoredCycles.size(), static_cast<std::size_t>(cycles));
        // One blank line per 100000 cycles, each after the status line of its
        // count, in both logs (the count adds its cycles a search at a time).
        for (const RecordingHost* host : {&storing, &counting}) {
            const QString log = normalised(host->cycleLog);
            QCOMPARE(log.count(QStringLiteral("\r\n \r\n")), cycles / 100000);
            for (int k = 1; k <= cycles / 100000; ++k)
                QVERIFY(log.contains(QStringLiteral("T\tNo Loops:%1\r\n \r\n").arg(k * 100000)));
        }
        if (network == QLatin1String("cone_spring"))
            QCOMPARE(lengthsOf(LoopFindB::LoopLengths), (std::vector<int>{0, 2, 2, 1, 0}));
        if (network == QLatin1String("okefenokee_swamp")) {
            const std::vector<int> published = {0,      21,     46,     148,    440,    1270,  3376,
                                                8316,   18534,  37080,  65744,  103166, 144422, 178678,
                                                189588, 165448, 111687, 53330,  15750,  2156,  0,
                                                0,      0,      0,      0,      0};
            QCOMPARE(lengthsOf(LoopFindB::LoopLengths), published);
            // One thread or all: the same log messages and counts.
            RecordingHost single;
            count(single, transposed(GlobalVar::Flow), 1);
            QCOMPARE(messagesOf(single.cycleLog), messagesOf(counting.cycleLog));
        }
    }

    // A long search shows in the log while it runs. On a complete digraph
    // the search from the highest compartment finds nearly every cycle. With
    // 12 compartments that search alone finds 108505111 cycles (1085 blank
    // lines): its first blank line must show at a yield before the search is
    // over, that is with fewer than its 1085 blank lines in the log and
    // before the next "Doing: " line; the command is closed there. With 10
    // compartments (986409 cycles from 10) the whole run gives exactly the
    // plain search's rows and log messages.
    void longSearchLogsWhileItRuns() {
        auto complete = [](int n) {
            DMatrix m(0, n, 0, n);
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= n; ++j)
                    if (i != j) m(i, j) = 1;
            return m;
        };
        const DMatrix big = complete(12);
        // Its cycles are more than a small machine can store: the budget is
        // made large enough, as only the first of them are stored here.
        NexusFind::BudgetLimit = cycles::Budget{std::uint64_t{1} << 40, std::uint64_t{1} << 40};
        // The set-up three hours back: the status lines written while the
        // search runs show that time, not the time the search started.
        const std::string hours = cycles::elapsedText(std::chrono::hours(3));
        const QString threeHours = QString::fromStdString(hours.substr(0, hours.rfind(':'))) + ':';
        for (const bool enumeration : {false, true}) {
            RecordingHost host;
            qsizetype marks = 0;
            bool nextStarted = true;
            QString markLine;
            host.onYield = [&] {
                const QString log = QString::fromStdString(host.cycleLog);
                const qsizetype mark = log.indexOf(QStringLiteral("\tNo Loops:100000\r\n \r\n"));
                if (mark < 0) return;
                marks = log.split(QStringLiteral("\r\n")).count(QStringLiteral(" "));
                nextStarted = log.contains(enumeration ? QStringLiteral("Doing: 2/12") : QStringLiteral("Doing: 11/12"));
                markLine = log.mid(log.lastIndexOf(QStringLiteral("\r\n"), mark) + 2);
                throw zefo::Interrupted{};
            };
            const std::chrono::seconds ago = std::chrono::hours(3);
            QVERIFY_THROWS_EXCEPTION(zefo::Interrupted,
                                     enumeration ? enumerate(host, big, 2, ago) : count(host, big, 2, ago));
            QVERIFY(marks >= 1 && marks < 1085);
            QVERIFY(!nextStarted);
            QVERIFY2(markLine.startsWith(threeHours), qPrintable(markLine + " / " + threeHours));
            if (enumeration) {
                NexusFind::CycConn.close();
                QCOMPARE(storedRows(dbFile()).size(), static_cast<std::size_t>(NexusFind::StoredCount));
            }
        }
        const DMatrix m = complete(10);
        const Reference ref = referenceSearch(m, true);
        QCOMPARE(ref.rows.size(), std::size_t{1112073});
        RecordingHost storing;
        enumerate(storing, m);
        std::vector<std::string> rows;
        for (const Row& r : storedRows(dbFile())) rows.push_back(r.idpath);
        QCOMPARE(rows, ref.rows);
        QCOMPARE(messagesOf(storing.cycleLog), ref.messages);
        RecordingHost counting;
        count(counting, m);
        QCOMPARE(LoopFindB::LoopCount, 1112073);
        QCOMPARE(messagesOf(counting.cycleLog), referenceSearch(m, false).messages);
        // Each blank line after the status line of its own count.
        for (const RecordingHost* host : {&storing, &counting})
            for (int k = 1; k <= 11; ++k)
                QVERIFY(normalised(host->cycleLog).contains(QStringLiteral("T\tNo Loops:%1\r\n \r\n").arg(k * 100000)));
    }

    // The count stops where the next cycle would pass its limit, also in the
    // middle of one start compartment's search, whether the pieces of that
    // search run on one thread or side by side: the count is the limit and
    // the lengths are those of the first cycles in search order, as a count
    // of one cycle after the other has them. A limit the cycles just reach
    // is no failure. Three self-loops and the complete digraph on 8
    // compartments, whose first search (from 8) finds 13699 cycles.
    void countStopsAtItsLimit_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("threads");
        QTest::newRow("at the self-loops") << 2 << 4;
        QTest::newRow("in the first search, one thread") << 5000 << 1;
        QTest::newRow("in the first search, side by side") << 5000 << 6;
        QTest::newRow("in a later search") << 3 + 13699 + 777 << 3;
        QTest::newRow("just reached") << 3 + 16064 << 4;
    }
    void countStopsAtItsLimit() {
        QFETCH(int, limit);
        QFETCH(int, threads);
        DMatrix m = zefo::test::completeDigraph(8);
        for (int i = 1; i <= 3; ++i) m(i, i) = 1;
        const Reference ref = referenceSearch(m, false);
        QCOMPARE(ref.rows.size(), std::size_t{3 + 16064});
        std::vector<int> lengths(8, 0);
        for (std::size_t k = 0; k < std::min(ref.rows.size(), static_cast<std::size_t>(limit)); ++k)
            ++lengths[(ref.rows[k].size() - 1) / 6 - 1];
        LoopFindB::Limit = limit;
        RecordingHost host;
        if (static_cast<std::size_t>(limit) < ref.rows.size())
            QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, count(host, m, threads));
        else
            count(host, m, threads);
        QCOMPARE(static_cast<std::size_t>(LoopFindB::LoopCount), std::min(ref.rows.size(), std::size_t(limit)));
        QCOMPARE(lengthsOf(LoopFindB::LoopLengths), lengths);
    }

    // A search whose pieces are long enough to be split again while they
    // run (the complete digraph on 13 compartments, the limit deep inside
    // its first search): side by side, the count stops with exactly the
    // lengths one thread finds.
    void countSplitWhileItRunsStopsAtItsLimit() {
        const DMatrix m = zefo::test::completeDigraph(13);
        LoopFindB::Limit = 100'000'000;
        std::vector<std::vector<int>> found;
        for (int threads : {1, 8}) {
            RecordingHost host;
            QVERIFY_THROWS_EXCEPTION(zefo::ArithmeticError, count(host, m, threads));
            QCOMPARE(LoopFindB::LoopCount, 100'000'000);
            found.push_back(lengthsOf(LoopFindB::LoopLengths));
        }
        QCOMPARE(found[1], found[0]);
    }

    // Beyond 316 compartments the arc numbers no longer fit five digits:
    // both analyses refuse with a clear message.
    // The refused count leaves nothing of the network counted before it.
    void refusesMoreThan316Compartments() {
        RecordingHost host;
        count(host, matrixOf(3, {{1, 2, 1}, {2, 1, 1}}));
        QCOMPARE(LoopFindB::LoopCount, 1);
        const DMatrix big(0, 317, 0, 317);
        try {
            LoopFindB::InitLoopSearch(host, big);
            QFAIL("no refusal");
        } catch (const std::exception& e) {
            QVERIFY(QString(e.what()).contains(QStringLiteral("at most 316 compartments")));
        }
        QCOMPARE(LoopFindB::LoopCount, 0);
        QVERIFY(!LoopFindB::LoopLengths.allocated());
        QVERIFY_THROWS_EXCEPTION(std::exception, NexusFind::InitCycleSearch(host, big));
        DMatrix out;
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 NexusFind::RemoveCycles(host, big, out, "x.xls", "CycleAnalysis", "Residual"));
        // 316 compartments are searched with the larger visited set.
        DMatrix ring(0, 316, 0, 316);
        for (int i = 1; i <= 316; ++i) ring(i, i % 316 + 1) = 1;
        ring(300, 2) = 1;
        count(host, ring);
        QCOMPARE(LoopFindB::LoopCount, 2);
        QCOMPARE(LoopFindB::LoopLengths(316), 1);
        QCOMPARE(LoopFindB::LoopLengths(299), 1);
    }

    // Closing the program during an enumeration: the Interrupted passes out
    // promptly and the table holds exactly the rows counted.
    void interruptedEnumerationLeavesConsistentTable() {
        zefo::test::loadScor(zefo::test::scorFixture("okefenokee_swamp"));
        RecordingHost host;
        host.onYield = [&] {
            if (host.cycleLog.find("No Loops:300000\r\n") != std::string::npos) throw zefo::Interrupted{};
        };
        bool interrupted = false;
        try {
            enumerate(host, GlobalVar::Flow);
        } catch (const zefo::Interrupted&) {
            interrupted = true;
        }
        QVERIFY(interrupted);
        QVERIFY(NexusFind::StoredCount > 300000 && NexusFind::StoredCount < 1099200);
        NexusFind::CycConn.close();
        QCOMPARE(storedRows(dbFile()).size(), static_cast<std::size_t>(NexusFind::StoredCount));
    }

    // A search that fails on a worker fails at its own start compartment:
    // the searches before it in order come back whole (not cut short), as a
    // single thread would have finished them, and none after it starts. The
    // searches of 5 and 4 are held until the failure is known to the pool,
    // so no timing decides what the test sees.
    void failingSearchLeavesEarlierSearchesWhole() {
        std::atomic<bool> release{false};
        std::atomic<int> started{0};
        int whole[6] = {};
        cycles::SearchPool pool({{5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}}, 3, [&] {
            return cycles::SearchPool::Work([&](std::size_t, const cycles::Unit& unit, const std::atomic<bool>& stop) {
                ++started;
                if (unit.s == 3) throw std::runtime_error("no memory left");
                while (!release && !stop) std::this_thread::yield();
                whole[unit.s] = stop ? 0 : 1;  // cut short by the stop flag, or run to the end
            });
        });
        const std::function<void()> idle = [] {};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pool.wait(2, idle));
        release = true;
        pool.wait(0, idle);
        pool.wait(1, idle);
        QCOMPARE(whole[5], 1);
        QCOMPARE(whole[4], 1);
        QCOMPARE(started.load(), 3);
    }

    // Without an open database the first cycle fails the enumeration.
    void enumerationWithoutDatabaseFailsAtFirstCycle() {
        RecordingHost host;
        NexusFind::CycConn.close();
        NexusFind::InitCycleSearch(host, matrixOf(3, {{1, 2, 1}, {2, 1, 1}}));
        QVERIFY_THROWS_EXCEPTION(std::exception, NexusFind::EnumerateCycles(host));
        QCOMPARE(NexusFind::StoredCount, 0);
    }
};

QTEST_GUILESS_MAIN(TestCycleSearch)
#include "test_cyclesearch.moc"
