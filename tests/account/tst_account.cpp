/*
 * Checks how AccountModel turns each kind of login-type answer into the app's account state:
 * AppDelegate's record and flags, the stored login in UserDefaults and the credential store. It
 * also covers the stored-login checks, both log-outs, the automatic login that RefreshLogin runs
 * against the test server's demo account, and how card numbers are masked in log lines. The
 * anonymous-namespace helpers build answers by editing one base answer for user 9 with two cards.
 * loggedInBefore puts a known earlier state in place: user 1, one card and the stored login "old"
 * / "oldpw". Each row can then show what changed and what stayed. env starts once in initTestCase,
 * and init resets it before every test function and every data row.
 */
#include "core/account/AccountModel.h"
#include "ui/RefreshLogin.h"
#include "screens/app/AppDelegate.h"
#include "ui/CommandController.h"
#include "service/RequestMaker.h"
#include "core/base/CommandModel.h"
#include "core/base/Values.h"
#include "common/AppEnvironment.h"
#include "common/DevServer.h"
#include "common/WidgetTest.h"
#include "Platform/core/CredentialStore.h"
#include "Platform/core/Reachability.h"
#include "Platform/core/UserDefaults.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/ui/NavigationController.h"
#include "core/base/NotificationNames.h"
#include "screens/app/ScreenRegistry.h"
#include "screens/cards/BindNewCardController.h"
#include "AccountTestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <qt6keychain/keychain.h>

#include <optional>

using Kind = AccountModel::LoginAnswer;
using Outcome = AccountModel::Outcome;
// Lets the data tables carry these enums as column types through QVariant, so that
// QTest::addColumn<Kind> and QFETCH(Kind, ...) can hold them.
Q_DECLARE_METATYPE(AccountModel::LoginAnswer)
Q_DECLARE_METATYPE(AccountModel::Outcome)

namespace {

// The demo account's login on the test server, which refreshLogin, the nickname test and the
// timing tests log into.
const QString kDemoPhone = AppEnvironment::kDemoPhone;
const QString kDemoPassword = AppEnvironment::kDemoPassword;

// One card map for the given id. smartCardID is the fixed prefix followed by the id's digits, so
// card(2) gives "875700302"; the numeric id and cityId are read back as strings ("2", "1"), as
// recordReadings checks.
QVariant card(int id)
{
    return QVariantMap{{"id", id}, {"smartCardID", "87570030" + QString::number(id)}, {"cityName", "北京"},
                       {"cityId", 1}, {"discribe", "客厅"}};
}

// A login-type answer for user 9 with two cards; errCode as given (invalid: missing).
QVariant answer(const QVariant &errCode, const QVariant &userName = QStringLiteral("nick"))
{
    // The social logins store the server's userName ("nick") and pwd ("key123") as the stored
    // login, which is why these values show up as storedName / storedPassword in the table.
    QVariantMap a{{"msg", "登录成功"},
                  {"user", QVariantMap{{"userId", 9}, {"userName", userName}, {"pwd", "key123"}, {"phone", "139"}}},
                  {"cards", QVariantList{card(1), card(2)}}};
    // errCode is inserted only for a valid QVariant. So answer(QVariant()) has no errCode key at
    // all, while answer(kNull) has the key with a null value, and the table treats these as
    // separate rows.
    if (errCode.isValid())
        a.insert("errCode", errCode);
    return a;
}

// A QVariant that holds nullptr is valid but null, unlike a default QVariant, which is invalid.
// The helpers read "invalid" as "remove the key" and kNull as "key present, value null".
const QVariant kNull = QVariant::fromValue(nullptr);

// A login-type answer with errCode 0 and its user changed: the user object given, or the user of
// answer(0) with its userId given (invalid: no user at all; kNull: user null).
QVariant withUser(const QVariant &user)
{
    // Starts from answer(0), so every answer built here says yes with errCode 0; only the user
    // part differs.
    QVariantMap a = answer(0).toMap();
    if (!user.isValid())
        a.remove("user");
    else
        a.insert("user", user);
    return a;
}

// Edits a copy of answer(0)'s user. For example, withUserId("9") keeps user 9 but gives the id as
// a digit string, which the table expects to be accepted as "9".
QVariant withUserId(const QVariant &userId)
{
    QVariantMap user = answer(0).toMap().value("user").toMap();
    if (userId.isValid())
        user.insert("userId", userId);
    else
        user.remove("userId");
    return withUser(user);
}

using WidgetTest::toastTexts;

} // namespace

// The account record, the effect of each login-type answer, the automatic login and log-outs.
class TestAccount : public QObject
{
    Q_OBJECT

