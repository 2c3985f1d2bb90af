#pragma once
// The cart on the phone: one SQLite file, Documents/shopCar.db, one table Movie with a row per
// showing an account has put in the cart. The cart's owner (ShopCar) holds the one handle the
// app uses; all runs on the main thread. Values are always bound, never written into the
// statement text.
//
// A row's UserName is the key of its account: "id:" and the account's user id. Earlier builds
// wrote the nickname there; such a row belongs to no account until an account logs in whose cards
// include the row's card (binding ids are unique), and then moves to it. When a file of an
// earlier build is first opened, a nickname that reads like a key is marked as a nickname.
#include "core/base/CommandModel.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

class ShopCarStore
{
public:
    static constexpr const char *kCreateTable =
        "CREATE TABLE Movie(UserName text,Name text,Price text,CityId text,Programeid text,Date text,Time text,"
        "SelectCard text,Channel text,ImageUrl text,CastdetailId text,HotImgTag text)";
    static constexpr const char *kInsert =
        "INSERT INTO Movie (UserName,Name,Price,CityId,Programeid,Date,Time,SelectCard,Channel,ImageUrl,CastdetailId,"
        "HotImgTag) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)";
    static constexpr const char *kSelectShowing =
        "select * from movie where  UserName = ? and Programeid = ? and Date = ? and Time = ? and SelectCard = ? ";
    static constexpr const char *kDeleteChosen =
        "DELETE FROM Movie WHERE UserName = ? and Name = ? and Price = ? and CityId = ? and Programeid = ? and Date = ? "
        "and Time = ? and SelectCard = ? and Channel = ? and CastdetailId = ?";
    static constexpr const char *kDeleteOrdered =
        "DELETE FROM Movie WHERE UserName = ? and Name = ? and CityId = ? and Programeid = ? and Date = ? and Time = ? "
        "and SelectCard = ? and ImageUrl = ? and CastdetailId = ?";
    static constexpr const char *kLoad = "SELECT * FROM Movie WHERE UserName = ?";
    // Rows stored under a nickname (no account key) for that card move to the account's key.
    static constexpr const char *kAdoptByCard =
        "UPDATE Movie SET UserName = ? WHERE substr(UserName, 1, 3) <> 'id:' AND SelectCard = ?";
    static constexpr const char *kMarkNicknames =
        "UPDATE Movie SET UserName = 'name:' || UserName WHERE substr(UserName, 1, 3) = 'id:'";
    // The key of an account's rows.
    static QString accountKey(const QString &userId) { return QStringLiteral("id:") + userId; }
    static constexpr const char *kDeleteExpired =
        "DELETE FROM Movie WHERE UserName = ? and Name = ? and Price = ? and CityId = ? and Programeid = ? and Date = ? "
        "and Time = ? and SelectCard = ? and Channel = ? and ImageUrl = ? and CastdetailId = ?";

    ShopCarStore() = default;
    ~ShopCarStore();
    ShopCarStore(const ShopCarStore &) = delete;
    ShopCarStore &operator=(const ShopCarStore &) = delete;

    // Documents/shopCar.db of the current data directory.
    static QString databasePath();

    // Opens the handle (an open handle stays open and succeeds). On failure it logs
    // "数据库打开失败！" and every later statement quietly does nothing.
    bool open();
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    // Whether the file holds the table Movie yet.
    bool tableExists();
    bool createTable();
    // The duplicate test before an insert: is this showing already in this user's cart for this card?
    // False when the file cannot be opened or has no table yet.
    bool containsShowing(const QString &userName, const QString &programeId, const QString &date,
                         const QString &time, const QString &selectCard);
    // One row from the item: userName (a null name goes in as ""), command9, command5,
    // cityIdText(), command1, command2, command3, command4, command8, imageUrlText(),
    // command10, hotImgTag.
    bool insert(const CommandModel &item);
    // The cart tab's delete of a chosen row.
    bool deleteChosen(const CommandModel &item);
    // The cart tab's removal of a row after a cart order was created.
    bool deleteOrdered(const CommandModel &item);
    // The expiry statement for one row.
    bool deleteExpired(const CommandModel &item);

    // The user's rows in the order SQLite returns them; empty without the table, and for a null
    // name (nobody logged in).
    QList<QSharedPointer<CommandModel>> load(const QString &userName);
    // Moves the rows stored under a nickname whose card is one of cardIds to the key; false when a
    // statement did not run (no table yet, a busy file).
    bool adoptByCards(const QString &key, const QStringList &cardIds);

    // "yyyyMMddHHmm" of a showing's start: the date's digits, then the start's hours and minutes;
    // a start that does not read counts as the day's last minute. Empty when the date does not
    // read (CastDetailModel::readDate): nobody can tell whether such a showing has begun.
    static QString showingKey(const CommandModel &item);
    // Runs the expiry statement for every item whose showing began before nowMinute
    // ("yyyyMMddHHmm", compared as text); a showing of the current minute stays, and so does one
    // whose date does not read. Returns how many items were expired.
    int expire(const QList<QSharedPointer<CommandModel>> &items, const QString &nowMinute);

private:
    // Marks the nicknames of an earlier build's file that read like keys, once per file.
    void upgrade();
    sqlite3_stmt *prepare(const char *sql);
    bool run(const char *sql, const QStringList &values);

    sqlite3 *m_db = nullptr;
};
