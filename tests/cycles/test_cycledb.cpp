// The cycle database between programs: whatever a killed or failing program
// left in dbCyc.db, the next removal starts from a sound table and says once
// that it rebuilt the file; two programs on one data folder never mix their
// rows, and the second one waits for the first; cycles that could not be
// stored are no basis for a removal.
#include "engine/core/GlobalVar.h"
#include "engine/cycles/CycleDb.h"
#include "engine/cycles/FileLock.h"
#include "engine/cycles/LoopFindB.h"
#include "engine/cycles/NexusFind.h"
#include "support/CycleRows.h"
#include "support/FlowMatrix.h"
#include "support/RecordingHost.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using zefo::DMatrix;
using zefo::test::completeDigraph;
using zefo::test::RecordingHost;
using zefo::test::storedRows;

namespace {

constexpr const char* kWaitingText = "... Waiting for the cycle database: another Zefo program is using it";

// What a program may have left where the cycle database lies.
enum class Leftover { None, Finished, Unmarked, Garbage, Truncated, OtherColumns, OtherTables, Malformed, Killed };

// The network of most cases: every arc among 7 compartments and a self-loop,
// 1958 cycles (a little over a page of rows).
DMatrix network() {
    DMatrix m = completeDigraph(7);
    m(1, 1) = 2;
    return m;
}

void nameCompartments(int n) {
    GlobalVar::InitArrays(static_cast<std::int16_t>(n));
    for (int i = 1; i <= n; ++i) GlobalVar::CompName(i) = std::string(1, static_cast<char>('A' + i - 1));
}

// A database written by plain SQLite, without the marks of this program.
void plainDatabase(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    const std::string why = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, why.c_str());
}

std::string plainCycrem(int rows) {
    return "PRAGMA page_size=4096; CREATE TABLE cycrem (idpath TEXT, length INTEGER, weakarc INTEGER, "
           "removed TEXT DEFAULT 'F', value REAL);"
           "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
           std::to_string(rows) + ") INSERT INTO cycrem (idpath, length) SELECT printf('-%05d-', i), 1 FROM k;";
}

// A host whose viewer calls back: the viewer "Removed" opens while the
// removal still holds the database.
struct ViewerHost : RecordingHost {
    std::function<void()> onViewer;
    void showMatrix(const DMatrix& values, const zefo::TextArray& names, std::string_view caption,
                    std::string_view title, bool maximised) override {
        RecordingHost::showMatrix(values, names, caption, title, maximised);
        if (onViewer) onViewer();
    }
};

// Kills a child process at the end of a test however the test ends.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
};

}  // namespace

Q_DECLARE_METATYPE(Leftover)

