/*
 * Tests ShopCarStore, the SQLite cart file, together with the shared ShopCar and the
 * CommandController that loads and expires its rows, each test against its own file under a fresh
 * temporary home directory. Rows are built with showing(), written either through the store or
 * straight through sqlite3 to imitate rows other writers left, and read back by user key. Logins
 * go through AccountModel::takeLoginAnswer; after one, ShopCar::add stores rows under a key such
 * as "id:3". The tests check that this key, not the nickname, separates accounts and that nickname
 * rows move to an account only through a matching card. showingKey and the expiry pass are checked
 * down to the minute a showing starts.
 */
#include "core/account/AccountModel.h"
#include "screens/app/AppDelegate.h"
#include "core/base/Clock.h"
#include "ui/CommandController.h"
#include "core/base/CommandFileManager.h"
#include "core/base/CommandModel.h"
#include "core/cart/ShopCar.h"
#include "core/cart/ShopCarStore.h"
#include "common/AppEnvironment.h"
#include "common/WidgetTest.h"
#include "Platform/core/Reachability.h"

#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// Every field but user, date, time and card is fixed, so two rows match only when those do; card
// defaults to "7".
CommandModel showing(const QString &user, const QString &date, const QString &time, const QString &card = QStringLiteral("7"))
{
    CommandModel m;
    m.userName = user;
    m.command9 = QStringLiteral("流浪地球");
    m.command5 = QStringLiteral("5.00");
    m.command11 = QStringLiteral("1");
    m.command1 = QStringLiteral("42");
    m.command2 = date;
    m.command3 = time;
    m.command4 = card;
    m.command8 = QStringLiteral("CCTV-6");
    m.setImageUrlText(QStringLiteral("http://127.0.0.1:8080/epg/pics/42.jpg"));
    m.command10 = QStringLiteral("9001");
    m.hotImgTag = QStringLiteral("1");
    return m;
}

// A user record as a login answer leaves it.
QVariantMap recordOf(const QVariant &userName)
{
    // userId 3 with the given name and no cards, set straight into the delegate without going
    // through the account.
    return {{QStringLiteral("user"), QVariantMap{{QStringLiteral("userId"), 3}, {QStringLiteral("userName"), userName}}},
            {QStringLiteral("cards"), QVariantList()}};
}

// A login of that user with those cards, as the account takes it.
bool logIn(int userId, const QVariant &userName, const QList<int> &cardIds = {})
{
    // Each card id becomes a full card record; the id is the only field that differs between
    // cards.
    QVariantList cards;
    for (int id : cardIds)
        cards << QVariantMap{{"id", id}, {"smartCardID", "8757003000000000"}, {"cityId", 1}, {"cityName", "北京市"}, {"discribe", "客厅"}};
    const QVariantMap answer{{"errCode", 0}, {"user", QVariantMap{{"userId", userId}, {"userName", userName}}}, {"cards", cards}};
    // True only when the answer yields Outcome::Success.
    return AccountModel::takeLoginAnswer(AccountModel::LoginAnswer::RefreshLogin, answer) == AccountModel::Outcome::Success;
}

