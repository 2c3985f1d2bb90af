/*
 * Runs the button lock. start disables and dims the button, can lay a grey cover over it, and
 * creates a one-shot end timer and a repeating tick timer. finish undoes each of these and resets
 * the counter.
 */
#include "screens/account/SmsCountdown.h"

#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kCoverTag = 321;
}

SmsCountdown::SmsCountdown(QPushButton *button, bool greyCover, QObject *parent)
    : QObject(parent), m_button(button), m_greyCover(greyCover)
{
    setObjectName(QStringLiteral("smsCountdown"));
}

void SmsCountdown::start()
{
    // Stopping the old timers first means a restart never leaves two ticks counting together.
    stopTimers();
    btnNumber = kSeconds;
    if (m_button) {
        m_button->setEnabled(false);
        auto *alpha = new QGraphicsOpacityEffect(m_button);
        alpha->setOpacity(0.5);
        m_button->setGraphicsEffect(alpha);
        // The cover is made only if none exists. When finish deletes it, the QPointer clears, so
        // the next start builds a new one.
        if (m_greyCover && !m_cover) {
            auto *cover = new QWidget(m_button);
            cover->setObjectName(QStringLiteral("greyCover"));
            cover->setProperty("tag", kCoverTag);
            cover->setGeometry(m_button->rect());
            cover->setStyleSheet(QStringLiteral("background: rgba(128,128,128,50%); border-radius: 4px;"));
            cover->setAttribute(Qt::WA_TransparentForMouseEvents);
            cover->show();
            m_cover = cover;
        }
    }
    endTimer = new QTimer(this);
    endTimer->setSingleShot(true);
    connect(endTimer, &QTimer::timeout, this, &SmsCountdown::finish);
    endTimer->start(lockMs);
    btnShopTimer = new QTimer(this);
    connect(btnShopTimer, &QTimer::timeout, this, &SmsCountdown::upDateBtn);
    btnShopTimer->start(tickMs);
}

void SmsCountdown::upDateBtn()
{
    // With the default values the first tick shows 59. The counter only feeds the button text; the
    // end timer alone decides when the lock stops.
    --btnNumber;
    if (m_button)
        m_button->setText(QStringLiteral("获取验证码 %1").arg(btnNumber));
}

void SmsCountdown::finish()
{
    stopTimers();
    btnNumber = kSeconds;
    if (!m_button)
        return;
    m_button->setGraphicsEffect(nullptr);
    // Deleting a null pointer does nothing, so this works when no cover was made.
    delete m_cover.data();
    m_button->setEnabled(true);
    m_button->setText(kRestingTitle);
}

bool SmsCountdown::isRunning() const
{
    return (btnShopTimer && btnShopTimer->isActive()) || (endTimer && endTimer->isActive());
}

void SmsCountdown::stopTimers()
{
    // Deleting a timer clears its QPointer, which is why isRunning then reports false.
    delete btnShopTimer.data();
    delete endTimer.data();
}
