/*
 * Implements the SQLite wrapper. A Stmt owns one prepared statement for its lifetime and turns
 * each failing prepare, bind or step into a DbError carrying SQLite's message. Db owns the
 * connection and builds short-lived Stmts for one-shot run and scalar queries, which are finalized
 * on return. Values bind by position in the order of the value list.
 */
#include "Db.h"

Stmt::Stmt(sqlite3 *db, const char *sql) : m_db(db)
{
    // Length -1 makes SQLite read the SQL up to its terminator.
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        throw DbError(std::string("prepare failed: ") + sqlite3_errmsg(db) + " in: " + sql);
}

Stmt::~Stmt() { sqlite3_finalize(m_stmt); }

Stmt &Stmt::bind(int index, const DbValue &v)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(v))
        rc = sqlite3_bind_null(m_stmt, index);
    else if (const auto *i = std::get_if<long long>(&v))
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    else if (const auto *d = std::get_if<double>(&v))
        rc = sqlite3_bind_double(m_stmt, index, *d);
    else {
        const auto &s = std::get<std::string>(v);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go before the statement
        // steps; the explicit size keeps embedded NUL bytes.
        rc = sqlite3_bind_text(m_stmt, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw DbError(std::string("bind failed: ") + sqlite3_errmsg(m_db));
    return *this;
}

Stmt &Stmt::bindAll(const std::vector<DbValue> &values)
{
    // SQL parameters are numbered from 1: values[0] binds to ?1.
    for (size_t i = 0; i < values.size(); ++i)
        bind(int(i) + 1, values[i]);
    return *this;
}

bool Stmt::step()
{
    const int rc = sqlite3_step(m_stmt);
    // A row gives true and completion false; anything else, such as a busy database after the
    // timeout or a constraint failure, throws.
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DbError(std::string("step failed: ") + sqlite3_errmsg(m_db));
}

void Stmt::run()
{
    // Steps through every row and discards the results.
    while (step()) {
    }
}

void Stmt::reset()
{
    // Resetting and clearing together let the statement run again with every parameter back to
    // NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool Stmt::isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
bool Stmt::isText(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_TEXT; }
long long Stmt::integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
double Stmt::real(int col) const { return sqlite3_column_double(m_stmt, col); }

std::string Stmt::text(int col) const
{
    // Text is fetched before its byte count, so the count is that of the text form. A NULL column
    // gives "", as an empty value would; isNull tells the two apart.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(m_stmt, col))) : std::string();
}

std::string Stmt::blob(int col) const
{
    const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(m_stmt, col))) : std::string();
}

Db::Db(const std::string &path)
{
    // FULLMUTEX serializes use of this one connection across threads, and CREATE makes the file if
    // it is missing.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        // A failed open can still leave a handle, which must be closed; the handle is null only
        // when memory ran out.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError("cannot open database " + path + ": " + message);
    }
    // Waits up to 5000 ms on a locked database before a step fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    // SQLite keeps foreign keys off for each new connection unless turned on, so it is done on
    // every open.
    exec("PRAGMA foreign_keys = ON");
}

Db::~Db() { sqlite3_close(m_db); }

void Db::exec(const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string message = err ? err : "unknown error";
        sqlite3_free(err);
        throw DbError("exec failed: " + message);
    }
}

void Db::run(const char *sql, const std::vector<DbValue> &values)
{
    Stmt s(m_db, sql);
    s.bindAll(values).run();
}

std::optional<long long> Db::scalarInt(const char *sql, const std::vector<DbValue> &values)
{
    Stmt s(m_db, sql);
    s.bindAll(values);
    // Only the first column of the first row is read; no row, or NULL there, gives nullopt.
    if (s.step() && !s.isNull(0))
        return s.integer(0);
    return std::nullopt;
}

std::optional<std::string> Db::scalarText(const char *sql, const std::vector<DbValue> &values)
{
    Stmt s(m_db, sql);
    s.bindAll(values);
    if (s.step() && !s.isNull(0))
        return s.text(0);
    return std::nullopt;
}