    AppEnvironment env;
    DevServer &server = env.server;
    // The process-wide app delegate and defaults, which the code under test writes; the checks
    // read the outcomes straight from them.
    AppDelegate *app = AppDelegate::getAppDelegate();
    UserDefaults &defaults = UserDefaults::standardUserDefaults();

    // Logged in as user 1 with one card, with a stored login "old" / "oldpw".
    void loggedInBefore(bool qqLogin)
    {
        // The earlier record has no errCode and holds only user 1 and card 5. The refusal rows
        // expect exactly this afterwards: userId "1", one card, stored "old" / "oldpw".
        app->userModel = AccountModel::fromAnswer(
            QVariantMap{{"user", QVariantMap{{"userId", 1}, {"userName", "old"}}}, {"cards", QVariantList{card(5)}}});
        app->isUserLogin = true;
        app->isQQLogin = qqLogin;
        app->isSinaBind = false;
        AccountModel::storeLogin("old", "oldpw");
    }

    void storeLogin(const QString &name, const QString &password)
    {
        AccountModel::storeLogin(name, password);
    }

private slots:
    // If the environment cannot start, the whole suite fails here rather than in every test.
    void initTestCase() { QVERIFY(env.start()); }

    // Qt Test calls init before each test function and each data row, so every row begins from a
    // reset environment.
    void init() { env.reset(); }

    void effectOfAnswers_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("qqBefore");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("userId");    // of the record afterwards
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<bool>("qq");
        QTest::addColumn<bool>("sina");

