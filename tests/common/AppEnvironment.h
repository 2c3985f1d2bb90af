#pragma once
// The application environment of a screen or app test: what main() does to its data directory,
// done to a temporary one, with a stand-in server of its own, and a clean slate between test
// functions so that no test leaks state into the next.
//
//   AppEnvironment env;
//   void initTestCase() { QVERIFY(env.start()); }
//   void init() { env.reset(); }
#include "common/DevServer.h"
#include "core/base/CommandModel.h"
#include "service/NetworkRequest.h"

#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;
class RootViewController;

class AppEnvironment
{
public:
    // The stand-in server's demo account (cards: 1 "客厅" in 北京市 (1), 2 "卧室" in 广州市 (101)).
    static inline const QString kDemoPhone = QStringLiteral("13800138000");
    static inline const QString kDemoPassword = QStringLiteral("demo1234abc");
    static inline const QString kDemoUser = QStringLiteral("演示用户");
    // The key the demo account's cart rows are stored under (its user id is 1).
    static inline const QString kDemoCartKey = QStringLiteral("id:1");

    // Loads the settings, wires a temporary data directory as the app wires its own
    // (DataDirectory::use), starts the server with its demo data (unless told not to) and points
    // the settings at it, then reset(). False when the directory or the server did not come up.
    bool start(bool withServer = true);

    // The app's exchanges still open (the previous test's) ended or, after a while, cancelled, and
    // the server done with every request it received; then a log-out (an account change), the cart emptied and its file gone, preferences emptied;
    // a new in-memory password store with the usual read time-out; every field of the delegate's
    // shared state back to its first value, then the launch defaults (initDefault); Wi-Fi for
    // every reachability monitor and for the delegate's status; the clock standing at
    // FixedNow::moment() (the server's now too); no scripted payment outcome and no scripted
    // code-reader picture; location services off and no position source; no server faults and an
    // empty request log.
    void reset();

    // Sends the request through the app's transport, on the side of any screen, and waits for
    // it (a test failure when nothing came in timeoutMs); the answer, missing when it failed.
    // paymentCall marks it as the payment screen marks its payment requests.
    QVariant ask(NetworkRequestPtr request, bool paymentCall = false, int timeoutMs = 15000);

    // A showing of movie 1 (星河之歌) in 北京市 on the demo's card 1, the first of the day that is
    // days ahead (FixedNow::day), as the chooser hands it over; asked of the server on the side.
    QSharedPointer<CommandModel> showingOfMovie1(int day);

    // The demo account logged in by phone, its answer taken as the login screen takes it, then
    // the server's request log emptied. False when it was not logged in.
    bool logIn();

    // The demo account's cards on the server's side: its number list; more cards bound (numbers
    // 111122223333xxxx, in 北京市); back to its two cards as the server starts (a test may delete
    // or add some, the server keeps them between test functions).
    QStringList demoCardNumbers();
    void bindDemoCards(int count);
    void restoreDemoCards();

    // The preferences of a later launch: the introduction seen and no splash pages, so that the
    // shell goes straight to its tabs.
    static void laterLaunch();
    // The tab shell over the whole window, as the app builds it; the window shown.
    static RootViewController *launchShell(QWidget *window);
    // The device's position, from the settings' fixed coordinate ("lat,lon").
    static void locateAt(const QString &coordinate);

    // Waits, running the app's event loop, until every exchange the app has open has ended (its
    // transport's, its pictures', the geocoder's, the payment services') and what their ends handed
    // to the loop has run; false when some were still open after timeoutMs. The app starts an
    // exchange as it asks, so a test that checks that a step sent nothing reads the server's log
    // after this.
    bool settle(int timeoutMs = 15000);

    // How many of the app's exchanges whose address names the action have ended (answered or
    // failed) since the last reset: a test waits for a late answer by this, not by the time.
    int endedExchanges(const QString &action) const;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    DevServer server;

private:
    QTemporaryDir m_dir;
    QObject m_watch;           // the context of the watch on the app's transport
    QStringList m_ended;       // addresses of the exchanges that ended since the last reset
};
