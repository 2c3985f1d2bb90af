/*
 * Keeps the app delegate's account record, the login flags and the persisted login in step with
 * server answers. takeLoginAnswer checks each answer with isLoginSuccess, rebuilds the record
 * through becomeLoggedIn, and writes the name and password through storeLogin. holdAccount moves
 * the ticket on and posts kAccountChanged when the held user id changes. At start,
 * restoreStoredLogin reads the password from the credential store without blocking; callers queued
 * by whenStoredLoginRestored run from restoreEnded once that read ends. masked makes copies of
 * answers whose secrets are hidden, for logging.
 */
#include "core/account/AccountModel.h"

#include "core/base/Logging.h"
#include "core/app/AppDelegateState.h"
#include "core/base/NotificationNames.h"
#include "core/base/Values.h"
#include "Platform/core/CredentialStore.h"
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {

const QString kUser = QStringLiteral("user");
const QString kCards = QStringLiteral("cards");
const QString kUserLogin = QStringLiteral("userlogin");
const QString kUserName = QStringLiteral("username");
const QString kUserPass = QStringLiteral("userpass");  // old builds kept the password here

// A field of the user object as text; a missing or null value gives "".
QString userText(const QVariant &answer, const QString &key)
{
    return Values::shownText(Values::value(answer, kUser), key);
}

// The start's read of the stored password, and who waits for it.
struct Restore
{
    bool running = false;
    // A QPointer turns null when its context is destroyed, so restoreEnded skips callbacks whose
    // owner has gone.
    QList<QPair<QPointer<QObject>, std::function<void()>>> waiting;
};

Restore &restore()
{
    static Restore state;
    return state;
}

void restoreEnded()
{
    Restore &state = restore();
    // running is cleared and the list swapped out before any callback runs. A callback that calls
    // whenStoredLoginRestored again is then scheduled by timer, not appended to the list being
    // walked.
    state.running = false;
    const auto waiting = std::exchange(state.waiting, {});
    for (const auto &[context, then] : waiting) {
        if (context)
            then();
    }
}

// The value with its secrets masked, at any depth.
QVariant masked(const QVariant &value)
{
    // Lists are rebuilt item by item and maps key by key; any other value comes back unchanged.
    if (Values::isList(value)) {
        QVariantList list = value.toList();
        for (QVariant &item : list)
            item = masked(item);
        return list;
    }
    if (!Values::isMap(value))
        return value;
    QVariantMap fields = value.toMap();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Only present values are masked, so a null or missing pwd still shows in the log as
        // absent. A card number "1234567890" becomes "******7890".
        if (it.key() == QLatin1String("pwd") && Values::isPresent(it.value()))
            it.value() = QStringLiteral("***");
        else if (it.key() == SmartCardModel::kNumberKey && Values::isPresent(it.value()))
            it.value() = SmartCardModel::maskedNumber(Values::describe(it.value()));
        else
            it.value() = masked(it.value());
    }
    return fields;
}

// The account whose data the app holds: its user id ("" none), and the ticket of its requests.
struct HeldAccount
{
    QString userId;
    // Starts at 1 and only ever grows, by one per announced change.
    int ticket = 1;
};

HeldAccount &heldAccount()
{
    static HeldAccount held;
    return held;
}

// The account now held; a change is announced (always for a new account and a log-out).
void holdAccount(const QString &userId, bool always)
{
    HeldAccount &held = heldAccount();
    // The same id without always changes nothing: logging in again as "42" while "42" is held
    // keeps the ticket and posts nothing.
    if (!always && held.userId == userId)
        return;
    held.userId = userId;
    // The ticket moves on before the notice is posted, so observers that read accountTicket
    // already see the new one.
    ++held.ticket;
    NotificationCenter::defaultCenter().postNotification(NotificationNames::kAccountChanged);
}

