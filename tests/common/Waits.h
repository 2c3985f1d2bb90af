#pragma once
// Waits for an event, not for a time: a turn of the event loop, a timer of the app, the app's
// exchanges, its animations. A test checks that something did not happen after waiting for what
// would have made it happen, so that the check holds on a slow machine as on a fast one.
#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace Waits {

// Runs the event loop until what was handed to it before this call has run: queued calls and
// zero-time single shots, zero-time timers, deferred deletes. False when that took over timeoutMs.
inline bool turn(int timeoutMs = 5000)
{
    auto posted = std::make_shared<bool>(false);
    auto timed = std::make_shared<bool>(false);
    QObject *app = QCoreApplication::instance();
    QMetaObject::invokeMethod(app, [posted] { *posted = true; }, Qt::QueuedConnection);
    // A timer, not a single shot: a zero-time single shot is a queued call.
    auto *timer = new QTimer(app);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timed, timer] {
        *timed = true;
        timer->deleteLater();
    });
    timer->start(0);
    return QTest::qWaitFor([posted, timed] { return *posted && *timed; }, timeoutMs);
}

// Runs the event loop until a timer of the app of ms milliseconds, started before this call, has
// fired, and what it handed to the loop has run. Qt fires the timers that fell due in the order
// they fell due, and one falls due at most 5% late (a coarse timer): a timer of a little more
// comes after it, however slow the machine. False when the loop never got there.
inline bool pastTimer(int ms)
{
    auto fired = std::make_shared<bool>(false);
    QTimer::singleShot(ms + ms / 20 + 1, Qt::PreciseTimer, QCoreApplication::instance(), [fired] { *fired = true; });
    return QTest::qWaitFor([fired] { return *fired; }, 2 * ms + 30000) && turn();
}

// A check made just before a timer of the app of ms milliseconds, started after this object, can
// fire (a coarse timer may fall due 5% early); made before the app starts its timer. Timers fire
// in the order they fell due, so the check comes first however late the loop gets to both.
class BeforeTimer
{
public:
    BeforeTimer(int ms, std::function<bool()> check)
    {
        QTimer::singleShot(ms - ms / 20 - 1, Qt::PreciseTimer, &m_context, [this, check = std::move(check)] {
            m_held = check();
            m_ran = true;
        });
    }
    bool ran() const { return m_ran; }
    bool held() const { return m_held; }   // what the check said (false until it ran)

private:
    QObject m_context;
    bool m_ran = false;
    bool m_held = false;
};

// The exchanges of the access managers under root that have not ended.
inline QList<QNetworkReply *> openExchanges(QObject *root)
{
    QList<QNetworkReply *> open;
    for (QNetworkReply *reply : root->findChildren<QNetworkReply *>())
        if (!reply->isFinished())
            open << reply;
    return open;
}

// Waits until no exchange under root is open (the application by default: every access manager
// the app keeps, its transport's, the pictures', the geocoder's, the payment services'), and what
// their ends handed to the event loop has run, which may start more; false when some were still
// open after timeoutMs.
inline bool exchangesEnded(QObject *root = nullptr, int timeoutMs = 15000)
{
    const QPointer<QObject> under = root ? root : QCoreApplication::instance();
    const QDeadlineTimer deadline(timeoutMs);
    const auto quiet = [&under] { return !under || openExchanges(under).isEmpty(); };
    do {
        if (!QTest::qWaitFor(quiet, int(deadline.remainingTime())) || !turn())
            return false;
    } while (!quiet());
    return true;
}

// Waits until no animation of owner or of its children runs (a fade, a slide, a bar that moves);
// false when one still ran after timeoutMs. An owner that is gone has none.
inline bool animationsEnded(QObject *owner, int timeoutMs = 5000)
{
    const QPointer<QObject> watched(owner);
    return QTest::qWaitFor([watched] {
        if (!watched)
            return true;
        const auto animations = watched->findChildren<QAbstractAnimation *>();
        return std::none_of(animations.cbegin(), animations.cend(),
                            [](const QAbstractAnimation *a) { return a->state() == QAbstractAnimation::Running; });
    }, timeoutMs);
}

} // namespace Waits
