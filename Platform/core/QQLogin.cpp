#include "platform/QQLogin.h"

QQLogin &QQLogin::shared()
{
    static QQLogin login;
    return login;
}

bool QQLogin::handleOpenURL(const QUrl &url)
{
    lastOpenedURL = url;
    return !m_appId.isEmpty() && url.scheme().compare(QStringLiteral("tencent") + m_appId, Qt::CaseInsensitive) == 0;
}
