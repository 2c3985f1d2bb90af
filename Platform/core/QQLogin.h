#pragma once
// Stand-in of the QQ login library: whether QQ is installed, a login object that authorises with
// the application id and a list of permission names, and the URLs that return to the app during
// a QQ login.
//
// An authorisation never reaches an outside service. Its outcome is, in this order: the scripted
// one a test set (used once), or what the user answers in the prompt the widget layer installs (a
// dialog), or, with neither, "not completed". It reaches the login object's delegate later, on
// the event loop, as the real library's callbacks do.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// The callbacks of a login object.
class QQLoginDelegate
{
public:
    virtual ~QQLoginDelegate() = default;
    // Authorised; the login object's accessToken() holds the token (it may be empty).
    virtual void qqLoginDidComplete() = 0;
    // The user did not authorise (cancelled or refused).
    virtual void qqLoginDidNotComplete(bool cancelled) = 0;
    // No network during the authorisation.
    virtual void qqLoginDidNotNetWork() = 0;
};

// What one authorisation yields.
struct QQAuthOutcome
{
    enum class Kind { Completed, NotCompleted, NoNetwork };
    Kind kind = Kind::NotCompleted;
    QString accessToken;  // with Completed; may be empty
    bool cancelled = false;

    static QQAuthOutcome completed(const QString &token) { return {Kind::Completed, token, false}; }
    static QQAuthOutcome notCompleted(bool cancelled = true) { return {Kind::NotCompleted, {}, cancelled}; }
    static QQAuthOutcome noNetwork() { return {Kind::NoNetwork, {}, false}; }
};

// One QQ login. The delegate must outlive it: make the login object a child of the delegate.
class QQLoginSession : public QObject
{
    Q_OBJECT
public:
    QQLoginSession(const QString &appId, QQLoginDelegate *delegate, QObject *parent = nullptr);

    QString appId() const { return m_appId; }
    // Starts the authorisation; false (and no callback) while one is under way.
    bool authorize(const QStringList &permissions, bool inSafari);
    QString accessToken() const { return m_accessToken; }

private:
    void finish(const QQAuthOutcome &outcome);

    QString m_appId;
    QQLoginDelegate *m_delegate;
    QString m_accessToken;
    bool m_busy = false;
};

class QQLogin
{
public:
    using Answer = std::function<void(const QQAuthOutcome &)>;
    // Asks the user what the authorisation yields and calls answer once (or never, when the
    // question goes away unanswered).
    using Prompt = std::function<void(const QStringList &permissions, Answer answer)>;

    static QQLogin &shared();

    void setAppId(const QString &appId) { m_appId = appId; }
    QString appId() const { return m_appId; }
    // A setting of the stand-in: whether the phone has QQ (default yes).
    bool isQQInstalled() const { return m_installed; }
    void setQQInstalled(bool installed) { m_installed = installed; }
    // Takes URLs of its own scheme ("tencent<app id>").
    bool handleOpenURL(const QUrl &url);

    void setPrompt(Prompt prompt) { m_prompt = std::move(prompt); }
    bool hasPrompt() const { return bool(m_prompt); }

    // Tests: the outcome of the next authorisation (no prompt shows).
    std::optional<QQAuthOutcome> script;
    // What the last authorisation asked for, for tests.
    QStringList lastPermissions;
    bool lastInSafari = false;
    QUrl lastOpenedURL;  // what it was last handed, for tests

    // Tests: installed, no script, nothing remembered (the prompt and app id stay).
    void reset();

private:
    friend class QQLoginSession;
    void authorize(const QStringList &permissions, bool inSafari, Answer answer);

    QString m_appId;
    bool m_installed = true;
    Prompt m_prompt;
};