// The cart file as an earlier build left it: one row under a nickname, for that card.
void earlierBuildsFile(const QString &userName, const QString &card)
{
    // Raw sqlite3 puts the row in without ShopCarStore::insert, so the userName column holds the
    // given nickname rather than an account key.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(ShopCarStore::databasePath().toUtf8().constData(), &db), SQLITE_OK);
    // kCreateTable runs first because the file is new in each test's directory.
    QCOMPARE(sqlite3_exec(db, ShopCarStore::kCreateTable, nullptr, nullptr, nullptr), SQLITE_OK);
    const QString insert = QStringLiteral("INSERT INTO Movie VALUES ('%1','流浪地球','5.00','1','42','2015-06-01','20:30:00','%2',"
                                          "'CCTV-6','','9001','1')").arg(userName, card);
    QCOMPARE(sqlite3_exec(db, insert.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Writes a row as some other writer may have left it (texts the loader rewrites).
void rawInsert(const QString &cityId, const QString &imageUrl)
{
    // Uses the store's own handle and insert statement but binds twelve texts directly, so columns
    // can hold values showing() never produces.
    ShopCarStore store;
    QVERIFY(store.open());
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(store.handle(), ShopCarStore::kInsert, -1, &stmt, nullptr), SQLITE_OK);
    // The order follows showing(): the fourth value takes the place showing() gives command11, and
    // the tenth is the image address as text.
    const QStringList values{"anna", "流浪地球", "5.00", cityId, "42", "2015-06-01", "20:30:00", "7", "CCTV-6",
                             imageUrl, "9001", "1"};
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray v = values[i].toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because v is destroyed at
        // the end of each iteration, before the step runs.
        sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
}

} // namespace

// The cart store against a real file in a temporary data directory.
class TestShopCarStore : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    // Created in init() and deleted in cleanup(), so every test gets a new directory.
    QTemporaryDir *dir = nullptr;

private slots:
    void initTestCase() { QVERIFY(env.start(false)); }

    void init()
    {
        env.reset();
        // Each test has a cart file of its own.
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
        // Pointing the home directory at the temporary one puts the cart file at
        // <dir>/Documents/shopCar.db.
        CommandFileManager::setHomeDirectory(dir->path());
    }

    void cleanup()
    {
        // Undoes the fixed now set by expiryAtTheBoundaryMinute so later tests see the real clock.
        Clock::reset();
        // Deleting the QTemporaryDir removes the directory with the cart file in it.
        delete dir;
        dir = nullptr;
    }

    void fileWithoutTableGivesAnEmptyCart()
    {
        ShopCarStore store;
        QVERIFY(store.open());
        QVERIFY(store.open());  // an open handle opens again
        QCOMPARE(store.databasePath(), dir->path() + "/Documents/shopCar.db");
        // A fresh file has no table; load then returns nothing and containsShowing returns false
        // instead of failing.
        QVERIFY(!store.tableExists());
        QVERIFY(store.load("anna").isEmpty());
        QVERIFY(!store.containsShowing("anna", "42", "2015-06-01", "20:30:00", "7"));

        // The screen's load and expiry against the same file.
        AppDelegate::getAppDelegate()->userModel = recordOf("anna");
        CommandController screen;
        screen.loadViewIfNeeded();
        // shopCarDate runs over the file without a table and must leave the shared cart empty.
        screen.shopCarDate();
        QVERIFY(ShopCar::shared().arrayShopCar().isEmpty());

        // The table is created only now, after every reader has coped with its absence.
        QVERIFY(store.createTable());
        QVERIFY(store.tableExists());
    }

    void insertedRowLoadsBack()
    {
        ShopCarStore store;
        QVERIFY(store.open() && store.createTable());
        CommandModel in = showing("anna", "2015-06-01", "20:30:00");
        // With storedImageUrl reset only imageUrl carries the address, and one with a space and
        // non-ASCII letters must load back equal.
        in.storedImageUrl.reset();
        in.imageUrl = QUrl("http://127.0.0.1:8080/epg/pics/海报 1.jpg");
        QVERIFY(store.insert(in));

        const auto rows = store.load("anna");
        QCOMPARE(rows.size(), 1);
        const CommandModel &out = *rows[0];
        QCOMPARE(out.userName, "anna");
        QCOMPARE(out.command9, in.command9);
        QCOMPARE(out.command5, in.command5);
        QCOMPARE(out.command11, "1");
        QCOMPARE(out.command1, in.command1);
        QCOMPARE(out.command2, in.command2);
        QCOMPARE(out.command3, in.command3);
        QCOMPARE(out.command4, in.command4);
        QCOMPARE(out.command8, in.command8);
        QCOMPARE(out.imageUrl, in.imageUrl);
        QCOMPARE(out.command10, in.command10);
        QCOMPARE(out.hotImgTag, in.hotImgTag);
        // showing() never sets command6 or command7, and they load back empty.
        QVERIFY(out.command6.isEmpty() && out.command7.isEmpty());
    }

    void duplicateTest_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("found");
        // A match needs user, time and card all equal; the movie id "42" and the date are the same
        // in every case.
        QTest::newRow("same showing, same card, same user") << "anna" << "20:30:00" << "7" << true;
        QTest::newRow("other card") << "anna" << "20:30:00" << "8" << false;
        QTest::newRow("other user") << "bert" << "20:30:00" << "7" << false;
        QTest::newRow("other time") << "anna" << "21:30:00" << "7" << false;
        // An empty user does not match anna's row.
        QTest::newRow("null-named user is the empty name") << "" << "20:30:00" << "7" << false;
    }

    void duplicateTest()
    {
        QFETCH(QString, user);
        QFETCH(QString, time);
        QFETCH(QString, card);
        QFETCH(bool, found);
        ShopCarStore store;
        QVERIFY(store.open() && store.createTable());
        QVERIFY(store.insert(showing("anna", "2015-06-01", "20:30:00", "7")));
        QCOMPARE(store.containsShowing(user, "42", "2015-06-01", time, card), found);
    }

    void deletes_data()
    {
        QTest::addColumn<bool>("afterOrder");
        QTest::addColumn<QString>("storedCityId");
        QTest::addColumn<QString>("storedImageUrl");
        // afterOrder picks deleteOrdered over deleteChosen; the other two columns are written raw
        // into anna's row.
        QTest::newRow("chosen row") << false << "1" << "http://h/epg/pics/42.jpg";
        QTest::newRow("ordered row") << true << "1" << "http://h/epg/pics/42.jpg";
        // The city ids "12abc" and " 7" are not plain integers, and the last address has a space
        // and non-ASCII letters, so the loaded row's texts may differ from those stored.
        QTest::newRow("chosen row, city id not an integer") << false << "12abc" << "http://h/epg/pics/42.jpg";
        QTest::newRow("ordered row, city id not an integer") << true << " 7" << "http://h/epg/pics/42.jpg";
        QTest::newRow("ordered row, address changed by parsing") << true << "1" << "http://h/epg/pics/海 报.jpg";
    }

    // A loaded row is found again by its delete, whatever the loader made of its texts; the same
    // showing in another user's cart stays.
    void deletes()
    {
        QFETCH(bool, afterOrder);
        QFETCH(QString, storedCityId);
        QFETCH(QString, storedImageUrl);
        ShopCarStore store;
        QVERIFY(store.open() && store.createTable());
        rawInsert(storedCityId, storedImageUrl);
        // bert gets the same showing through the normal insert, so the delete must tell the rows
        // apart by user.
        CommandModel other = showing("bert", "2015-06-01", "20:30:00");
        QVERIFY(store.insert(other));

        const auto rows = store.load("anna");
        QCOMPARE(rows.size(), 1);
        // The delete receives the loaded row, not the raw values, and must still find the stored
        // one.
        QVERIFY(afterOrder ? store.deleteOrdered(*rows[0]) : store.deleteChosen(*rows[0]));
        QVERIFY(store.load("anna").isEmpty());
        QCOMPARE(store.load("bert").size(), 1);
    }

    void rowsOfTwoUsersStayApart()
    {
        ShopCarStore store;
        QVERIFY(store.open() && store.createTable());
        // Two of anna's showings and one of bert's, on different dates so bert's row can be
        // identified by its date.
        QVERIFY(store.insert(showing("anna", "2015-06-01", "20:30:00")));
        QVERIFY(store.insert(showing("anna", "2015-06-02", "20:30:00")));
        QVERIFY(store.insert(showing("bert", "2015-06-03", "20:30:00")));
        QCOMPARE(store.load("anna").size(), 2);
        const auto bert = store.load("bert");
        QCOMPARE(bert.size(), 1);
        QCOMPARE(bert[0]->command2, "2015-06-03");

        // Nobody logged in: no key, no rows, not even those stored under the empty name.
        QVERIFY(store.insert(showing("", "2015-06-04", "20:30:00")));
        AppDelegate::getAppDelegate()->userModel.clear();
        CommandController screen;
        screen.loadViewIfNeeded();
        // checkDateBase loads the shared cart from the file; with the record cleared it loads
        // nothing.
        screen.checkDateBase();
        QVERIFY(ShopCar::shared().arrayShopCar().isEmpty());
    }

    // Each account's rows are its own, whatever the nicknames; a nickname change keeps them.
    void accountsKeepTheirRows_data()
    {
        QTest::addColumn<QVariant>("nameA");
        QTest::addColumn<QVariant>("nameB");
        // A null name, an empty one, an equal one, and names equal to the other account's id: none
        // may make the two accounts share rows.
        QTest::newRow("both without a nickname") << QVariant::fromValue(nullptr) << QVariant::fromValue(nullptr);
        QTest::newRow("both with an empty one") << QVariant("") << QVariant("");
        QTest::newRow("the same nickname") << QVariant("影迷") << QVariant("影迷");
        QTest::newRow("one's nickname the other's id") << QVariant("7") << QVariant("3");
    }

    void accountsKeepTheirRows()
    {
        QFETCH(QVariant, nameA);
        QFETCH(QVariant, nameB);
        ShopCar &cart = ShopCar::shared();
        QVERIFY(logIn(3, nameA));
        // add replaces the empty userName of showing() with id:3.
        QCOMPARE(cart.add(showing("", "2015-06-01", "20:30:00")), ShopCar::Added::Added);
        QCOMPARE(cart.arrayShopCar().size(), 1);
        QCOMPARE(cart.arrayShopCar().first()->userName, "id:3");

        QVERIFY(logIn(7, nameB));
        // Logging in as account 7 already empties the in-memory cart, and reloading finds no rows
        // of its own.
        QVERIFY(cart.arrayShopCar().isEmpty());
        cart.load();
        QVERIFY(cart.arrayShopCar().isEmpty());
        // The same showing counts as added for account 7 because it goes under id:7, not id:3.
        QCOMPARE(cart.add(showing("", "2015-06-01", "20:30:00")), ShopCar::Added::Added);

        QVERIFY(logIn(3, nameA));
        // Back on account 3, the load finds its one row and not account 7's copy.
        cart.load();
        QCOMPARE(cart.arrayShopCar().size(), 1);
        // A new nickname: the rows stay the account's.
        QCOMPARE(AccountModel::takeLoginAnswer(AccountModel::LoginAnswer::NicknameChange,
                                               QVariantMap{{"errCode", 0}, {"user", QVariantMap{{"userId", 3}, {"userName", "新名字"}}}}),
                 AccountModel::Outcome::Success);
        // After the nickname change the key is still id:3, so the row loads again.
        cart.load();
        QCOMPARE(cart.arrayShopCar().size(), 1);
    }

    // Rows an earlier build stored under a nickname move to the account that logs in with their
    // card, and only then; a nickname that reads like a key is no key.
    void nicknameRowsMoveByCard_data()
    {
        QTest::addColumn<QString>("storedUnder");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("moves");
        // The account logs in as 7 with card 5 and nickname 影迷; a stored row moves only when its
        // card is "5", whatever name it was stored under.
        QTest::newRow("a nickname, the account's card") << "影迷" << "5" << true;
        QTest::newRow("no nickname, the account's card") << "" << "5" << true;
        QTest::newRow("a nickname, another card") << "影迷" << "6" << false;
        // "7" and "id:7" match the account's id or key in form but, with card 6, still do not
        // move.
        QTest::newRow("the account's id as nickname, another card") << "7" << "6" << false;
        QTest::newRow("a nickname like a key, another card") << "id:7" << "6" << false;
    }

    void nicknameRowsMoveByCard()
    {
        QFETCH(QString, storedUnder);
        QFETCH(QString, card);
        QFETCH(bool, moves);
        // The old-format row must exist before the account logs in and loads.
        STEP(earlierBuildsFile(storedUnder, card));
        QVERIFY(logIn(7, "影迷", {5}));
        ShopCar &cart = ShopCar::shared();
        cart.load();
        // A moved row appears both in the shared cart and in the file under id:7; one that does
        // not move appears in neither.
        QCOMPARE(cart.arrayShopCar().size(), moves ? 1 : 0);
        ShopCarStore store;
        QVERIFY(store.open());
        QCOMPARE(store.load("id:7").size(), moves ? 1 : 0);
    }

    void showingKey_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("key");
        // The key is yyyyMMddHHmm: 2015-06-01 at 20:30:00 gives 201506012030, with the seconds
        // dropped.
        QTest::newRow("date and hours:minutes") << "2015-06-01" << "20:30:00" << "201506012030";
        QTest::newRow("time without seconds") << "2015-06-01" << "09:05" << "201506010905";
        // One-digit month, day and hour are padded: 2015-6-1 at 9:05 gives 201506010905.
        QTest::newRow("month and day of one digit") << "2015-6-1" << "9:05" << "201506010905";
        // A start time that does not read yields the day's last minute, 2359.
        QTest::newRow("a start that does not read: the day's last minute") << "2015-06-01" << "晚上" << "201506012359";
        // A date not in year-month-day order, or not a real day, gives an empty key.
        QTest::newRow("date with slashes") << "2015/06/01" << "20:30:00" << "";
        QTest::newRow("day first") << "01-06-2015" << "20:30:00" << "";
        QTest::newRow("no such day") << "2015-02-30" << "20:30:00" << "";
        QTest::newRow("no date") << "" << "20:30:00" << "";
    }

    void showingKey()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, key);
        QCOMPARE(ShopCarStore::showingKey(showing("anna", date, time)), key);
    }

    // At 20:31 a showing of 20:30 has begun and goes; those of 20:31 and later stay, and so do
    // another user's row of 20:00 and rows whose date does not read.
    void expiryAtTheBoundaryMinute()
    {
        {
            // The store lives only inside this block, for the writes.
            ShopCarStore store;
            QVERIFY(store.open() && store.createTable());
            QVERIFY(store.insert(showing("id:3", "2015-06-01", "20:30:00")));
            QVERIFY(store.insert(showing("id:3", "2015-06-01", "20:31:00")));
            QVERIFY(store.insert(showing("id:3", "2015-06-01", "20:32:00")));
            // The day before at 23:59 has long begun and goes.
            QVERIFY(store.insert(showing("id:3", "2015-05-31", "23:59:00", "8")));
            // The slashed and day-first dates give no key, so these rows stay.
            QVERIFY(store.insert(showing("id:3", "2015/05/31", "20:00:00")));
            QVERIFY(store.insert(showing("id:3", "31-05-2014", "20:00:00")));
            // Another account's row of 20:00 must be left in the file.
            QVERIFY(store.insert(showing("id:4", "2015-06-01", "20:00:00")));
        }
        // The fixed now is 20:31:59, minute key 201506012031: 20:30 (201506012030) has begun,
        // while 20:31, in the same minute, stays despite the 59 seconds.
        Clock::setNow([] { return QDateTime(QDate(2015, 6, 1), QTime(20, 31, 59)); });
        QVERIFY(logIn(3, "anna"));
        CommandController screen;
        screen.loadViewIfNeeded();
        screen.checkDateBase();
        // All six rows of id:3 load; id:4's row does not.
        QCOMPARE(ShopCar::shared().arrayShopCar().size(), 6);

        // shopCarDate drops the two begun showings; the four left are sorted before comparing, so
        // their order is not under test.
        screen.shopCarDate();
        QStringList left;
        for (const auto &item : ShopCar::shared().arrayShopCar())
            left << item->command2 + " " + item->command3;
        left.sort();
        QCOMPARE(left, QStringList({"2015-06-01 20:31:00", "2015-06-01 20:32:00", "2015/05/31 20:00:00", "31-05-2014 20:00:00"}));
        ShopCarStore store;
        QVERIFY(store.open());
        // Expiry leaves another account's row in the file.
        QCOMPARE(store.load("id:4").size(), 1);
    }
};

QTEST_MAIN(TestShopCarStore)
#include "tst_shopcarstore.moc"