        const QVariant none;
        // Short names keep each row on one line; B (BindNeeded) appears only for the social logins
        // answered with -2.
        const auto S = Outcome::Success, R = Outcome::Refused, B = Outcome::BindNeeded;
        // Phone login: the typed phone "138" and password "typed" are stored.
        QTest::newRow("phone, errCode 0") << Kind::PhoneLogin << answer(0) << false << S << true << "9" << 2 << "138" << "typed" << false << false;
        // A string "0" counts the same as the number 0.
        QTest::newRow("phone, errCode \"0\"") << Kind::PhoneLogin << answer("0") << false << S << true << "9" << 2 << "138" << "typed" << false << false;
        // A refused phone login logs out (loggedIn false) but leaves the earlier record and the
        // stored login in place.
        QTest::newRow("phone, errCode missing") << Kind::PhoneLogin << answer(none) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("phone, errCode null") << Kind::PhoneLogin << answer(kNull) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("phone, errCode -2") << Kind::PhoneLogin << answer(-2) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        // An invalid QVariant as the whole answer stands for a body that was not JSON.
        QTest::newRow("phone, not JSON") << Kind::PhoneLogin << none << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        // Social logins store the server's userName and pwd; -2 asks for a binding.
        QTest::newRow("QQ, errCode 0 keeps isQQLogin") << Kind::QQLogin << answer(0) << true << S << true << "9" << 2 << "nick" << "key123" << true << false;
        // A bind request keeps the session and the earlier record; nothing from the answer is
        // taken.
        QTest::newRow("QQ, errCode -2") << Kind::QQLogin << answer(-2) << true << B << true << "1" << 1 << "old" << "oldpw" << true << false;
        QTest::newRow("QQ, errCode null") << Kind::QQLogin << answer(kNull) << true << R << true << "1" << 1 << "old" << "oldpw" << true << false;
        QTest::newRow("Sina, errCode 0") << Kind::SinaLogin << answer(0) << false << S << true << "9" << 2 << "nick" << "key123" << false << false;
        // Only the Sina refusal with -2 sets isSinaBind; the QQ one leaves it false.
        QTest::newRow("Sina, errCode -2") << Kind::SinaLogin << answer(-2) << false << B << true << "1" << 1 << "old" << "oldpw" << false << true;
        // With a null userName there is no name to store under, so the stored login ends empty
        // even though the login succeeds.
        QTest::newRow("Sina, null nickname stores no login") << Kind::SinaLogin << answer(0, kNull) << false << S << true << "9" << 2 << "" << "" << false << false;
        // Bindings set isQQLogin by their kind; -1 logs out.
        QTest::newRow("QQ bind, errCode 0") << Kind::QQBind << answer(0) << false << S << true << "9" << 2 << "nick" << "key123" << true << false;
        QTest::newRow("QQ bind, errCode -1") << Kind::QQBind << answer(-1) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("QQ bind, errCode -2") << Kind::QQBind << answer(-2) << false << R << true << "1" << 1 << "old" << "oldpw" << false << false;
        // The Sina binding turns isQQLogin off: qqBefore is true here and qq is false afterwards.
        QTest::newRow("Sina bind, errCode 0") << Kind::SinaBind << answer(0) << true << S << true << "9" << 2 << "nick" << "key123" << false << false;
        // A -1 on a binding logs out but leaves isQQLogin as it was (true here).
        QTest::newRow("Sina bind, errCode -1") << Kind::SinaBind << answer(-1) << true << R << false << "1" << 1 << "old" << "oldpw" << true << false;
        // Registration stores what was typed; a refusal changes nothing.
        QTest::newRow("registration, errCode 0") << Kind::Registration << answer(0) << false << S << true << "9" << 2 << "138" << "typed" << false << false;
        // A refused registration keeps the session that was already there (loggedIn stays true),
        // unlike a refused phone login.
        QTest::newRow("registration, errCode -1") << Kind::Registration << answer(-1) << false << R << true << "1" << 1 << "old" << "oldpw" << false << false;
        // The automatic login never writes the stored login.
        QTest::newRow("refresh, errCode 0") << Kind::RefreshLogin << answer(0) << false << S << true << "9" << 2 << "old" << "oldpw" << false << false;
        QTest::newRow("refresh, errCode null") << Kind::RefreshLogin << answer(kNull) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("refresh, errCode missing") << Kind::RefreshLogin << answer(none) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        // A nickname change takes the new user with the cards already held; a login stored under
        // the old nickname (a social one) moves to the new nickname with the password it has.
        QTest::newRow("nickname, errCode 0") << Kind::NicknameChange << answer(0) << false << S << true << "9" << 1 << "nick" << "oldpw" << false << false;
        QTest::newRow("nickname, errCode -1") << Kind::NicknameChange << answer(-1) << false << R << true << "1" << 1 << "old" << "oldpw" << false << false;
        // An answer that says yes without a readable user id is a failed login: nothing of it is taken.
        QTest::newRow("phone, errCode 0, userId as digits") << Kind::PhoneLogin << withUserId("9") << false << S << true << "9" << 2 << "138" << "typed" << false << false;
        QTest::newRow("phone, errCode 0, no user") << Kind::PhoneLogin << withUser({}) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("phone, errCode 0, user null") << Kind::PhoneLogin << withUser(kNull) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("phone, errCode 0, userId missing") << Kind::PhoneLogin << withUserId({}) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("phone, errCode 0, userId null") << Kind::PhoneLogin << withUserId(kNull) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        // A string that holds more than digits is rejected, as are the fraction, the boolean and
        // the zero id in the next rows.
        QTest::newRow("phone, errCode 0, userId not a number") << Kind::PhoneLogin << withUserId("7&x=1") << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("phone, errCode 0, userId a fraction") << Kind::PhoneLogin << withUserId(9.5) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("phone, errCode 0, userId true") << Kind::PhoneLogin << withUserId(true) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("QQ, errCode 0, no user") << Kind::QQLogin << withUser({}) << true << R << true << "1" << 1 << "old" << "oldpw" << true << false;
        // userId 0 is refused even though it is a whole number.
        QTest::newRow("Sina bind, errCode 0, userId 0") << Kind::SinaBind << withUserId(0) << true << R << true << "1" << 1 << "old" << "oldpw" << true << false;
        QTest::newRow("registration, errCode 0, user null") << Kind::Registration << withUser(kNull) << false << R << true << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("refresh, errCode 0, userId null") << Kind::RefreshLogin << withUserId(kNull) << false << R << false << "1" << 1 << "old" << "oldpw" << false << false;
        QTest::newRow("nickname, errCode 0, no user") << Kind::NicknameChange << withUser({}) << false << R << true << "1" << 1 << "old" << "oldpw" << false << false;
    }

    // Each row starts from loggedInBefore(qqBefore) and passes "138" / "typed" as the typed phone
    // and password; only the phone login and registration rows expect them to be stored.
    void effectOfAnswers()
    {
        QFETCH(Kind, kind);
        QFETCH(QVariant, answer);
        QFETCH(bool, qqBefore);
        QFETCH(Outcome, outcome);
        QFETCH(bool, loggedIn);
        QFETCH(QString, userId);
        QFETCH(int, cards);
        QFETCH(QString, storedName);
        QFETCH(QString, storedPassword);
        QFETCH(bool, qq);
        QFETCH(bool, sina);

        loggedInBefore(qqBefore);
        QCOMPARE(AccountModel::takeLoginAnswer(kind, answer, "138", "typed"), outcome);
        QCOMPARE(app->isUserLogin, loggedIn);
        QCOMPARE(AccountModel::userId(app->userModel), userId);
        QCOMPARE(AccountModel::cards(app->userModel).size(), cards);
        QCOMPARE(AccountModel::storedUserName(), storedName);
        QCOMPARE(AccountModel::storedPassword(), storedPassword);
        QCOMPARE(app->isQQLogin, qq);
        QCOMPARE(app->isSinaBind, sina);
        // Every row, refused or not, leaves the "userlogin" flag true.
        QVERIFY(defaults.boolForKey("userlogin"));
    }

    // Plants a secret under the old "userpass" key first. After a phone login, the defaults file
    // on disk must hold the phone but neither the typed password nor the planted value. The
    // password must still be readable through storedPassword, so it is kept outside the defaults.
    void passwordNeverReachesTheDefaults()
    {
        defaults.setObject("legacy-secret", "userpass");
        AccountModel::takeLoginAnswer(Kind::PhoneLogin, answer(0), kDemoPhone, "s3cret-typed");
        // Writes the defaults to their file, so the bytes read below match what is held in memory.
        QVERIFY(defaults.synchronize());
        QFile file(defaults.storageFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        QVERIFY(stored.contains(kDemoPhone.toUtf8()));
        QVERIFY(!stored.contains("s3cret-typed"));
        QVERIFY(!stored.contains("legacy-secret"));
        QVERIFY(!defaults.contains("userpass"));
        QCOMPARE(AccountModel::storedPassword(), "s3cret-typed");

        // Another account's login takes the password of the one before out of the store.
        AccountModel::storeLogin("other", "pw2");
        // Storing a login for another name also removes the earlier name's password from the
        // credential store.
        QCOMPARE(CredentialStore::shared().password(kDemoPhone), QString());
    }

    // Reads from the credential store answer later, and a store that does not answer in time
    // gives "unknown", which is not remembered as an empty password.
    void credentialStoreReads_data()
    {
        // The read's delay is set against the 300 ms time-out set in the test: 150 ms answers in
        // time, 2000 ms does not and gives Unknown.
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("result");
        using Read = CredentialStore::Read;
        QTest::newRow("found") << true << true << 0 << int(Read::Found);
        QTest::newRow("found, slowly") << true << true << 150 << int(Read::Found);
        QTest::newRow("not there") << true << false << 0 << int(Read::NotFound);
        QTest::newRow("no store") << false << true << 0 << int(Read::Unknown);
        QTest::newRow("store too slow") << true << true << 2000 << int(Read::Unknown);
    }

    void credentialStoreReads()
    {
        QFETCH(bool, available);
        QFETCH(bool, kept);
        QFETCH(int, delayMs);
        QFETCH(int, result);
        CredentialStore::readTimeOutMs = 300;
        // install takes ownership through the unique_ptr. The raw pointer is kept so the test can
        // tune the store after it is installed; it stays valid only while this store remains
        // installed.
        auto owned = std::make_unique<MemoryCredentialStore>();
        MemoryCredentialStore *store = owned.get();
        CredentialStore::install(std::move(owned));
        if (kept)
            store->kept.insert("anna", "pw");
        store->available = available;
        store->readDelayMs = delayMs;

        QList<int> heard;
        QString password;
        QObject context;
        store->readPassword("anna", &context, [&](CredentialStore::Read r, const QString &p) {
            heard << int(r);
            password = p;
        });
        // The callback runs after readPassword returns, never during the call.
        QVERIFY(heard.isEmpty());   // never inside the call
        QTRY_COMPARE(heard.size(), 1);
        QCOMPARE(heard.first(), result);
        const bool found = result == int(CredentialStore::Read::Found);
        QCOMPARE(password, found ? QStringLiteral("pw") : QString());
        // A found password is held afterwards, so password() returns it at once; the other results
        // leave nothing held.
        QCOMPARE(store->password("anna"), found ? QStringLiteral("pw") : QString());
        // Past both what could answer: the store (after its delay) and the time-out.
        QVERIFY(Waits::pastTimer(qMax(delayMs, CredentialStore::readTimeOutMs)));
        QCOMPARE(heard.size(), 1);  // one answer, even when the store answers after the time-out

        // A read that did not find the password asks the store again; a found one does not.
        store->available = true;
        store->readDelayMs = 0;
        store->kept.insert("anna", "pw");
        const int reads = store->reads;
        store->readPassword("anna", &context, [&](CredentialStore::Read r, const QString &) { heard << int(r); });
        QTRY_COMPARE(heard.size(), 2);
        QCOMPARE(heard.last(), int(CredentialStore::Read::Found));
        QCOMPARE(store->reads, found ? reads : reads + 1);
    }

    // The system store: an error is no reason to stop asking it. Where no keyring runs, each
    // write fails on its own and says so; a store that took the first write has no error to show.
    void systemStoreTriesEachWrite()
    {
        // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture. A
        // function-static list lets it reach the lines, and clearing the list drops anything left
        // from an earlier run.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            lines.append(text);
        });
        // Restores the earlier handler on every way out of the function, including QSKIP and
        // failed checks, which return early.
        auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        CredentialStore::install(CredentialStore::makeSystem(QStringLiteral("corvina-test-unreachable")));
        // A log line that holds this text marks a failed write.
        const QString failed = QStringLiteral("credential store");
        CredentialStore::shared().setPassword(QStringLiteral("anna"), QStringLiteral("pw1"));
        // The write's job, a child of the store until it ended, has told what came of it.
        QTRY_VERIFY_WITH_TIMEOUT(CredentialStore::shared().findChildren<QKeychain::Job *>().isEmpty(), 60000);
        // No failure line after the first write means some keyring took it; the password written
        // is removed before the test skips.
        if (lines.filter(failed).isEmpty()) {
            CredentialStore::shared().removePassword(QStringLiteral("anna"));
            QSKIP("a credential store answers on this machine");
        }
        CredentialStore::shared().setPassword(QStringLiteral("anna"), QStringLiteral("pw2"));
        // The second write logs a failure of its own, two in all, so the first error did not stop
        // the store from trying. The store still answers with the newer password afterwards.
        QTRY_COMPARE(lines.filter(failed).size(), 2);
        QCOMPARE(CredentialStore::shared().password(QStringLiteral("anna")), QStringLiteral("pw2"));
    }

    // A stored login counts as present only when the "userlogin" flag is true and both the name
    // and the password are non-empty.
    void storedLoginPresent_data()
    {
        QTest::addColumn<bool>("userlogin");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("present");
        QTest::newRow("all there") << true << "anna" << "pw" << true;
        QTest::newRow("userlogin NO") << false << "anna" << "pw" << false;
        QTest::newRow("no password") << true << "anna" << "" << false;
        QTest::newRow("no name") << true << "" << "pw" << false;
    }

    void storedLoginPresent()
    {
        QFETCH(bool, userlogin);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, present);
        AccountModel::storeLogin(name, password);
        // setBool takes the value first and the key second.
        defaults.setBool(userlogin, "userlogin");
        QCOMPARE(AccountModel::hasStoredLogin(), present);
    }

    // Even with a null nickname the record is made. Numbers come back as strings: userId 9 reads
    // "9", the second card's id 2 reads "2" and its cityId 1 reads "1".
    void recordReadings()
    {
        const QVariantMap record = AccountModel::fromAnswer(answer(0, kNull));
        QCOMPARE(AccountModel::userId(record), "9");
        const auto cards = AccountModel::cards(record);
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[1].id, "2");
        QCOMPARE(cards[1].smartCardID, "875700302");
        QCOMPARE(cards[1].cityName, "北京");
        QCOMPARE(cards[1].cityId, "1");
        QCOMPARE(cards[1].discribe, "客厅");
    }

    // Both log-outs clear the session; only the one from the user centre keeps the record in
    // memory.
    void logOuts_data()
    {
        QTest::addColumn<bool>("fromSettings");
        QTest::addColumn<bool>("recordKept");
        QTest::newRow("user centre") << false << true;
        QTest::newRow("account settings") << true << false;
    }

    // Either log-out is an account change: the cart's rows and ticks go with the account.
    void logOuts()
    {
        QFETCH(bool, fromSettings);
        QFETCH(bool, recordKept);
        loggedInBefore(true);
        app->isSinaBind = true;
        app->openLoginID = "uid";
        STEP(AccountTest::tickCartRow());
        // A leftover "userpass" key, which either log-out must remove.
        defaults.setObject("legacy", "userpass");
        // Taken before the log-out; afterwards it must no longer be the current account's ticket.
        const int ticket = AccountModel::accountTicket();

        if (fromSettings)
            AccountModel::logOutFromSettings();
        else
            AccountModel::logOutFromUserCentre();

        QVERIFY(!app->isUserLogin);
        QCOMPARE(!app->userModel.isEmpty(), recordKept);
        QVERIFY(!AccountModel::isCurrentAccountTicket(ticket));
        QVERIFY(ShopCar::shared().arrayShopCar().isEmpty() && ShopCar::shared().arrayShopCarSelect().isEmpty());
        // The flag is left in the defaults set to false rather than removed.
        QVERIFY(defaults.contains("userlogin") && !defaults.boolForKey("userlogin"));
        QVERIFY(!defaults.contains("username"));
        QVERIFY(!defaults.contains("userpass"));
        QCOMPARE(CredentialStore::shared().password("old"), QString());
        QVERIFY(!AccountModel::hasStoredLogin());
        // The social-login flags and openLoginID set above are left as they were by either
        // log-out.
        QVERIFY(app->isQQLogin && app->isSinaBind);
        QCOMPARE(app->openLoginID, "uid");
    }

    // The automatic login against the stand-in server's demo account.
    void refreshLogin_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("firstFault");   // on the first login only
        QTest::addColumn<int>("logins");           // login requests the server saw
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QList<int>>("answeredCodes");
        QTest::addColumn<bool>("toast");
        // The codes given to RefreshLogin::start come back through the answered step, one per
        // login in order: 300 for the first, 400 for the retry. Only when both are refused is the
        // retry toast shown.
        QTest::newRow("first login succeeds") << kDemoPassword << "" << 1 << true << QList<int>{300} << false;
        QTest::newRow("both refused") << "wrong" << "" << 2 << false << QList<int>{300, 400} << true;
        QTest::newRow("first not JSON, second succeeds") << kDemoPassword << "nonjson" << 2 << true << QList<int>{300, 400} << false;
        QTest::newRow("first HTTP 500 body refused, second succeeds") << kDemoPassword << "http500" << 2 << true << QList<int>{300, 400} << false;
    }

    void refreshLogin()
    {
        QFETCH(QString, password);
        QFETCH(QString, firstFault);
        QFETCH(int, logins);
        QFETCH(bool, loggedIn);
        QFETCH(QList<int>, answeredCodes);
        QFETCH(bool, toast);
        storeLogin(kDemoPhone, password);
        // Only the first login request is faulted, so the retry reaches the server normally.
        if (!firstFault.isEmpty())
            QVERIFY(server.injectFault("UserAction_login", firstFault, 0, 1));

        CommandController screen;
        screen.resize(320, 568);
        screen.loadViewIfNeeded();
        QList<int> answered;
        QStringList succeeded;
        RefreshLogin::Steps steps;
        steps.answered = [&](const QVariant &, int code) { answered << code; };
        steps.succeeded = [&](const QVariant &a) { succeeded << Values::text(a, "msg"); };
        // start returns true when a run began, that is, when a stored password was there to send.
        QVERIFY(RefreshLogin::start(&screen, 300, 400, steps));

        QTRY_COMPARE(answered, answeredCodes);
        QTRY_COMPARE(succeeded.size(), loggedIn ? 1 : 0);
        QCOMPARE(app->isUserLogin, loggedIn);
        QCOMPARE(toastTexts(&screen), toast ? QStringList{RefreshLogin::kRetryText} : QStringList());
        if (loggedIn) {
            QCOMPARE(AccountModel::cards(app->userModel).size(), 2);
            QCOMPARE(Values::text(AccountModel::user(app->userModel), "phone"), kDemoPhone);
        }
        const QJsonArray seen = server.requests();
        int count = 0;
        // Counts only the login requests; each must carry the demo phone as the name sent.
        for (const auto &r : seen) {
            if (r.toObject()["action"].toString() == "UserAction_login") {
                ++count;
                QCOMPARE(r.toObject()["info"].toObject()["phone"].toString(), kDemoPhone);
            }
        }
        QCOMPARE(count, logins);
        // The stored login is neither written nor removed.
        QCOMPARE(AccountModel::storedPassword(), password);
    }

    void refreshLoginWithoutStoredPasswordSendsNothing()
    {
        // With an empty stored password, start declines at once: after everything settles the
        // server has seen no request at all and the app is still logged out.
        storeLogin(kDemoPhone, "");
        CommandController screen;
        screen.loadViewIfNeeded();
        QVERIFY(!RefreshLogin::start(&screen, 300, 400));
        QVERIFY(env.settle());
        QVERIFY(server.requests().isEmpty());
        QVERIFY(!app->isUserLogin);
    }

    // A nickname change answers without the login key: the app keeps the credential it holds,
    // and the automatic login still gets in afterwards. A social login is stored under the
    // nickname, which the automatic login sends as the name: it follows the new nickname.
    void refreshLoginAfterANicknameChange_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("storedUnderNickname");
        QTest::newRow("phone login") << Kind::PhoneLogin << false;
        QTest::newRow("QQ login") << Kind::QQLogin << true;
        QTest::newRow("Sina Weibo login") << Kind::SinaLogin << true;
    }

    void refreshLoginAfterANicknameChange()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, storedUnderNickname);
        const RequestMaker &maker = RequestMaker::sharedInstance();
        // Renames the demo user back on every way out, so later tests see the original name
        // whatever happens here.
        const auto restoreName = qScopeGuard([&] { env.ask(maker.updateUserName("wifi", "1", AppEnvironment::kDemoUser)); });
        // Logs in by the row's kind. Each kind has its own request, and the social ones send their
        // own token or id instead of the phone.
        const QVariant login = kind == Kind::PhoneLogin ? env.ask(maker.getUserAction_login("wifi", kDemoPhone, kDemoPassword))
                               : kind == Kind::QQLogin  ? env.ask(maker.getUserAction_loginByQQ("wifi", "DEMOQQTOKEN0001"))
                                                        : env.ask(maker.getUserAction_loginBySina("wifi", "5000000001"));
        QCOMPARE(AccountModel::takeLoginAnswer(kind, login, kDemoPhone, kDemoPassword), Outcome::Success);
        const QString credential = AccountModel::storedPassword();
        QVERIFY(!credential.isEmpty());

        const QString nickname = QStringLiteral("改过的昵称");
        // The rename request carries the user id read from the record that the login just made.
        const QVariant renamed = env.ask(maker.updateUserName("wifi", AccountModel::userId(app->userModel), nickname));
        QCOMPARE(AccountModel::takeLoginAnswer(Kind::NicknameChange, renamed), Outcome::Success);
        QCOMPARE(Values::text(AccountModel::user(app->userModel), "userName"), nickname);
        QCOMPARE(AccountModel::storedPassword(), credential);
        // Only a social login is stored under the nickname and follows it; a phone login stays
        // stored under the phone.
        QCOMPARE(AccountModel::storedUserName(), storedUnderNickname ? nickname : kDemoPhone);

        // Clears the session, so that logging in again has to come from the automatic login run
        // below.
        app->isUserLogin = false;
        CommandController screen;
        screen.loadViewIfNeeded();
        QStringList succeeded;
        RefreshLogin::Steps steps;
        steps.succeeded = [&](const QVariant &a) { succeeded << Values::text(a, "msg"); };
        QVERIFY(RefreshLogin::start(&screen, 300, 400, steps));
        QTRY_COMPARE(succeeded, QStringList{"登录成功"});
        QVERIFY(app->isUserLogin);
        QCOMPARE(Values::text(AccountModel::user(app->userModel), "phone"), kDemoPhone);
    }

    // The answer still makes the record when the screen that asked has gone.
    void answerOutlivesTheScreen()
    {
        storeLogin(kDemoPhone, kDemoPassword);
        // Delays the login's answer, so the screen can be deleted while the request is still out.
        QVERIFY(server.injectFault("UserAction_login", "delay", 300, 1));
        bool stepRan = false;
        auto *screen = new CommandController;
        screen->loadViewIfNeeded();
        RefreshLogin::Steps steps;
        steps.succeeded = [&](const QVariant &) { stepRan = true; };
        QVERIFY(RefreshLogin::start(screen, 400, 500, steps));
        // Deleted before the answer arrives; the answer must still make the record but must not
        // call the step bound to this screen.
        delete screen;
        // The answer that logged in is the one that would have run the step.
        QTRY_VERIFY(app->isUserLogin);
        QCOMPARE(Values::text(AccountModel::user(app->userModel), "phone"), kDemoPhone);
        QVERIFY(!stepRan);
    }

    // A login that gets no answer ends the run quietly: no answer step, no second login, no toast.
    void transportFailureEndsTheRun()
    {
        storeLogin(kDemoPhone, kDemoPassword);
        app->isUserLogin = true;
        // The login request gets no answer at all.
        QVERIFY(server.injectFault("UserAction_login", "drop"));
        CommandController screen;
        screen.loadViewIfNeeded();
        bool answered = false;
        std::optional<RefreshLogin::End> ended;
        RefreshLogin::Steps steps;
        steps.answered = [&](const QVariant &, int) { answered = true; };
        steps.ended = [&](RefreshLogin::End end) { ended = end; };
        QVERIFY(RefreshLogin::start(&screen, 300, 400, steps));
        QTRY_VERIFY(ended);
        QCOMPARE(*ended, RefreshLogin::End::NoAnswer);
        QVERIFY(env.settle());
        // The transport asks a read once more after a closed connection; no second login follows.
        QCOMPARE(server.requests().size(), 2);
        QVERIFY(!answered);
        QVERIFY(toastTexts(&screen).isEmpty());
        // A run that got no answer leaves the session as it was (set to true above); it does not
        // log out.
        QVERIFY(app->isUserLogin);
    }

    void loggedAnswersMaskCardNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("logged");
        // The last four characters stay and the rest become stars: 16 characters give 12 stars
        // plus "8901", 5 give "*BCDE", and 4 or fewer give only stars.
        QTest::newRow("16 digits") << "8610012345678901" << "************8901";
        QTest::newRow("five characters") << "ABCDE" << "*BCDE";
        QTest::newRow("four characters") << "1234" << "****";
    }

    // A card number in a log line shows its last four characters only, at any depth.
    void loggedAnswersMaskCardNumbers()
    {
        QFETCH(QString, number);
        QFETCH(QString, logged);
        const QVariantMap nested{{"errCode", 0},
                                 {"user", QVariantMap{{"userId", 9}, {"pwd", "key123"}}},
                                 {"cards", QVariantList{QVariantMap{{"id", 1}, {"smartCardID", number}}}},
                                 {"orders", QVariantList{QVariantMap{{"smartCard", QVariantMap{{"smartCardID", number}}}}}}};
        // The number appears twice in nested, once under cards and once deep under orders, so the
        // masked form must appear twice. The pwd value must not appear at all.
        const QString line = AccountModel::loggable(nested);
        QCOMPARE(line.count(logged), 2);
        QVERIFY(!line.contains("key123"));
        // The check for the whole number is made only when the number is longer than four
        // characters.
        if (number.size() > 4)
            QVERIFY(!line.contains(number));
        // The same masking holds when the answer is wrapped in a list.
        QCOMPARE(AccountModel::loggable(QVariantList{nested}).count(logged), 2);
    }

    // Opening the card list and binding a card write no card number whole to the log: not the
    // list, the request lines, the answer nor the login that follows.
    void cardScreensLogNoWholeNumber()
    {
        // LogCapture turns the app's debug lines on, so the lines checked below are actually
        // written and an absence means something.
        QVERIFY(env.logIn());
        AccountTest::LogCapture log;
        auto window = WidgetTest::phoneWindow();
        auto *nav = WidgetTest::navigationIn(window.get(), new CommandController);
        QVERIFY(ScreenRegistry::push(nav->topViewController(), ScreenRegistry::shared().cardListScreen));
        QVERIFY(ScreenRegistry::push(nav->topViewController(), ScreenRegistry::shared().addCardScreen));
        auto *add = qobject_cast<BindNewCardController *>(nav->topViewController());
        QVERIFY(add);
        QTRY_VERIFY(add->isVisible());
        const QString number = QStringLiteral("8610012345678901");
        add->textNewCard->setText(number);
        add->textNewDesc->setText(QStringLiteral("书房"));
        // Gives the add-card screen a city through the defaults and the notification before the
        // bind is clicked.
        defaults.setObject(QStringLiteral("北京市"), QStringLiteral("OtherCity"));
        defaults.setObject(QStringLiteral("1"), QStringLiteral("OtherCityId"));
        NotificationCenter::defaultCenter().postNotification(NotificationNames::kNewCardCity);
        // Counts the logins before the click: binding a card is followed by one more login, and
        // the test waits for it.
        const int logins = server.requestsOf("UserAction_login").size();
        QTest::mouseClick(add->clickOk, Qt::LeftButton);
        QTRY_COMPARE(server.requestsOf("UserAction_login").size(), logins + 1);
        // Waits for the answer's line, then checks that the request and answer lines were all
        // written before it looks for whole numbers.
        QTRY_VERIFY(log.all().contains("dict cards ="));
        for (const char *line : {"cards :", "urlString --------", "url = = =", "dict ="})
            QVERIFY2(log.all().contains(line), qPrintable(line));
        QVERIFY(log.all().contains("************8901"));   // the number bound, by its last four
        QVERIFY(log.all().contains("************5678"));   // a demo card in the list
        // Neither the bound number nor any demo card's number may appear whole anywhere in the
        // captured log.
        for (const QString &whole : QStringList{number} + env.demoCardNumbers())
            QVERIFY2(!log.all().contains(whole), qPrintable(whole));
        // Puts the demo account's cards back as they were, since the bind added one on the server.
        env.restoreDemoCards();
    }
};

// QTEST_MAIN supplies main, which runs TestAccount's slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAccount)
#include "tst_account.moc"
