#pragma once
// Stand-in of the QQ login library: it takes the URLs that return to the app during a QQ login.
#include <QString>
#include <QUrl>

class QQLogin
{
public:
    static QQLogin &shared();

    void setAppId(const QString &appId) { m_appId = appId; }
    QString appId() const { return m_appId; }
    bool isQQInstalled() const { return true; }
    // Takes URLs of its own scheme ("tencent<app id>").
    bool handleOpenURL(const QUrl &url);

    QUrl lastOpenedURL;  // what it was last handed, for tests

private:
    QString m_appId;
};
