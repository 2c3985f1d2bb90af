#pragma once
// The application's delegate: start-up, the routing of returning URLs, and the one holder of the
// state the screens share (its fields are AppDelegateState's, read here by the same names).
#include "core/app/AppDelegateState.h"
#include "service/FormPostRequest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

class Reachability;
class RootViewController;

class AppDelegate : public QObject, public AppDelegateState
{
    Q_OBJECT
public:
    static AppDelegate *getAppDelegate();

    // Bounds on the server's splash list: pages shown, and seconds each page stays.
    static constexpr int kMaxSplashPages = 10;
    static constexpr int kMaxSplashSeconds = 10;

    void initDefault();
    bool didFinishLaunching();

    // Returning URLs: the four-argument and the one-argument callbacks.
    bool openURL(const QUrl &url, const QString &sourceApplication = {}, const QVariant &annotation = {});
    bool handleOpenURL(const QUrl &url);

    void reachabilityChanged(QObject *monitor);
    void upDateIsBuy();

    // Starts the splash-list post; its answer fills the lodding lists.
    void requestLoddingList();
    // The post's silence time-out; tests shorten it.
    static inline int loddingTimeOutSeconds = FormPostRequest::defaultTimeOutSeconds;
    // Reads a splash-list answer (also used by tests).
    void takeLoddingAnswer(const QVariant &answer);

    // The window the shell lives in; the rest of the shared state is AppDelegateState's.
    QPointer<QWidget> window;

    Reachability *hostReach() const { return m_hostReach; }
    RootViewController *rootViewController() const;

signals:
    void loddingListFinished();

private:
    AppDelegate();
    Reachability *m_hostReach = nullptr;
    QPointer<QWidget> m_root;
};
