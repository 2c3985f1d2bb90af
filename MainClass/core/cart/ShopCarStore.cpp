/*
 * Keeps the cart's rows in one SQLite file and maps them to and from CommandModel. open creates
 * the file with owner-only permissions, opens the handle and runs upgrade once. Every other
 * statement goes through prepare, which returns null without a handle, so calls before open or
 * after a failed open give false or an empty list. run binds values as text in placeholder order
 * and steps once; Statement finalises each prepared statement when it leaves scope. load reads the
 * twelve columns in table order, and expire deletes rows whose showing key sorts before the
 * current minute.
 */
#include "core/cart/ShopCarStore.h"

#include "core/base/Logging.h"
#include "core/base/CommandFileManager.h"
#include "core/base/Values.h"
#include "core/cart/CastDetailModel.h"

#include <QDebug>
#include <QFile>
#include <sqlite3.h>

namespace {

// A statement that finalises itself.
struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    // sqlite3_finalize accepts a null statement, so a failed prepare leaves nothing to release.
    ~Statement() { sqlite3_finalize(stmt); }
};

void bindTexts(sqlite3_stmt *stmt, const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        // A null text goes in as the empty text, never as SQL NULL, so "=" finds it again.
        const QByteArray utf8 = values.at(i).toUtf8();
        // Placeholders are numbered from 1, so values[0] binds the first "?". SQLITE_TRANSIENT
        // makes SQLite copy the bytes before utf8 is destroyed at the end of the iteration.
        sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

QString columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    // An SQL NULL column reads as the empty text, the same as a null value that was bound.
    if (!text)
        return QStringLiteral("");
    // The byte count is read after the text pointer, so it is the length of the UTF-8 form just
    // returned.
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

QString orEmpty(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

ShopCarStore::~ShopCarStore()
{
    close();
}

QString ShopCarStore::databasePath()
{
    return CommandFileManager::sharedFileManager()->getDocumentPath() + QStringLiteral("shopCar.db");
}

bool ShopCarStore::open()
{
    // A second call keeps the existing handle and does not run upgrade again.
    if (m_db)
        return true;
    sqlite3 *db = nullptr;
    const QString file = databasePath();
    // The cart is the user's own: readable by its owner only (its journal takes the same mode).
    if (!QFile::exists(file)) {
        QFile create(file);
        // NewOnly refuses to overwrite a file that appeared in between; the result is not checked,
        // because sqlite3_open_v2 with CREATE still makes the file.
        if (create.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            create.close();
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray path = file.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        qCDebug(lcCart).noquote() << QStringLiteral("数据库打开失败！");
        // sqlite3_open_v2 can return a handle even when it fails; it is closed here and m_db stays
        // null.
        sqlite3_close(db);
        return false;
    }
    // The cart holds the app's only handle, but another (a test's) may hold the file: give a busy
    // file a moment instead of failing.
    sqlite3_busy_timeout(db, 1000);
    m_db = db;
    // upgrade runs only on a fresh open, before any caller's statement reaches the file.
    upgrade();
    return true;
}

void ShopCarStore::upgrade()
{
    // user_version 0: a new file, or one an earlier build wrote (with nicknames as keys).
    int version = -1;
    {
        Statement s{prepare("PRAGMA user_version")};
        if (s.stmt && sqlite3_step(s.stmt) == SQLITE_ROW)
            version = sqlite3_column_int(s.stmt, 0);
    }
    if (version != 0)
        return;
    // A file without the table has nothing to mark. If marking fails, the version stays 0, so the
    // next open tries again.
    if (tableExists() && !run(kMarkNicknames, {}))
        return;
    run("PRAGMA user_version = 1", {});
}

void ShopCarStore::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

sqlite3_stmt *ShopCarStore::prepare(const char *sql)
{
    if (!m_db)
        return nullptr;
    sqlite3_stmt *stmt = nullptr;
    // The length -1 makes SQLite read sql up to its terminating zero.
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        qCDebug(lcCart).noquote() << "cart statement refused:" << sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

bool ShopCarStore::run(const char *sql, const QStringList &values)
{
    Statement s{prepare(sql)};
    if (!s.stmt)
        return false;
    bindTexts(s.stmt, values);
    const int rc = sqlite3_step(s.stmt);
    // SQLITE_ROW also counts as success, so statements that return rows can go through run; only
    // the first step is taken.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        qCDebug(lcCart).noquote() << "cart statement failed:" << sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

bool ShopCarStore::tableExists()
{
    Statement s{prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?")};
    if (!s.stmt)
        return false;
    bindTexts(s.stmt, {QStringLiteral("Movie")});
    return sqlite3_step(s.stmt) == SQLITE_ROW && sqlite3_column_int(s.stmt, 0) > 0;
}

bool ShopCarStore::createTable()
{
    return run(kCreateTable, {});
}

bool ShopCarStore::containsShowing(const QString &userName, const QString &programeId, const QString &date,
                                   const QString &time, const QString &selectCard)
{
    Statement s{prepare(kSelectShowing)};
    if (!s.stmt)
        return false;
    bindTexts(s.stmt, {userName, programeId, date, time, selectCard});
    // Only whether a first row exists matters; a column stored as SQL NULL never equals the bound
    // text.
    return sqlite3_step(s.stmt) == SQLITE_ROW;
}

bool ShopCarStore::insert(const CommandModel &item)
{
    // The values follow kInsert's column order; the three delete statements bind a subset of these
    // columns in their own order.
    return run(kInsert, {orEmpty(item.userName), item.command9, item.command5, item.cityIdText(), item.command1,
                         item.command2, item.command3, item.command4, item.command8, item.imageUrlText(),
                         item.command10, item.hotImgTag});
}

bool ShopCarStore::deleteChosen(const CommandModel &item)
{
    // Ignores ImageUrl and HotImgTag, and deletes every row that matches, duplicates included.
    return run(kDeleteChosen, {orEmpty(item.userName), item.command9, item.command5, item.cityIdText(), item.command1,
                               item.command2, item.command3, item.command4, item.command8, item.command10});
}

bool ShopCarStore::deleteOrdered(const CommandModel &item)
{
    // Ignores Price, Channel and HotImgTag, so a row whose price changed is still removed after
    // ordering.
    return run(kDeleteOrdered, {orEmpty(item.userName), item.command9, item.cityIdText(), item.command1, item.command2,
                                item.command3, item.command4, item.imageUrlText(), item.command10});
}

bool ShopCarStore::deleteExpired(const CommandModel &item)
{
    return run(kDeleteExpired, {orEmpty(item.userName), item.command9, item.command5, item.cityIdText(), item.command1,
                                item.command2, item.command3, item.command4, item.command8, item.imageUrlText(),
                                item.command10});
}

QList<QSharedPointer<CommandModel>> ShopCarStore::load(const QString &userName)
{
    QList<QSharedPointer<CommandModel>> rows;
    if (userName.isNull())
        return rows;  // nobody logged in: no name, and no row is anybody's
    Statement s{prepare(kLoad)};
    if (!s.stmt)
        return rows;  // no file or no table yet: an empty cart
    bindTexts(s.stmt, {userName});
    while (sqlite3_step(s.stmt) == SQLITE_ROW) {
        QStringList columns;
        // kLoad selects "*", so the columns arrive in kCreateTable's order: index 0 is UserName
        // and index 11 is HotImgTag.
        for (int c = 0; c < 12; ++c)
            columns.append(columnText(s.stmt, c));
        qCDebug(lcCart).noquote() << "cart row" << columns.join(QStringLiteral(" | "));

        auto item = QSharedPointer<CommandModel>::create();
        item->userName = columns[0];
        item->command9 = columns[1];
        item->command5 = columns[2];
        // command11 gets the city id's integer value as text, while storedCityId keeps the text
        // exactly as stored.
        item->command11 = QString::number(Values::intValue(columns[3]));
        item->storedCityId = columns[3];
        item->command1 = columns[4];
        item->command2 = columns[5];
        item->command3 = columns[6];
        item->command4 = columns[7];
        item->command8 = columns[8];
        item->setImageUrlText(columns[9]);
        item->command10 = columns[10];
        item->hotImgTag = columns[11];
        rows.append(item);
    }
    return rows;
}

bool ShopCarStore::adoptByCards(const QString &key, const QStringList &cardIds)
{
    bool done = true;
    for (const QString &card : cardIds) {
        // An empty card id is skipped rather than matched against rows stored with an empty card;
        // one failed card does not stop the others.
        if (!card.isEmpty() && !run(kAdoptByCard, {key, card}))
            done = false;
    }
    return done;
}

QString ShopCarStore::showingKey(const CommandModel &item)
{
    const std::optional<QDate> date = CastDetailModel::readDate(item.command2);
    if (!date)
        return QString();
    // A start that does not read becomes 23:59, so the key ends in "2359" and the showing is kept
    // until the day's last minute has passed.
    const QTime start = CastDetailModel::readStart(item.command3).value_or(QTime(23, 59));
    return date->toString(QStringLiteral("yyyyMMdd")) + start.toString(QStringLiteral("HHmm"));
}

int ShopCarStore::expire(const QList<QSharedPointer<CommandModel>> &items, const QString &nowMinute)
{
    qCDebug(lcCart).noquote() << "1111" << nowMinute;
    int expired = 0;
    for (const auto &item : items) {
        const QString key = showingKey(*item);
        qCDebug(lcCart).noquote() << "2222" << key;
        if (key.isEmpty())
            continue;
        // A showingKey is yyyyMMddHHmm digits, so when nowMinute has the same form, text order is
        // time order; equal keys give 0 and keep the row.
        const int order = QString::compare(nowMinute, key);
        const int result = order > 0 ? 1 : (order < 0 ? -1 : 0);
        qCDebug(lcCart).noquote() << "The result is" << result;
        // An item is counted when its delete statement ran, even if it matched no row.
        if (result > 0 && deleteExpired(*item))
            ++expired;
    }
    return expired;
}
