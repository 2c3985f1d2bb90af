#pragma once
// Stand-in of the social-sharing library: registration and the platforms it connects. Sharing
// and social login come with the screens that use them.
#include <QHash>
#include <QString>
#include <QUrl>
#include <QVariant>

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

    void reset();  // tests
    QUrl lastOpenedURL;  // what it was last handed, for tests

private:
    QString m_appKey;
    QHash<int, QString> m_connected;  // platform -> its application id or key
    QString schemeOf(Platform platform) const;
};
