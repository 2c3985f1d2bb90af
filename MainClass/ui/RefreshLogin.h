#pragma once
// The automatic login with the stored login, started by a screen with its two request codes.
//
// Each run is its own small object and the listener of its requests, so an answer still updates
// the account record when the screen that started the run has gone; the screen is called back
// only while it exists. First answer a success: record rebuilt, logged in, the screen's success
// step. Otherwise: logged out in memory (the stored login stays) and, while a stored login is
// present, a second login under the second code. Second answer a success: taken like a first
// success; anything else: the toast "网络不给力，请稍候重试". A request that fails in transport
// ends the run quietly. An answer that comes after the stored login it was sent with has gone (a
// log-out) or changed (another login) changes nothing and ends the run: a log-out stays one.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class CommandController;

class RefreshLogin : public QObject
{
    Q_OBJECT
public:
    enum class End {
        LoggedIn,      // a login answer was a success
        NotLoggedIn,   // the answers were refusals (the second one said so), or nothing could be sent
        NoAnswer,      // a login failed in transport; nothing was said
    };

    struct Steps
    {
        // Every answer of the run that reaches the screen, before its effect (e.g. to hide a HUD).
        std::function<void(const QVariant &answer, int requestCode)> answered;
        // The screen's own step after a successful login.
        std::function<void(const QVariant &answer)> succeeded;
        // Last, once, when the run ends (while the screen exists): how it ended.
        std::function<void(End end)> ended;
    };

    static inline const QString kRetryText = QStringLiteral("网络不给力，请稍候重试");

    // Sends UserAction_login with the stored name and password under firstCode. False, and
    // nothing sent or changed, without a stored login (AccountModel::hasStoredLogin). While the
    // start's read of the stored password runs, the run waits for it (true; nothing is sent if
    // the password could not be read).
    static bool start(CommandController *screen, int firstCode, int secondCode, Steps steps = {});

private:
    RefreshLogin(CommandController *screen, int firstCode, int secondCode, Steps steps);
    bool send(int requestCode);
    void answered(const QVariant &answer, int requestCode);
    void finish(End end);

    QPointer<CommandController> m_screen;
    QString m_sentName;
    QString m_sentPassword;
    int m_firstCode;
    int m_secondCode;
    Steps m_steps;
};
