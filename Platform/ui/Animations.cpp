#include "Platform/ui/Animations.h"

#include <QGuiApplication>

namespace {
int &setting()
{
    // -1: not decided yet (decided from the platform on first use).
    static int value = -1;
    return value;
}
} // namespace

bool Animations::enabled()
{
    int &value = setting();
    if (value < 0)
        value = QGuiApplication::platformName() == QLatin1String("offscreen") ? 0 : 1;
    return value == 1;
}

void Animations::setEnabled(bool enabled)
{
    setting() = enabled ? 1 : 0;
}