void becomeLoggedIn(const QVariant &answer, bool newAccount = false)
{
    AppDelegateState *app = &AppDelegateState::shared();
    // The whole record is replaced, so fields of the previous record do not survive.
    app->userModel = AccountModel::fromAnswer(answer);
    app->isUserLogin = true;
    holdAccount(AccountModel::userIdOrNull(app->userModel), newAccount);
}

} // namespace

QVariantMap AccountModel::fromAnswer(const QVariant &answer)
{
    QVariantMap record;
    const QVariant user = Values::value(answer, kUser);
    const QVariant cards = Values::value(answer, kCards);
    // Missing keys are left out, so a record can lack "cards" entirely.
    if (!Values::isMissing(user))
        record.insert(kUser, user);
    if (!Values::isMissing(cards))
        record.insert(kCards, cards);
    return record;
}

bool AccountModel::isSuccess(const QVariant &answer)
{
    return Values::errCodeIsZero(answer);
}

bool AccountModel::isLoginSuccess(const QVariant &answer)
{
    if (!isSuccess(answer))
        return false;
    const QVariant id = Values::value(Values::value(answer, kUser), QStringLiteral("userId"));
    // Only numbers and strings go on to the pattern check; a bool or a map as the id fails here.
    if (!Values::isNumber(id) && id.metaType().id() != QMetaType::QString)
        return false;
    // Anchored, 1 to 18 digits, no leading zero: "42" passes, while "0", "007", "-5" and "4 2"
    // fail. 18 digits keep the id inside a 64-bit integer.
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{0,17}")));
    return whole.match(Values::describe(id)).hasMatch();
}

bool AccountModel::errCodeIs(const QVariant &answer, int code)
{
    const QVariant v = Values::value(answer, QStringLiteral("errCode"));
    // A null errCode answers false for every code, including 0.
    return Values::isPresent(v) && Values::integerValue(v) == code;
}

AccountModel::Outcome AccountModel::takeLoginAnswer(LoginAnswer kind, const QVariant &answer, const QString &typedPhone,
                                                    const QString &typedPassword)
{
    AppDelegateState *app = &AppDelegateState::shared();
    const bool ok = isLoginSuccess(answer);

    switch (kind) {
    case LoginAnswer::PhoneLogin:
    case LoginAnswer::Registration:
        if (ok) {
            // Only a registration forces the announcement, so registering always resets account
            // data even if the id matches.
            becomeLoggedIn(answer, kind == LoginAnswer::Registration);
            storeLogin(typedPhone, typedPassword);
            return Outcome::Success;
        }
        // A refused registration leaves the login flag as it was; a refused phone login clears it.
        if (kind == LoginAnswer::PhoneLogin)
            app->isUserLogin = false;
        return Outcome::Refused;

    case LoginAnswer::QQLogin:
    case LoginAnswer::SinaLogin:
        if (ok) {
            becomeLoggedIn(answer);
            // Social logins store the server's userName and pwd, not anything typed.
            storeLogin(userText(answer, QStringLiteral("userName")), userText(answer, QStringLiteral("pwd")));
            return Outcome::Success;
        }
        // errCode -2 means the social account is not yet bound; isSinaBind tells the binding
        // screen which provider the login came from.
        if (errCodeIs(answer, -2)) {
            app->isSinaBind = kind == LoginAnswer::SinaLogin;
            return Outcome::BindNeeded;
        }
        return Outcome::Refused;

    case LoginAnswer::QQBind:
    case LoginAnswer::SinaBind:
        if (ok) {
            becomeLoggedIn(answer);
            storeLogin(userText(answer, QStringLiteral("userName")), userText(answer, QStringLiteral("pwd")));
            // Set only after success; a failed bind leaves isQQLogin as it was.
            app->isQQLogin = kind == LoginAnswer::QQBind;
            return Outcome::Success;
        }
        // Only errCode -1 clears the login flag here; other failures leave the session as it was.
        if (errCodeIs(answer, -1))
            app->isUserLogin = false;
        return Outcome::Refused;

    case LoginAnswer::RefreshLogin:
        if (ok) {
            // The automatic login rebuilds the record but does not write the stored login again.
            becomeLoggedIn(answer);
            return Outcome::Success;
        }
        app->isUserLogin = false;
        return Outcome::Refused;

    case LoginAnswer::NicknameChange:
        // An answer that arrives after a log-out brings no record back.
        if (ok && app->isUserLogin && !app->userModel.isEmpty()) {
            // The answer carries no login key: the credential held stays. A social login is
            // stored under the nickname, which the automatic login sends as the name, so it moves
            // to the new one; a login stored under the phone number stays where it is.
            const QString before = userText(app->userModel, QStringLiteral("userName"));
            const QString after = userText(answer, QStringLiteral("userName"));
            // For example, stored "Tom", before "Tom", after "Tommy" and phone "13800000000" move
            // the login to "Tommy". storeLogin then drops the password held under "Tom", because
            // the name differs.
            if (hasStoredLogin() && !before.isEmpty() && !after.isEmpty() && storedUserName() == before
                && before != userText(app->userModel, QStringLiteral("phone")))
                storeLogin(after, storedPassword());
            // The new user object with the cards of the record it replaces.
            QVariantMap record;
            const QVariant user = Values::value(answer, kUser);
            if (!Values::isMissing(user))
                record.insert(kUser, user);
            if (app->userModel.contains(kCards))
                record.insert(kCards, app->userModel.value(kCards));
            // The record changes without holdAccount: the same user, so no ticket change and no
            // announcement.
            app->userModel = record;
            return Outcome::Success;
        }
        return Outcome::Refused;
    }
    // Reached only by a kind value outside the enumerators.
    return Outcome::Refused;
}

