// The cycle database: the SQLite file that holds the table cycrem, one row
// per stored cycle (idpath, length, weakarc, removed, value). Rows are added
// with explicit row ids 1, 2, ... in the order the enumeration finds them,
// so a cycle's row id is its position in the in-memory mirror (CycleStore).
// Every statement is prepared once and takes bound parameters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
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

    // Opens (creating when missing) the file and the table cycrem, with the
    // settings of a scratch database: it is emptied at every use, so no
    // journal and no waiting for the disk.
    void open(const std::filesystem::path& file);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }

    // Deletes every row of cycrem.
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
    void exec(const char* sql);
    Stmt prepare(const char* sql);
    [[noreturn]] void fail(std::string_view what);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    Stmt insert_;
    Stmt update_;
    bool inTransaction_ = false;
};

}  // namespace cycles
