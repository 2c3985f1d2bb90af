/*
 * A login session forwards one authorisation at a time to the shared QQLogin object and hands its
 * outcome to the delegate on a later event-loop turn. QQLogin takes the outcome from a one-use
 * script first, then from the installed prompt, then falls back to not completed. It records what
 * each request asked for, for tests.
 */
#include "Platform/core/QQLogin.h"

#include <QTimer>

QQLoginSession::QQLoginSession(const QString &appId, QQLoginDelegate *delegate, QObject *parent)
    : QObject(parent), m_appId(appId), m_delegate(delegate)
{
}

bool QQLoginSession::authorize(const QStringList &permissions, bool inSafari)
{
    // A call made while another is pending is refused, so the delegate gets one callback per
    // accepted call.
    if (m_busy)
        return false;
    m_busy = true;
    // The session may be deleted before the answer comes. The QPointer, which is also the timer's
    // context, drops the callback in that case.
    QPointer<QQLoginSession> self(this);
    QQLogin::shared().authorize(permissions, inSafari, [self](const QQAuthOutcome &outcome) {
        // Like the library's callbacks, the outcome arrives on a later turn of the event loop.
        QTimer::singleShot(0, self, [self, outcome] {
            if (self)
                self->finish(outcome);
        });
    });
    return true;
}

void QQLoginSession::finish(const QQAuthOutcome &outcome)
{
    // Cleared before the delegate runs, so a delegate may start another authorisation from inside
    // its callback; it is cleared even when there is no delegate.
    m_busy = false;
    if (!m_delegate)
        return;
    switch (outcome.kind) {
    case QQAuthOutcome::Kind::Completed:
        m_accessToken = outcome.accessToken;
        m_delegate->qqLoginDidComplete();
        break;
    case QQAuthOutcome::Kind::NotCompleted:
        m_delegate->qqLoginDidNotComplete(outcome.cancelled);
        break;
    case QQAuthOutcome::Kind::NoNetwork:
        m_delegate->qqLoginDidNotNetWork();
        break;
    }
}

QQLogin &QQLogin::shared()
{
    static QQLogin login;
    return login;
}

bool QQLogin::handleOpenURL(const QUrl &url)
{
    lastOpenedURL = url;
    // With app id 123, a URL with scheme TENCENT123 is taken; with no app id, no URL is taken. The
    // URL is remembered even when it is refused.
    return !m_appId.isEmpty() && url.scheme().compare(QStringLiteral("tencent") + m_appId, Qt::CaseInsensitive) == 0;
}

void QQLogin::authorize(const QStringList &permissions, bool inSafari, Answer answer)
{
    lastPermissions = permissions;
    lastInSafari = inSafari;
    if (script) {
        const QQAuthOutcome outcome = *script;
        // Cleared before answering, so a script serves exactly one authorisation even if the
        // answer starts another.
        script.reset();
        answer(outcome);
    } else if (m_prompt) {
        m_prompt(permissions, std::move(answer));
    } else {
        // Passes cancelled = false, so the delegate sees a refusal rather than a cancel.
        answer(QQAuthOutcome::notCompleted(false));
    }
}

void QQLogin::reset()
{
    m_installed = true;
    script.reset();
    lastPermissions.clear();
    lastInSafari = false;
    lastOpenedURL.clear();
}
