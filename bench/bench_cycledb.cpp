// Benchmark of storing cycles in the cycle database: rows per second of one
// enumeration's inserts (one transaction, one prepared statement) when the
// file already holds an earlier enumeration's rows, for the way the program
// stores them (a new file, no journal) beside the other ways a killed run
// could be made harmless, and the cost of opening a file (its check).
// Optional argument: the number of rows (default 2000000).
#include "engine/cycles/CycleDb.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The idpaths of rows 1..n, made before the clock starts: 2 to 13 arcs
// each, as the cycles of a large network.
struct Paths {
    std::string text;
    std::vector<std::size_t> begin{0};
    explicit Paths(long long n) {
        char token[8];
        for (long long k = 1; k <= n; ++k) {
            const int arcs = 2 + static_cast<int>(k % 12);
            text += '-';
            for (int m = 0; m < arcs; ++m) {
                std::snprintf(token, sizeof token, "%05lld-", (k * 7 + m * 131) % 22500 + 1);
                text += token;
            }
            begin.push_back(text.size());
        }
    }
    long long size() const { return static_cast<long long>(begin.size()) - 1; }
    std::string_view operator[](long long k) const {  // row k, from 1
        const auto b = begin[static_cast<std::size_t>(k - 1)];
        return std::string_view(text).substr(b, begin[static_cast<std::size_t>(k)] - b);
    }
};

void line(const char* what, long long rows, double s) {
    std::printf("%-48s %9lld rows %8.3f s %12.0f rows/s\n", what, rows, s, s > 0 ? rows / s : 0.0);
    std::fflush(stdout);
}

// One enumeration's store through the program's own database.
double programStore(const fs::path& file, const Paths& paths) {
    const long long rows = paths.size();
    cycles::CycleDb db;
    const auto t0 = Clock::now();
    db.open(file);
    db.clear();
    db.begin();
    for (long long k = 1; k <= rows; ++k) {
        const std::string_view p = paths[k];
        db.insert(k, p, static_cast<int>(p.size() / 6));
    }
    db.commit();
    db.close();
    return seconds(t0);
}

void exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), message ? message : "failed");
        std::exit(1);
    }
}

// One enumeration's store with plain SQLite into the file as it is: the
// rows of the earlier enumeration deleted in place, then the inserts.
double plainStore(const fs::path& file, const std::string& pragmas, const Paths& paths) {
    const long long rows = paths.size();
    sqlite3* db = nullptr;
    const auto t0 = Clock::now();
    sqlite3_open(file.c_str(), &db);
    exec(db, "PRAGMA page_size=65536;" + pragmas +
                 "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-1048576; PRAGMA mmap_size=4294967296;"
                 "CREATE TABLE IF NOT EXISTS cycrem (idpath TEXT, length INTEGER, weakarc INTEGER, "
                 "removed TEXT DEFAULT 'F', value REAL)");
    exec(db, "DELETE FROM cycrem");
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO cycrem (rowid, idpath, length) VALUES (?1, ?2, ?3)", -1, &st, nullptr);
    for (long long k = 1; k <= rows; ++k) {
        const std::string_view p = paths[k];
        sqlite3_bind_int64(st, 1, k);
        sqlite3_bind_text(st, 2, p.data(), static_cast<int>(p.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 3, static_cast<int>(p.size() / 6));
        if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
    return seconds(t0);
}

// The second of two stores into one file (the first fills it), best of two.
void measure(const char* what, const fs::path& file, long long rows, const std::function<double()>& store) {
    fs::remove(file);
    store();
    const double a = store();
    const double b = store();
    line(what, rows, std::min(a, b));
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + suffix);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const fs::path folder = tmp.path().toStdString();
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 2000000;
    const fs::path file = folder / "dbCyc.db";
    const Paths paths(rows);

    measure("new file, no journal (the program)", file, rows, [&] { return programStore(file, paths); });
    measure("rows deleted in place, no journal (before)", file, rows,
            [&] { return plainStore(file, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", paths); });
    measure("rows deleted in place, WAL, synchronous=NORMAL", file, rows,
            [&] { return plainStore(file, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", paths); });
    measure("rows deleted in place, WAL, synchronous=OFF", file, rows,
            [&] { return plainStore(file, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;", paths); });
    measure("rows deleted in place, rollback journal, sync OFF", file, rows,
            [&] { return plainStore(file, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF;", paths); });

    // Opening a full file: one left finished by the program (its header
    // tells), and one without the program's marks (SQLite's quick check).
    programStore(file, paths);
    std::printf("file of %lld rows: %.0f MB\n", rows, static_cast<double>(fs::file_size(file)) / 1e6);
    for (const bool marked : {true, false}) {
        if (!marked) {
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            exec(db, "PRAGMA application_id=0; PRAGMA user_version=0");
            sqlite3_close(db);
        }
        cycles::CycleDb db;
        const auto t0 = Clock::now();
        db.open(file);
        const char* what = marked ? "open a file the program finished" : "open a file without the marks (checked)";
        std::printf("%-48s %8.3f s%s\n", what, seconds(t0), db.rebuilt().empty() ? "" : "  (rebuilt)");
        db.close();
    }
    return 0;
}
