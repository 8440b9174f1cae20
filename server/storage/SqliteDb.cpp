/*
 * Wraps the SQLite C calls behind owning or borrowing C++ objects that report failures as Result
 * errors. A Database keeps one compiled statement per SQL text and lends it out; the borrower
 * binds, steps, reads columns and then leaves it reset for the next use. A bind failure is held
 * back until the next step, so callers check errors in one place. Statements must go before the
 * Database that lent them.
 */
#include "server/storage/SqliteDb.h"

#include <sqlite3.h>

namespace ludo::server::sqlite {

// A moved-from Statement holds null here, so only the last holder resets the shared sqlite3_stmt.
Statement::~Statement() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

// SQLite counts parameters from 1, so index_ is raised before use.
void Statement::BindOne(std::int64_t v) {
    if (sqlite3_bind_int64(stmt_, ++index_, v) != SQLITE_OK) failed_ = true;
}

void Statement::BindOne(double v) {
    if (sqlite3_bind_double(stmt_, ++index_, v) != SQLITE_OK) failed_ = true;
}

void Statement::BindOne(std::string_view v) {
    // SQLITE_TRANSIENT: SQLite copies the bytes, so callers may pass temporaries.
    if (sqlite3_bind_text64(stmt_, ++index_, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        failed_ = true;
}

void Statement::BindOne(Null) {
    if (sqlite3_bind_null(stmt_, ++index_) != SQLITE_OK) failed_ = true;
}

// A bind that failed earlier stops the statement here, before it can run with a parameter left
// NULL.
Result<bool> Statement::Step() {
    if (failed_) return MakeError("storage: a value could not be bound");
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return MakeError(std::string("storage: ") + sqlite3_errmsg(db_));
}

Result<void> Statement::Run() {
    for (;;) {
        auto r = Step();
        if (!r) return Error{r.error()};
        if (!*r) return {};
    }
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::Real(int column) const { return sqlite3_column_double(stmt_, column); }
bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// Asking for the text first makes the byte count that of its UTF-8 form. NULL comes back as an
// empty string, so use IsNull to tell them apart.
std::string Statement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

Result<std::unique_ptr<Database>> Database::Open(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite can hand back a handle even when opening fails, and it must still be closed,
        // after its message is copied.
        sqlite3_close(db);
        return MakeError("storage: cannot open " + path + ": " + message);
    }
    std::unique_ptr<Database> database(new Database(db));
    sqlite3_busy_timeout(db, 5000);
    // journal_mode answers a row, so it goes through a statement rather than Exec.
    auto wal = database->Prepare("PRAGMA journal_mode=WAL");
    if (!wal) return Error{wal.error()};
    auto walRow = wal->Step();
    if (!walRow) return Error{walRow.error()};
    std::string mode = *walRow ? wal->Text(0) : "";
    if (mode != "wal") return MakeError("storage: the database refused WAL mode (" + mode + ")");
    LUDO_TRY(database->Exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;"));
    return database;
}

Database::~Database() {
    // sqlite3_close refuses a connection that still has unfinalized statements, so the cache goes
    // first.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

Result<void> Database::Exec(std::string_view sql) {
    char* message = nullptr;
    std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string error = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return MakeError("storage: " + error);
    }
    return {};
}

// Equal text yields the same sqlite3_stmt, so let one Statement go before preparing that text
// again; two alive at once would share bindings and position.
Result<Statement> Database::Prepare(std::string_view sql) {
    std::string key(sql);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK)
            return MakeError(std::string("storage: ") + sqlite3_errmsg(db_));
        it = cache_.emplace(std::move(key), stmt).first;
    }
    return Statement(db_, it->second);
}

std::int64_t Database::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
int Database::Changes() const { return sqlite3_changes(db_); }
std::string Database::LastError() const { return sqlite3_errmsg(db_); }

// If BEGIN fails, open_ stays false and no ROLLBACK is sent; callers must check Began() before
// writing.
Transaction::Transaction(Database& db) : db_(db), began_(db.Exec("BEGIN IMMEDIATE")) { open_ = began_.ok(); }

Transaction::~Transaction() {
    if (open_) (void)db_.Exec("ROLLBACK");
}

Result<void> Transaction::Commit() {
    if (!open_) return MakeError("storage: no transaction to commit");
    auto r = db_.Exec("COMMIT");
    // A failed COMMIT leaves open_ set, so the destructor still rolls back.
    if (r) open_ = false;
    return r;
}

}  // namespace ludo::server::sqlite
