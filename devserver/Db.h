#pragma once
// Thin wrapper over the SQLite C API: prepared statements, bound parameters only.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct DbError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A bound value: null, integer, real or text.
using DbValue = std::variant<std::nullptr_t, long long, double, std::string>;

class Stmt
{
public:
    Stmt(sqlite3 *db, const char *sql);
    ~Stmt();
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &bind(int index, const DbValue &v);
    Stmt &bindAll(const std::vector<DbValue> &values);
    bool step();   // true: a row is ready
    void run();    // step to the end
    void reset();

    bool isNull(int col) const;
    bool isText(int col) const;
    long long integer(int col) const;
    double real(int col) const;
    std::string text(int col) const;
    std::string blob(int col) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

class Db
{
public:
    explicit Db(const std::string &path);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    sqlite3 *handle() const { return m_db; }
    void close()
    {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    void exec(const char *sql);  // schema and transactions only, never with outside input
    void run(const char *sql, const std::vector<DbValue> &values = {});
    std::optional<long long> scalarInt(const char *sql, const std::vector<DbValue> &values = {});
    std::optional<std::string> scalarText(const char *sql, const std::vector<DbValue> &values = {});
    long long lastId() const { return sqlite3_last_insert_rowid(m_db); }
    int changes() const { return sqlite3_changes(m_db); }

private:
    sqlite3 *m_db = nullptr;
};

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(Db &db) : m_db(db) { m_db.exec("BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_db.exec("COMMIT");
        m_done = true;
    }

private:
    Db &m_db;
    bool m_done = false;
};
