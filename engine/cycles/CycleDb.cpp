#include "engine/cycles/CycleDb.h"

#include <sqlite3.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace cycles {

namespace {

namespace fs = std::filesystem;

// The file marks itself as this program's (application id) and says in its
// user version whether a writer is at work. A writer sets kWriting before it
// changes anything and kFinished once its changes are complete, so a program
// killed on the way leaves kWriting behind: without a journal, its file may
// hold half a transaction.
constexpr std::uint32_t kApplicationId = 0x5A435943;  // "ZCYC"
constexpr std::uint32_t kFinished = 1;
constexpr std::uint32_t kWriting = 2;

// The columns of cycrem as PRAGMA table_info reports them.
struct Column {
    const char* name;
    const char* type;
    const char* defaultValue;  // nullptr: none
};
constexpr std::array<Column, 5> kColumns{{
    {"idpath", "TEXT", nullptr},
    {"length", "INTEGER", nullptr},
    {"weakarc", "INTEGER", nullptr},
    {"removed", "TEXT", "'F'"},
    {"value", "REAL", nullptr},
}};

std::uint32_t bigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

std::string columnText(sqlite3_stmt* s, int column) {
    const unsigned char* p = sqlite3_column_text(s, column);
    return p ? reinterpret_cast<const char*>(p) : std::string();
}

// A read-only look at a file that starts as an SQLite database: its schema
// must be nothing (a new file) or exactly the table cycrem, and a file not
// known to be finished by this program must pass SQLite's quick check.
std::string schemaProblem(const fs::path& file, bool knownFinished) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK) return "it cannot be read (" + std::string(raw ? sqlite3_errmsg(raw) : "no memory") + ")";
    std::string problem;
    auto rows = [&](const char* sql, auto&& onRow) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
            problem = "it cannot be read (" + std::string(sqlite3_errmsg(db.get())) + ")";
            return;
        }
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(stmt, sqlite3_finalize);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(st.get())) == SQLITE_ROW) onRow(st.get());
        if (step != SQLITE_DONE) problem = "it cannot be read (" + std::string(sqlite3_errmsg(db.get())) + ")";
    };
    std::vector<std::string> objects;
    rows("SELECT name FROM sqlite_master", [&](sqlite3_stmt* s) { objects.push_back(columnText(s, 0)); });
    if (!problem.empty()) return problem;
    if (objects.empty()) return {};
    if (objects.size() != 1 || objects[0] != "cycrem") return "it holds another schema than the table cycrem";
    std::size_t k = 0;
    bool same = true;
    rows("PRAGMA table_info(cycrem)", [&](sqlite3_stmt* s) {
        if (k < kColumns.size()) {
            const Column& c = kColumns[k];
            const bool noDefault = sqlite3_column_type(s, 4) == SQLITE_NULL;
            same = same && columnText(s, 1) == c.name && columnText(s, 2) == c.type &&
                   (c.defaultValue ? !noDefault && columnText(s, 4) == c.defaultValue : noDefault);
        }
        ++k;
    });
    if (!problem.empty()) return problem;
    if (!same || k != kColumns.size()) return "its table cycrem has other columns than a cycle database";
    if (knownFinished) return {};
    std::string check;
    rows("PRAGMA quick_check(1)", [&](sqlite3_stmt* s) { check = columnText(s, 0); });
    if (!problem.empty()) return problem;
    if (check != "ok") return "it is malformed (" + check + ")";
    return {};
}

// Why the file at `file` is not a sound cycle database, or empty when it is
// or when there is no file. The header tells most cases at no cost: not a
// database, cut short, left unfinished by a writer. Throws when the path
// names something that is not a file, which no rebuild may remove.
std::string problemOf(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec || !fs::exists(status)) return {};
    if (fs::is_directory(status) || !fs::is_regular_file(fs::status(file, ec)))
        throw DatabaseError("cycle database " + file.string() + ": the path names a folder or device, not a file");
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return "it cannot be read (" + ec.message() + ")";
    if (size == 0) return {};  // an empty file is an empty database
    std::array<unsigned char, 100> h{};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size()) ||
        std::string_view(reinterpret_cast<const char*>(h.data()), 16) != std::string_view("SQLite format 3\0", 16))
        return "it is not an SQLite database";
    std::uint32_t pageSize = bigEndian(&h[16], 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return "its header is damaged";
    const bool ours = bigEndian(&h[68], 4) == kApplicationId;
    const std::uint32_t state = bigEndian(&h[60], 4);
    if (ours && state == kWriting)
        return "it was left unfinished by a program that ended or failed while writing it";
    // The page count of the header holds when the change counter matches.
    const std::uint32_t pages = bigEndian(&h[28], 4);
    const bool pagesValid = pages != 0 && bigEndian(&h[24], 4) == bigEndian(&h[92], 4);
    if (size % pageSize != 0 || (pagesValid && size < std::uintmax_t{pages} * pageSize))
        return "it is truncated (" + std::to_string(size) + " bytes" +
               (pagesValid ? ", of " + std::to_string(std::uintmax_t{pages} * pageSize) : std::string()) + ")";
    return schemaProblem(file, ours && state == kFinished);
}

