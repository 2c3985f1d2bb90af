#pragma once
// How the app keeps a single shared instance. A plain object is a function-local static
// (`static T instance; return instance;`). An object holding Qt resources that must go before the
// application does (network managers, sockets, timers) is made here instead: on first use, as a
// child of the application object, so it dies with the application; asked for after that, a new
// one is made. Call it from one place per type (the type's own accessor).
#include <QCoreApplication>
#include <QPointer>

template <typename T, typename Make>
T &applicationOwned(Make make)
{
    static QPointer<T> instance;
    if (!instance) {
        instance = make();
        instance->setParent(QCoreApplication::instance());
    }
    return *instance;
}
