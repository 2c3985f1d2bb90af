#pragma once
// The lock on an SMS-code button after a code was asked for: the button takes no touches, shows
// half its alpha and counts "获取验证码 59", "获取验证码 58", ... each tick, until the lock ends and
// it is "获取验证码" again. Two timers run it: the lock's end (one shot) and the tick.
//
// Ending it, at its time or early (a refused code, the screen done), stops both timers, and a
// new start stops the running ones first, so no tick of an old countdown lands in a new one. Its
// timers are its children: they go with it, and it goes with its screen.
#include <QObject>
#include <QPointer>
#include <QString>

class QPushButton;
class QTimer;

class SmsCountdown : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSeconds = 60;
    static inline const QString kRestingTitle = QStringLiteral("获取验证码");
    // The lock and the tick (tests shorten them).
    static inline int lockMs = kSeconds * 1000;
    static inline int tickMs = 1000;

    // greyCover: a grey view (tag 321) lies over the button while it counts.
    SmsCountdown(QPushButton *button, bool greyCover, QObject *parent);

    // Starts at 60; a running countdown starts over.
    void start();
    // The tick: one less, shown on the button.
    void upDateBtn();
    // The end: the button as it was, the counter back at 60, both timers stopped.
    void finish();
    bool isRunning() const;

    int btnNumber = kSeconds;
    QPointer<QTimer> btnShopTimer;   // the tick
    QPointer<QTimer> endTimer;       // the lock's end

private:
    void stopTimers();

    QPointer<QPushButton> m_button;
    QPointer<QWidget> m_cover;
    bool m_greyCover;
};
