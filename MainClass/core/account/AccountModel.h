#pragma once
// The account: the record the app delegate keeps as userModel ({"user": the server's user object,
// "cards": its list of card dictionaries}), the login flags, and the stored login that feeds the
// automatic login. Every login-type answer goes through takeLoginAnswer, so what each answer
// changes is decided here and nowhere else.
//
// The stored login: user default "userlogin" (may be used), "username" (sent as phone) and the
// password, which lives only in the credential store under the user name, never in the defaults.
#include "core/account/SmartCardModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class AccountModel
{
public:
    AccountModel() = delete;

    // The answers that change the account, by the screen and request that receives them.
    enum class LoginAnswer {
        PhoneLogin,      // login screen, phone and password (10)
        QQLogin,         // login screen, QQ (100)
        SinaLogin,       // login screen, Sina Weibo (200)
        QQBind,          // social binding, QQ (101)
        SinaBind,        // social binding, Sina Weibo (100)
        Registration,    // registration (20)
        RefreshLogin,    // the automatic login
        NicknameChange,  // account settings, nickname (100)
    };
    enum class Outcome {
        Success,      // the record was rebuilt
        BindNeeded,   // a social login of an account not bound yet (errCode -2): open the binding screen
        Refused,      // any other answer
    };

    // A new record from a login-type answer: its "user" and its "cards" as the answer gives them.
    static QVariantMap fromAnswer(const QVariant &answer);
    // "errCode" present, not null, integer value 0: the server says yes.
    static bool isSuccess(const QVariant &answer);
    // Success of a login-type answer: isSuccess, and a user whose "userId" reads as an id (a whole
    // positive number, as a JSON number or as its digits). Any other answer is a failed login:
    // a record without a user id would send requests for no user.
    static bool isLoginSuccess(const QVariant &answer);
    // "errCode" present, not null, of that integer value.
    static bool errCodeIs(const QVariant &answer, int code);

    // Applies the effect of one answer to the record, the flags and the stored login.
    // typedPhone / typedPassword: what the user typed, for the phone login and the registration
    // (the repeated password there); the social answers store the server's userName and pwd.
    static Outcome takeLoginAnswer(LoginAnswer kind, const QVariant &answer, const QString &typedPhone = {},
                                   const QString &typedPassword = {});

    // A new avatar address the server gave for that user: it replaces the record's imageUrl while
    // the record is that user's; false otherwise.
    static bool takeAvatarAddress(const QString &userId, const QString &imageUrl);

    // An answer or a record for the debug log: at any depth, a password ("pwd") masked whole and
    // a card number ("smartCardID") but its last four characters.
    static QString loggable(const QVariant &answerOrRecord);

    // Readings of a record (the delegate's userModel unless given).
    static QVariant user(const QVariantMap &record);
    static QString userId(const QVariantMap &record);  // "%@" of user.userId
    // user.userId's text, or a null string when it is missing or null (userId says "(null)").
    static QString userIdOrNull(const QVariantMap &record);
    static QList<SmartCardModel> cards(const QVariantMap &record);

    // The stored login.
    // True when "userlogin" is YES and both the stored name and its password (as this session
    // holds it) are non-empty.
    static bool hasStoredLogin();
    static QString storedUserName();   // "" when none
    static QString storedPassword();   // "" when none in this session

    // At start: removes a plain-text "userpass" an older install left, and reads the stored
    // login's password from the credential store into the session. When it cannot be read (none
    // there, the store not available or too slow), the stored login is forgotten, so the app
    // starts cleanly logged out instead of half logged in.
    static void restoreStoredLogin();
    static bool isRestoringStoredLogin();
    // Runs then on the main loop once the start's read has ended (at once when none is running),
    // while context exists.
    static void whenStoredLoginRestored(QObject *context, std::function<void()> then);
    // After a successful login-type answer: "userlogin" YES, "username" = name, the password in
    // the credential store. An empty name can carry no password: both are removed then.
    static void storeLogin(const QString &userName, const QString &password);
    // "userlogin" NO; "username", its password (and any old "userpass") removed.
    static void forgetStoredLogin();

    // The user centre's log-out: logged out, the record kept in memory.
    static void logOutFromUserCentre();
    // Account settings' log-out: logged out and no record.
    static void logOutFromSettings();

    // Account changes. The account whose data the app holds changes with a login of another user
    // id, a registration and either log-out; a login of the same account again changes nothing.
    // Each change is announced once the record has changed (NotificationNames::kAccountChanged),
    // and everything of the account empties itself on it. It also moves the ticket on: a request
    // asked for the account carries the ticket of its asking, and its answer is dropped once that
    // is no longer the current one.
    static int accountTicket();
    static bool isCurrentAccountTicket(int ticket) { return ticket == accountTicket(); }
};
