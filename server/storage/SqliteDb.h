#pragma once
// A thin layer over one SQLite connection: prepared statements (cached by their text), values
// always bound by position, and a transaction guard that rolls back unless committed.
// Not thread-safe: the owner (SqliteStorage) serialises every use behind its mutex.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ludo::server::sqlite {

struct Null {};

// A prepared statement borrowed from the cache; resets itself and its bindings when it goes.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), index_(other.index_), failed_(other.failed_) {
        other.stmt_ = nullptr;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    // Binds the next parameters in order (?1, ?2, ...).
    template <class... A>
    Statement& Bind(const A&... values) {
        (BindOne(values), ...);
        return *this;
    }

    // One step: true when a row is ready, false when the statement is done.
    Result<bool> Step();
    // Steps to the end (for writes); an error if it fails.
    Result<void> Run();

    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    void BindOne(std::int64_t v);
    void BindOne(int v) { BindOne(static_cast<std::int64_t>(v)); }
    void BindOne(bool v) { BindOne(static_cast<std::int64_t>(v ? 1 : 0)); }
    void BindOne(double v);
    void BindOne(std::string_view v);
    void BindOne(const std::string& v) { BindOne(std::string_view(v)); }
    void BindOne(const char* v) { BindOne(std::string_view(v)); }
    void BindOne(Null);
    // An absent optional binds NULL (so COALESCE(?, column) keeps the column).
    template <class T>
    void BindOne(const std::optional<T>& v) {
        if (v) BindOne(*v);
        else BindOne(Null{});
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_;
    int index_ = 0;
    bool failed_ = false;
};

class Database {
public:
    // Opens (creating) the file, in WAL mode with foreign keys on and a busy time-out.
    static Result<std::unique_ptr<Database>> Open(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs constant SQL text without values (schema only).
    Result<void> Exec(std::string_view sql);
    Result<Statement> Prepare(std::string_view sql);

    std::int64_t LastInsertRowId() const;
    int Changes() const;
    std::string LastError() const;

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// BEGIN IMMEDIATE on construction (so a writer never has to upgrade a read lock), ROLLBACK on
// destruction unless Commit succeeded.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    const Result<void>& Began() const { return began_; }
    Result<void> Commit();

private:
    Database& db_;
    Result<void> began_;
    bool open_ = false;
};

// Collects every row of a statement through `read(const Statement&)`.
template <class T, class F>
Result<std::vector<T>> AllRows(Result<Statement> s, F read) {
    if (!s) return Error{s.error()};
    std::vector<T> rows;
    for (;;) {
        auto row = s->Step();
        if (!row) return Error{row.error()};
        if (!*row) break;
        rows.push_back(read(*s));
    }
    return rows;
}

}  // namespace ludo::server::sqlite