// Removes the database file and whatever journal SQLite may have left.
void removeFiles(const fs::path& file) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const fs::path p = file.string() + suffix;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(p, ec);
        if (ec || !fs::exists(status)) continue;
        if (fs::is_directory(status))
            throw DatabaseError("cycle database " + p.string() + ": the path names a folder, not a file");
        if (!fs::remove(p, ec) && ec)
            throw DatabaseError("cycle database " + p.string() + ": cannot remove the old file: " + ec.message());
    }
}

}  // namespace

void CycleDb::StmtDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

CycleDb::CycleDb() = default;

CycleDb::~CycleDb() { close(); }

void CycleDb::fail(std::string_view what) {
    std::string text = "cycle database " + file_.string() + ": " + std::string(what);
    if (db_) {
        text += ": " + std::string(sqlite3_errmsg(db_));
        writeFailed_ = true;
    }
    throw DatabaseError(text);
}

void CycleDb::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "failed";
        sqlite3_free(message);
        writeFailed_ = true;
        throw DatabaseError("cycle database " + file_.string() + ": " + text);
    }
}

CycleDb::Stmt CycleDb::prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) fail("prepare");
    return Stmt(s);
}

void CycleDb::open(const std::filesystem::path& file, const std::function<void()>& waiting) {
    close();
    file_ = file;
    rebuilt_.clear();
    try {
        lock_.acquire(file.string() + ".lock", waiting);
    } catch (const std::system_error& e) {
        throw DatabaseError("cycle database " + file.string() + ": " + e.what());
    }
    try {
        const std::string problem = problemOf(file);
        if (!problem.empty()) {
            removeFiles(file);
            rebuilt_ = "the cycle database was rebuilt: " + problem;
        }
        connect();
    } catch (...) {
        close();
        throw;
    }
}

// Opens the file (creating it when missing) with the settings of a scratch
// database and prepares the statements.
void CycleDb::connect() {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file_.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    db_ = db;
    writeFailed_ = false;
    writing_ = false;
    try {
        if (rc != SQLITE_OK) fail("open");
        // page_size first: it takes effect when the first write creates the file.
        exec("PRAGMA page_size=65536; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
             "PRAGMA temp_store=MEMORY;"
             "PRAGMA cache_size=-1048576; PRAGMA mmap_size=4294967296;");
        markWriting();
        exec("CREATE TABLE IF NOT EXISTS cycrem (idpath TEXT, length INTEGER, weakarc INTEGER, "
             "removed TEXT DEFAULT 'F', value REAL)");
        exec(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
        markFinished();
        insert_ = prepare("INSERT INTO cycrem (rowid, idpath, length) VALUES (?1, ?2, ?3)");
        update_ = prepare("UPDATE cycrem SET weakarc = ?1, removed = 'T', value = ?2 WHERE rowid = ?3");
    } catch (...) {
        writeFailed_ = true;
        disconnect();
        throw;
    }
}

// Closes the connection; its changes are committed, and the file is marked
// finished unless a write failed.
void CycleDb::disconnect() {
    insert_.reset();
    update_.reset();
    if (db_) {
        try {
            commit();
            markFinished();
        } catch (const DatabaseError&) {
            // The file stays marked unfinished; the next open rebuilds it.
        }
        sqlite3_close_v2(db_);
    }
    db_ = nullptr;
    inTransaction_ = false;
    writing_ = false;
}

void CycleDb::markWriting() {
    if (writing_) return;
    exec(("PRAGMA user_version=" + std::to_string(kWriting)).c_str());
    writing_ = true;
}

void CycleDb::markFinished() {
    if (!writing_ || writeFailed_ || inTransaction_) return;
    exec(("PRAGMA user_version=" + std::to_string(kFinished)).c_str());
    writing_ = false;
}

void CycleDb::close() {
    try {
        disconnect();
    } catch (...) {
    }
    lock_.release();
}

void CycleDb::clear() {
    if (!db_) fail("not open");
    disconnect();
    removeFiles(file_);
    connect();
}

void CycleDb::begin() {
    if (!db_) fail("not open");
    if (inTransaction_) return;
    markWriting();
    exec("BEGIN");
    inTransaction_ = true;
}

void CycleDb::commit() {
    if (!db_ || !inTransaction_) return;
    inTransaction_ = false;
    exec("COMMIT");
    markFinished();
}

void CycleDb::insert(std::int64_t rowid, std::string_view idpath, int length) {
    if (!db_) fail("not open");
    if (!inTransaction_) markWriting();
    sqlite3_stmt* s = insert_.get();
    sqlite3_bind_int64(s, 1, rowid);
    sqlite3_bind_text(s, 2, idpath.data(), static_cast<int>(idpath.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 3, length);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) fail("store a cycle");
}

void CycleDb::markRemoved(std::int64_t rowid, std::int32_t weakArc, double value) {
    if (!db_) fail("not open");
    if (!inTransaction_) markWriting();
    sqlite3_stmt* s = update_.get();
    sqlite3_bind_int(s, 1, weakArc);
    sqlite3_bind_double(s, 2, value);
    sqlite3_bind_int64(s, 3, rowid);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) fail("mark a cycle removed");
}

}  // namespace cycles
