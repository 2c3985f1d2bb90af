#pragma once
// The app's one source of "now": time stamps, minute counts and the cart expiry read it, so tests
// can move time without waiting.
#include <QDateTime>
#include <functional>

class Clock
{
public:
    Clock() = delete;

    // Local time now, or what a test installed.
    static QDateTime now();
    static void setNow(std::function<QDateTime()> source);
    static void reset();
};
