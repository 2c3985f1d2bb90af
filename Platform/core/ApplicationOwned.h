#pragma once
// How the app keeps a single shared instance. A plain object is a function-local static
// (`static T instance; return instance;`). An object holding Qt resources that must go before the
// application does (network managers, sockets, timers) is made here instead: on first use, as a
// child of the application object; asked for after that, a new one is made. Call it from one
// place per type (the type's own accessor).
//
// It ends while the application still stands (a post routine), not with the application's
// children: by then the application is half gone, and a network manager's thread that delivers
// a late event through it as the manager ends crashes the process.
#include <QCoreApplication>
#include <QPointer>

template <typename T, typename Make>
T &applicationOwned(Make make)
{
    static QPointer<T> instance;
    if (!instance) {
        instance = make();
        instance->setParent(QCoreApplication::instance());
        qAddPostRoutine([] { delete instance; });
    }
    return *instance;
}
