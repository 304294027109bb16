/*
 * Stores cycles as rows of one SQLite table, cycrem, under row numbers chosen by the caller. open
 * must come first: it creates the table and prepares the two statements that insert and
 * markRemoved reuse for each row. begin and commit group many such calls into one transaction;
 * outside one, SQLite commits each call by itself. Errors surface as DatabaseError.
 */
#include "engine/cycles/CycleDb.h"

#include <sqlite3.h>

#include <string>

namespace cycles {

void CycleDb::StmtDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

CycleDb::CycleDb() = default;

CycleDb::~CycleDb() { close(); }

void CycleDb::fail(std::string_view what) {
    std::string text = "cycle database " + file_.string() + ": " + std::string(what);
    // SQLite keeps only the latest error of a connection, so fail must be called before another
    // call replaces it.
    if (db_) text += ": " + std::string(sqlite3_errmsg(db_));
    throw DatabaseError(text);
}

void CycleDb::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is SQLite's allocation: it is copied first, then freed before the throw.
        std::string text = message ? message : "failed";
        sqlite3_free(message);
        throw DatabaseError("cycle database " + file_.string() + ": " + text);
    }
}

CycleDb::Stmt CycleDb::prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) fail("prepare");
    return Stmt(s);
}

void CycleDb::open(const std::filesystem::path& file) {
    close();
    file_ = file;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.string().c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Stored before the result is checked, because SQLite usually returns a handle even when
    // opening fails, and close() must release it.
    db_ = db;
    if (rc != SQLITE_OK) {
        std::string text = db ? sqlite3_errmsg(db) : "cannot open";
        close();
        throw DatabaseError("cycle database " + file.string() + ": " + text);
    }
    try {
        // The page size must be set before the table exists, as it does not alter a filled
        // database. A negative cache size counts KiB, so -1048576 is 1 GiB; the memory map limit
        // is 4 GiB. With the journal off, a transaction cannot be rolled back.
        exec("PRAGMA page_size=65536; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
             "PRAGMA temp_store=MEMORY;"
             "PRAGMA cache_size=-1048576; PRAGMA mmap_size=4294967296;");
        // Rows from an earlier session stay until clear() is called. The table has to exist before
        // the statements below can be prepared.
        exec("CREATE TABLE IF NOT EXISTS cycrem (idpath TEXT, length INTEGER, weakarc INTEGER, "
             "removed TEXT DEFAULT 'F', value REAL)");
        insert_ = prepare("INSERT INTO cycrem (rowid, idpath, length) VALUES (?1, ?2, ?3)");
        update_ = prepare("UPDATE cycrem SET weakarc = ?1, removed = 'T', value = ?2 WHERE rowid = ?3");
    } catch (...) {
        close();
        throw;
    }
}

void CycleDb::close() {
    // Statements are finalised before their connection is closed.
    insert_.reset();
    update_.reset();
    if (db_) {
        // An open transaction is committed, not dropped. The result is ignored because the
        // destructor also comes through here and must not throw.
        if (inTransaction_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    db_ = nullptr;
    inTransaction_ = false;
}

void CycleDb::clear() {
    if (!db_) fail("not open");
    exec("DELETE FROM cycrem");
}

void CycleDb::begin() {
    if (!db_) fail("not open");
    // SQLite refuses a BEGIN inside a transaction, so a repeated call does nothing.
    if (inTransaction_) return;
    exec("BEGIN");
    inTransaction_ = true;
}

void CycleDb::commit() {
    if (!db_ || !inTransaction_) return;
    inTransaction_ = false;
    exec("COMMIT");
}

void CycleDb::insert(std::int64_t rowid, std::string_view idpath, int length) {
    if (!db_) fail("not open");
    sqlite3_stmt* s = insert_.get();
    sqlite3_bind_int64(s, 1, rowid);
    // SQLITE_STATIC makes no copy: the caller's bytes must stay valid until the step below is
    // done. The length is passed because a string_view need not end in a null.
    sqlite3_bind_text(s, 2, idpath.data(), static_cast<int>(idpath.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 3, length);
    const int rc = sqlite3_step(s);
    // Reset comes before the check so that the statement can be used again even after a failure,
    // such as a duplicate rowid.
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) fail("store a cycle");
}

void CycleDb::markRemoved(std::int64_t rowid, std::int32_t weakArc, double value) {
    if (!db_) fail("not open");
    sqlite3_stmt* s = update_.get();
    sqlite3_bind_int(s, 1, weakArc);
    sqlite3_bind_double(s, 2, value);
    sqlite3_bind_int64(s, 3, rowid);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    // An UPDATE that matches no row also ends in SQLITE_DONE, so an unknown rowid changes nothing
    // and raises no error.
    if (rc != SQLITE_DONE) fail("mark a cycle removed");
}

}  // namespace cycles