class TestCycleDb : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    fs::path folder() const { return tmp_.path().toStdString(); }
    fs::path db() const { return folder() / "dbCyc.db"; }
    fs::path book() const { return folder() / "out.xls"; }

    void prepare(RecordingHost& host) {
        host.data = folder();
        auto& wb = host.memory.files[book()];
        for (const char* name : {"CycleAnalysis", "Residual"}) wb.add(name);
    }
    void remove(RecordingHost& host, const DMatrix& m, DMatrix& output) {
        prepare(host);
        NexusFind::RemoveCycles(host, m, output, book(), "CycleAnalysis", "Residual");
    }

    // The rows of the file are one per cycle of `m`, with the counting's
    // distribution by length, and every cycle longer than one arc removed.
    void checkRowsMatchCount(const DMatrix& m) {
        RecordingHost counting;
        LoopFindB::InitLoopSearch(counting, m);
        LoopFindB::CountCycles(counting);
        const auto rows = storedRows(db());
        QCOMPARE(static_cast<long long>(rows.size()), static_cast<long long>(LoopFindB::LoopCount));
        std::map<int, int> lengths;
        for (const auto& r : rows) {
            ++lengths[r.length];
            if (r.length > 1) QCOMPARE(r.removed, std::string("T"));
        }
        for (int k = 1; k <= m.ubound1(); ++k) QCOMPARE(lengths[k], LoopFindB::LoopLengths(k));
    }

    // A child process that stores the cycles of a large network and is
    // killed in the middle of its transaction.
    void killWhileStoring() {
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        Child child;
        child.pid = ::fork();
        QVERIFY(child.pid >= 0);
        if (child.pid == 0) {
            ::close(ready[0]);
            RecordingHost host;
            bool told = false;
            host.onYield = [&] {
                // The blank line of the 100000th stored row: well inside the transaction.
                if (told || host.cycleLog.find("No Loops:100000\r\n \r\n") == std::string::npos) return;
                told = true;
                const char c = 'k';
                if (::write(ready[1], &c, 1) != 1) ::_exit(4);
            };
            try {
                NexusFind::CycConn.open(db());
                NexusFind::CycConn.clear();
                NexusFind::InitCycleSearch(host, completeDigraph(11));  // about 10^7 cycles
                NexusFind::EnumerateCycles(host);
            } catch (...) {
            }
            ::_exit(3);  // not killed in time
        }
        ::close(ready[1]);
        char c = 0;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t{1});
        ::close(ready[0]);
        ::kill(child.pid, SIGKILL);
        const int status = child.wait();
        QVERIFY(WIFSIGNALED(status));
    }

    void leave(Leftover what) {
        switch (what) {
            case Leftover::None:
                break;
            case Leftover::Finished:
            case Leftover::Truncated: {
                RecordingHost host;
                DMatrix out;
                remove(host, network(), out);
                QVERIFY(host.log.empty());
                if (what == Leftover::Finished) break;
                const auto size = fs::file_size(db());
                QVERIFY(size >= 3 * 65536);
                fs::resize_file(db(), size / 2 + 1000);
                break;
            }
            case Leftover::Unmarked:
                plainDatabase(db(), plainCycrem(10));
                break;
            case Leftover::Garbage: {
                std::ofstream out(db(), std::ios::binary);
                for (int i = 0; i < 5000; ++i) out.put(static_cast<char>(i * 7919 % 251));
                break;
            }
            case Leftover::OtherColumns:
                plainDatabase(db(), "CREATE TABLE cycrem (idpath TEXT, length INTEGER)");
                break;
            case Leftover::OtherTables:
                plainDatabase(db(), "CREATE TABLE budget (item TEXT, amount REAL); INSERT INTO budget VALUES ('a', 1)");
                break;
            case Leftover::Malformed: {
                // Pages of rows, one of them overwritten in the middle: only
                // SQLite's own check can tell.
                plainDatabase(db(), plainCycrem(20000));
                std::fstream f(db(), std::ios::binary | std::ios::in | std::ios::out);
                f.seekp(static_cast<std::streamoff>(fs::file_size(db()) / 2 / 4096 * 4096));
                for (int i = 0; i < 4096; ++i) f.put(static_cast<char>(0xA5));
                break;
            }
            case Leftover::Killed:
                killWhileStoring();
                break;
        }
    }

