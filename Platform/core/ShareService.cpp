/*
 * Keeps the registered app key and, for each connected platform, its id or key; handleOpenURL
 * takes a URL whose scheme matches one of those platforms. The user-information call and the share
 * sheet take their outcome from a one-use test script, then from an installed prompt or sheet, and
 * otherwise fail. Either outcome arrives on a later loop turn, and only while its context object
 * lives. Each sheet request is recorded for tests.
 */
#include "Platform/core/ShareService.h"

#include <QPointer>
#include <QTimer>

ShareService &ShareService::shared()
{
    static ShareService service;
    return service;
}

void ShareService::registerApp(const QString &appKey) { m_appKey = appKey; }

void ShareService::connectSinaWeibo(const QString &appKey, const QString &, const QString &)
{
    // The secret and redirect address are ignored; only the key is kept, and it also builds the wb
    // scheme. Connecting again replaces the key.
    m_connected.insert(SinaWeibo, appKey);
}

void ShareService::connectQZone(const QString &appId, const QString &) { m_connected.insert(QZone, appId); }
void ShareService::connectQQ(const QString &appId) { m_connected.insert(QQ, appId); }
void ShareService::connectWeChat(const QString &appId, const QString &) { m_connected.insert(WeChat, appId); }

QString ShareService::schemeOf(Platform platform) const
{
    const QString key = m_connected.value(platform);
    switch (platform) {
    // Weibo key 123 gives scheme wb123, QQ and QZone share tencent<id>, and WeChat's scheme is its
    // app id as it stands.
    case SinaWeibo: return QStringLiteral("wb") + key;
    case QZone:
    case QQ: return QStringLiteral("tencent") + key;
    case WeChat: return key;
    }
    return {};
}

bool ShareService::handleOpenURL(const QUrl &url, const QString &, const QVariant &)
{
    lastOpenedURL = url;
    const QString scheme = url.scheme();
    for (auto it = m_connected.constBegin(); it != m_connected.constEnd(); ++it) {
        // Compared case-insensitively, as URL schemes are.
        if (scheme.compare(schemeOf(Platform(it.key())), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void ShareService::getUserInfo(Platform platform, QObject *context, UserInfoResult result)
{
    QPointer<QObject> guard(context);
    auto deliver = [guard, result = std::move(result)](const UserInfoOutcome &outcome) {
        // The guard is checked again when the timer fires, which also covers a context that was
        // null from the start.
        QTimer::singleShot(0, guard, [guard, result, outcome] {
            if (guard && result)
                result(outcome.success, outcome.user);
        });
    };
    if (userInfoScript) {
        const UserInfoOutcome outcome = *userInfoScript;
        // Reset before delivery, so the script serves a single call.
        userInfoScript.reset();
        deliver(outcome);
    } else if (m_userInfoPrompt) {
        m_userInfoPrompt(platform, std::move(deliver));
    } else {
        // The default outcome has success false and an empty user.
        deliver(UserInfoOutcome{});
    }
}

void ShareService::reset()
{
    m_appKey.clear();
    userInfoScript.reset();
    lastOpenedURL.clear();
    m_connected.clear();
    script.reset();
    lastShareList.clear();
    lastShareContent = {};
    lastShareOptions = {};
}

void ShareService::showShareActionSheet(QObject *container, const QList<int> &shareList, const ShareContent &content,
                                        const ShareOptions &options, ShareResult result)
{
    lastShareList = shareList;
    lastShareContent = content;
    lastShareOptions = options;
    QPointer<QObject> alive(container);
    // deliver is built before the container check but used only after it.
    auto deliver = [alive, result](int platform, ResponseState state, const QString &error) {
        // Later, as the library answers, and only to a container that is still there.
        QTimer::singleShot(0, alive.data(), [alive, result, platform, state, error] {
            if (alive && result)
                result(platform, state, error);
        });
    };
    // With no container there is no result at all, though the request was still recorded above.
    if (!container)
        return;
    if (script) {
        const ScriptedShare outcome = *script;
        script.reset();
        deliver(outcome.platform, outcome.state, outcome.error);
        return;
    }
    if (!m_sheetPresenter) {
        // Reports the first listed platform as failed, or platform 0 when the list is empty.
        deliver(shareList.value(0), ResponseStateFail, QStringLiteral("no share sheet"));
        return;
    }
    // The presenter gets deliver, so its answer also comes later and only to a container that
    // still exists.
    m_sheetPresenter(container, shareList, content, options, deliver);
}

QString ShareService::platformName(int shareType)
{
    switch (shareType) {
    case ShareTypeWeixiSession: return QStringLiteral("微信好友");
    case ShareTypeWeixiTimeline: return QStringLiteral("微信朋友圈");
    case ShareTypeQQSpace: return QStringLiteral("QQ空间");
    case ShareTypeSinaWeibo: return QStringLiteral("新浪微博");
    // Unknown codes show as their number; for example, 99 shows as "99".
    default: return QString::number(shareType);
    }
}
