// The rows of the table cycrem of a cycle database file, read back for tests.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace zefo::test {

// Reads the table through a read-only connection into plain structs, in rowid order, and throws
// runtime_error when the file cannot be opened or the query prepared.
struct CycleRow {
    std::string idpath;
    int length;
    std::string removed;
    int weakarc;
    double value;
};

inline std::vector<CycleRow> storedRows(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that must be released; closing null does
        // nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.string());
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT idpath, length, removed, weakarc, value FROM cycrem ORDER BY rowid", -1,
                           &st, nullptr) != SQLITE_OK) {
        // Copied before the close, because the message text belongs to the connection.
        const std::string why = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("cannot read " + file.string() + ": " + why);
    }
    std::vector<CycleRow> rows;
    // A NULL column gives a null pointer, so it reads back as an empty string.
    auto text = [st](int c) {
        const unsigned char* p = sqlite3_column_text(st, c);
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    };
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back({text(0), sqlite3_column_int(st, 1), text(2), sqlite3_column_int(st, 3),
                        sqlite3_column_double(st, 4)});
    // The statement goes first: sqlite3_close refuses to close a connection with unfinalized
    // statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

}  // namespace zefo::test
