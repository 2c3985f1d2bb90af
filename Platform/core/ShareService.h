#pragma once
// Stand-in of the social-sharing library: registration and the platforms it connects. Sharing
// and social login come with the screens that use them.
//
// The user-information call never reaches an outside service: its outcome is the scripted one a
// test set (used once), or what the user answers in the prompt the widget layer installs (a
// dialog), or, with neither, a failure. It arrives later, on the event loop.
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

class ShareService
{
public:
    enum Platform { SinaWeibo, QZone, QQ, WeChat };

    static ShareService &shared();

    void registerApp(const QString &appKey);
    QString appKey() const { return m_appKey; }

    void connectSinaWeibo(const QString &appKey, const QString &appSecret, const QString &redirectUri);
    void connectQZone(const QString &appId, const QString &appKey);
    void connectQQ(const QString &appId);
    void connectWeChat(const QString &appId, const QString &appSecret);
    bool isConnected(Platform platform) const { return m_connected.contains(platform); }
    QString platformKey(Platform platform) const { return m_connected.value(platform); }

    // A URL returning from a social application: taken when its scheme is one of the connected
    // platforms' schemes.
    bool handleOpenURL(const QUrl &url, const QString &sourceApplication = {}, const QVariant &annotation = {});

    // The user of a platform as its user-information call reports it.
    struct SocialUser
    {
        QString uid;       // empty: no user
        QString nickname;
    };
    struct UserInfoOutcome
    {
        bool success = false;
        SocialUser user;
    };
    using UserInfoResult = std::function<void(bool success, const SocialUser &user)>;
    using UserInfoPrompt = std::function<void(Platform platform, std::function<void(const UserInfoOutcome &)> answer)>;

    // Asks for the user of the platform; result runs once, later, while context exists.
    void getUserInfo(Platform platform, QObject *context, UserInfoResult result);
    void setUserInfoPrompt(UserInfoPrompt prompt) { m_userInfoPrompt = std::move(prompt); }
    // Tests: the outcome of the next user-information call (no prompt shows).
    std::optional<UserInfoOutcome> userInfoScript;

    void reset();  // tests
    QUrl lastOpenedURL;  // what it was last handed, for tests

private:
    QString m_appKey;
    QHash<int, QString> m_connected;  // platform -> its application id or key
    UserInfoPrompt m_userInfoPrompt;
    QString schemeOf(Platform platform) const;
};