bool AccountModel::takeAvatarAddress(const QString &id, const QString &imageUrl)
{
    QVariantMap &record = AppDelegateState::shared().userModel;
    const QVariant current = user(record);
    // An empty address, a record with no user map, or a different user id leaves the record
    // untouched, so an answer for a previous user changes nothing.
    if (imageUrl.isEmpty() || !Values::isMap(current) || userId(record) != id)
        return false;
    QVariantMap fields = current.toMap();
    fields.insert(QStringLiteral("imageUrl"), imageUrl);
    // The user map is copied, changed and put back whole, because the QVariant holds its own copy.
    record.insert(kUser, fields);
    return true;
}

QVariant AccountModel::user(const QVariantMap &record)
{
    return record.value(kUser);
}

QString AccountModel::userId(const QVariantMap &record)
{
    return Values::describe(Values::value(user(record), QStringLiteral("userId")));
}

QString AccountModel::userIdOrNull(const QVariantMap &record)
{
    const QVariant id = Values::value(user(record), QStringLiteral("userId"));
    return Values::isPresent(id) ? Values::describe(id) : QString();
}

QString AccountModel::loggable(const QVariant &answerOrRecord)
{
    return Values::describe(masked(answerOrRecord));
}

QList<SmartCardModel> AccountModel::cards(const QVariantMap &record)
{
    return SmartCardModel::listFromVariant(record.value(kCards));
}

bool AccountModel::hasStoredLogin()
{
    // All three must hold: the flag alone, with no name or no password in this session, counts as
    // no stored login.
    return UserDefaults::standardUserDefaults().boolForKey(kUserLogin) && !storedUserName().isEmpty()
           && !storedPassword().isEmpty();
}

QString AccountModel::storedUserName()
{
    const QString name = UserDefaults::standardUserDefaults().stringForKey(kUserName);
    // A missing key gives a null QString; it is turned into an empty, non-null one.
    return name.isNull() ? QStringLiteral("") : name;
}

QString AccountModel::storedPassword()
{
    const QString name = storedUserName();
    // Without a stored name the store is not asked at all.
    return name.isEmpty() ? QStringLiteral("") : CredentialStore::shared().password(name);
}

