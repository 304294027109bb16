// The cycle database: the SQLite file that holds the table cycrem, one row
// per stored cycle (idpath, length, weakarc, removed, value). Rows are added
// with explicit row ids 1, 2, ... in the order the enumeration finds them,
// so a cycle's row id is its position in the in-memory mirror (CycleStore).
// Every statement is prepared once and takes bound parameters.
//
// The file is a scratch database: it is emptied at every enumeration, so it
// is written without a journal and without waiting for the disk, which keeps
// storing at about a million rows a second. What that costs, a file that a
// killed program can leave damaged, is made good at the next use: every
// enumeration starts from a new file, and a file that is not a sound cycle
// database when opened is replaced and the reason kept (rebuilt()). A program
// holds the database from open to close through a lock on a file beside it
// (dbCyc.db.lock for dbCyc.db), so that two programs never mix their rows.
#pragma once

#include "engine/cycles/FileLock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace cycles {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class CycleDb {
public:
    CycleDb();
    ~CycleDb();
    CycleDb(const CycleDb&) = delete;
    CycleDb& operator=(const CycleDb&) = delete;

    // Takes the database for this program (waiting while another one holds
    // it: `waiting` is called between two tries and may throw to give up;
    // without it, open blocks), then opens the file and the table cycrem,
    // creating them when missing. A file that is not a sound cycle database
    // (not a database, damaged, another schema, left unfinished by a program
    // that ended while writing it) is replaced by a new one.
    void open(const std::filesystem::path& file, const std::function<void()>& waiting = {});
    // Closes the file, marking it finished, and lets other programs take it.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }
    // Why the last open replaced the file it found ("the cycle database was
    // rebuilt: ..."), or empty when the file was sound or missing.
    const std::string& rebuilt() const { return rebuilt_; }

    // Empties cycrem by starting a new file: faster than deleting the rows,
    // and nothing a killed writer left can reach the new rows.
    void clear();

    // One transaction around many inserts or updates.
    void begin();
    void commit();

    // Adds one cycle; removed takes the table's default 'F'.
    void insert(std::int64_t rowid, std::string_view idpath, int length);
    // Marks a cycle removed: weakarc, removed 'T' and value.
    void markRemoved(std::int64_t rowid, std::int32_t weakArc, double value);

private:
    struct StmtDeleter {
        void operator()(sqlite3_stmt* s) const;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;
    void connect();
    void disconnect();
    void markWriting();
    void markFinished();
    void exec(const char* sql);
    Stmt prepare(const char* sql);
    [[noreturn]] void fail(std::string_view what);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    FileLock lock_;
    std::string rebuilt_;
    Stmt insert_;
    Stmt update_;
    bool inTransaction_ = false;
    bool writing_ = false;      // the file is marked as being written
    bool writeFailed_ = false;  // a write failed: the file stays marked so
};

}  // namespace cycles