private slots:
    void init() {
        NexusFind::Reset();
        GlobalVar::Reset();
        nameCompartments(11);
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(db().string() + suffix);
    }
    void cleanupTestCase() { NexusFind::Reset(); }

    // Each leftover, then a removal: a damaged or foreign file is rebuilt and
    // said so once; the new rows are exactly the network's cycles.
    void leftoversAreRebuilt_data() {
        QTest::addColumn<Leftover>("leftover");
        QTest::addColumn<QString>("reason");  // empty: no rebuild
        QTest::newRow("no file") << Leftover::None << QString();
        QTest::newRow("an earlier run's database") << Leftover::Finished << QString();
        QTest::newRow("a database without the program's marks") << Leftover::Unmarked << QString();
        QTest::newRow("garbage bytes") << Leftover::Garbage << "it is not an SQLite database";
        QTest::newRow("a truncated database") << Leftover::Truncated << "it is truncated";
        QTest::newRow("cycrem with other columns") << Leftover::OtherColumns << "other columns";
        QTest::newRow("a database of something else") << Leftover::OtherTables << "another schema";
        QTest::newRow("a malformed database") << Leftover::Malformed << "it is malformed";
        QTest::newRow("killed while storing") << Leftover::Killed << "left unfinished";
    }
    void leftoversAreRebuilt() {
        QFETCH(Leftover, leftover);
        QFETCH(QString, reason);
        leave(leftover);
        if (QTest::currentTestFailed()) return;

        RecordingHost host;
        DMatrix out;
        remove(host, network(), out);
        if (reason.isEmpty()) {
            QVERIFY2(host.log.empty(), host.log.report().c_str());
        } else {
            QCOMPARE(host.log.size(), std::size_t{1});
            const zefo::Failure& f = host.log.entries().front();
            QCOMPARE(f.step, std::string("open the cycle database"));
            QCOMPARE(f.file, db().string());
            QVERIFY2(f.reason.starts_with("the cycle database was rebuilt: ") &&
                         QString::fromStdString(f.reason).contains(reason),
                     f.reason.c_str());
        }
        checkRowsMatchCount(network());
        QCOMPARE(host.viewers.size(), std::size_t{1});
        // The removal left a finished file: the next one does not rebuild it.
        RecordingHost next;
        remove(next, network(), out);
        QVERIFY2(next.log.empty(), next.log.report().c_str());
    }

    // Two programs, one network each, on one data folder, each removing its
    // cycles again and again: while a removal holds the database (its viewer
    // opens at the end of the removal) the table holds exactly its own rows.
    void twoProgramsNeverMixRows() {
        const DMatrix networks[2] = {network(), completeDigraph(6)};
        std::vector<zefo::test::CycleRow> expected[2];
        DMatrix results[2];
        for (int k = 0; k < 2; ++k) {
            RecordingHost host;
            remove(host, networks[k], results[k]);
            expected[k] = storedRows(db());
        }
        QVERIFY(expected[0].size() != expected[1].size());

        int go[2];
        QCOMPARE(::pipe(go), 0);
        Child children[2];
        for (int k = 0; k < 2; ++k) {
            children[k].pid = ::fork();
            QVERIFY(children[k].pid >= 0);
            if (children[k].pid != 0) continue;
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 0) ::_exit(5);  // both start when the pipe closes
            int code = 0;
            try {
                for (int run = 0; run < 20 && code == 0; ++run) {
                    ViewerHost host;
                    host.onViewer = [&] {
                        const auto rows = storedRows(db());
                        bool same = rows.size() == expected[k].size();
                        for (std::size_t r = 0; same && r < rows.size(); ++r)
                            same = rows[r].idpath == expected[k][r].idpath &&
                                   rows[r].removed == expected[k][r].removed;
                        if (!same) code = 1;
                    };
                    DMatrix out;
                    remove(host, networks[k], out);
                    if (!(out == results[k]) || !host.log.empty() || host.viewers.size() != 1) code = 2;
                }
            } catch (...) {
                code = 3;
            }
            ::_exit(code);
        }
        ::close(go[0]);
        ::close(go[1]);
        for (Child& child : children) {
            const int status = child.wait();
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
    }

    // While another program holds the database, the removal waits, yielding,
    // with its progress text saying so, and goes on once it is free with the
    // text of its step back.
    void waitsForAnotherProgram() {
        cycles::FileLock other;  // a second hold on the lock file, as another program takes it
        other.acquire(db().string() + ".lock");
        RecordingHost host;
        host.setProgressText("... Lindeman");
        int waits = 0;
        host.onYield = [&] {
            if (other.held() && !host.progress.empty() && host.progress.back() == kWaitingText && ++waits == 3)
                other.release();
        };
        DMatrix out;
        remove(host, network(), out);
        QCOMPARE(waits, 3);
        QCOMPARE(host.progress, (std::vector<std::string>{"... Lindeman", kWaitingText, "... Lindeman"}));
        QVERIFY2(host.log.empty(), host.log.report().c_str());
        checkRowsMatchCount(network());
    }

    // A store that fails (the disk full at the commit): no removal, no
    // workbook, no viewer; the failure says so. The next removal rebuilds the
    // file the failed one left.
    void removalSkippedAfterFailedStore() {
        const DMatrix big = completeDigraph(8);  // 16064 cycles, far more than the file may hold
        RecordingHost host;
        DMatrix out;
        {
            rlimit old{};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
            rlimit small = old;
            small.rlim_cur = 4 * 65536;
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            std::string what;
            try {
                remove(host, big, out);
            } catch (const cycles::DatabaseError& e) {
                what = e.what();
            }
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, previous);
            QVERIFY2(QString::fromStdString(what).contains(
                         "the cycles could not all be stored, so the cycle removal and its sheets were skipped"),
                     what.c_str());
        }
        QCOMPARE(out.allocated(), false);
        QCOMPARE(host.memory.instancesStarted, 0);
        QVERIFY(host.viewers.empty());
        for (const char* sheet : {"CycleAnalysis", "Residual"})
            QVERIFY(host.memory.files.at(book()).find(sheet)->cells.empty());

        RecordingHost next;
        remove(next, big, out);
        QCOMPARE(next.log.size(), std::size_t{1});
        QVERIFY2(QString::fromStdString(next.log.report()).contains("left unfinished"), next.log.report().c_str());
        checkRowsMatchCount(big);
    }
};

QTEST_GUILESS_MAIN(TestCycleDb)
#include "test_cycledb.moc"