void AccountModel::restoreStoredLogin()
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // The old plain-text key is removed on every start, whether or not a login is restored.
    if (defaults.contains(kUserPass))
        defaults.removeObjectForKey(kUserPass);
    const QString name = storedUserName();
    // Nothing is read when the flag is off, no name is stored, or a read is already running.
    if (!defaults.boolForKey(kUserLogin) || name.isEmpty() || restore().running)
        return;
    if (!CredentialStore::shared().password(name).isEmpty())
        return;   // already held in this session
    // Set before the read starts, so a second call during the read returns at the check above.
    restore().running = true;
    CredentialStore &store = CredentialStore::shared();
    // A store replaced while it reads never answers: those who wait go on without it.
    QObject::connect(&store, &QObject::destroyed, QCoreApplication::instance(), [] {
        if (restore().running)
            restoreEnded();
    });
    // The name is captured so that a login stored under another name during the read is not
    // forgotten by this result.
    store.readPassword(
        name, QCoreApplication::instance(), [name](CredentialStore::Read result, const QString &password) {
            // Only a store that says it holds nothing forgets the stored login. A slow or failing
            // store (a keyring waiting on its unlock prompt) starts this run logged out but keeps
            // the login and its password for the next start.
            if (result == CredentialStore::Read::NotFound && storedUserName() == name) {
                qCDebug(lcAccount).noquote() << "stored login has no password; forgotten";
                forgetStoredLogin();
            } else if (result != CredentialStore::Read::Found || password.isEmpty()) {
                qCDebug(lcAccount).noquote() << "stored password not readable now; starting logged out";
            }
            // Reached for every result, so waiters are always released once the store answers.
            restoreEnded();
        });
}

bool AccountModel::isRestoringStoredLogin()
{
    return restore().running;
}

void AccountModel::whenStoredLoginRestored(QObject *context, std::function<void()> then)
{
    // While a read runs the callback is queued. Otherwise a zero timer runs it on the next
    // event-loop pass, dropped if the context is destroyed first.
    if (restore().running) {
        restore().waiting.append({QPointer<QObject>(context), std::move(then)});
        return;
    }
    QTimer::singleShot(0, context, std::move(then));
}

void AccountModel::storeLogin(const QString &userName, const QString &password)
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    CredentialStore &store = CredentialStore::shared();
    const QString previous = storedUserName();
    // When the name changes, the old name's password is removed so the store keeps none for a
    // replaced login.
    if (!previous.isEmpty() && previous != userName)
        store.removePassword(previous);

    defaults.setBool(true, kUserLogin);
    // The flag is still set YES with an empty name; hasStoredLogin reports false because the name
    // is empty.
    if (userName.isEmpty()) {
        defaults.removeObjectForKey(kUserName);
    } else {
        defaults.setObject(userName, kUserName);
        if (password.isEmpty())
            store.removePassword(userName);
        else
            store.setPassword(userName, password);
    }
    defaults.removeObjectForKey(kUserPass);
    // Flushes the defaults so the change survives an abrupt exit.
    defaults.synchronize();
}

void AccountModel::forgetStoredLogin()
{
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    const QString name = storedUserName();
    // The password is removed first, while the name that keys it is still readable.
    if (!name.isEmpty())
        CredentialStore::shared().removePassword(name);
    defaults.setBool(false, kUserLogin);
    defaults.removeObjectForKey(kUserName);
    defaults.removeObjectForKey(kUserPass);
    defaults.synchronize();
}

void AccountModel::logOutFromUserCentre()
{
    AppDelegateState::shared().isUserLogin = false;
    forgetStoredLogin();
    // Forced, so the log-out is announced and the ticket moves on even if no account was held.
    holdAccount(QString(), true);
}

void AccountModel::logOutFromSettings()
{
    AppDelegateState *app = &AppDelegateState::shared();
    app->isUserLogin = false;
    app->userModel.clear();
    forgetStoredLogin();
    holdAccount(QString(), true);
}

int AccountModel::accountTicket()
{
    return heldAccount().ticket;
}
