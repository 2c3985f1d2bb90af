/*
 * Checks Reachability against a QTcpServer on localhost. A monitor for the server's host and port
 * reads ReachableViaWiFi while the server listens. After the server closes, and again after it
 * listens on the same port, an explicit probe() posts kReachabilityChangedNotification with the
 * new status, and the internet-connection monitor reports the same status. System information is
 * switched off for the whole test so that probes alone decide. A forced status overrides every
 * monitor until it is cleared with std::nullopt.
 */
#include "Platform/core/NotificationCenter.h"
#include "Platform/core/Reachability.h"
#include "common/Waits.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// Reachability by probing a host, and what a monitor of the internet connection then reports.
class TestReachability : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Reachability::setSystemInformationEnabled(false); }

    void probeFollowsTheHost()
    {
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        // The port is chosen by the system and kept, so that the server can later listen again on
        // the same address.
        const quint16 port = listening.serverPort();

        QObject observer;
        QList<int> heard;
        // Both monitors are children of observer and are destroyed with it at the end of the test.
        Reachability *host = Reachability::reachabilityWithHostName("127.0.0.1", port, &observer);
        Reachability *internet = Reachability::reachabilityForInternetConnection(&observer);
        NotificationCenter::defaultCenter().addObserver(&observer, Reachability::kReachabilityChangedNotification,
                                                        [&](const Notification &n) {
                                                            auto *monitor = qobject_cast<Reachability *>(n.object.value<QObject *>());
                                                            // Only the host monitor may post here; a post from
                                                            // the internet monitor fails this comparison.
                                                            QCOMPARE(monitor, host);
                                                            heard << monitor->currentReachabilityStatus();
                                                        });
        QCOMPARE(host->currentReachabilityStatus(), Reachability::ReachableViaWiFi);
        QVERIFY(host->startNotifier());
        // The notifier's first probe starts on the next turn; its socket goes once it decided.
        QVERIFY(Waits::turn());
        // The first probe holds exactly one socket child, which goes once it has decided.
        QCOMPARE(host->findChildren<QTcpSocket *>().size(), 1);
        QTRY_VERIFY(host->findChildren<QTcpSocket *>().isEmpty());
        QVERIFY(heard.isEmpty());  // reachable as it was: no change to tell

        listening.close();
        // The notifier probes every few seconds; probe at once instead of waiting for the timer.
        host->probe();
        // One change is expected, NotReachable, and the internet monitor reports the same result.
        QTRY_COMPARE(heard, QList<int>{Reachability::NotReachable});
        QCOMPARE(internet->currentReachabilityStatus(), Reachability::NotReachable);

        // Listening again on the same port lets the host monitor's fixed address answer once more.
        QVERIFY(listening.listen(QHostAddress::LocalHost, port));
        host->probe();
        QTRY_COMPARE(heard, (QList<int>{Reachability::NotReachable, Reachability::ReachableViaWiFi}));
        QCOMPARE(internet->currentReachabilityStatus(), Reachability::ReachableViaWiFi);
    }

    void forcedStatusReachesEveryMonitor()
    {
        QObject owner;
        Reachability *a = Reachability::reachabilityForInternetConnection(&owner);
        // Port 1 on localhost; the forced status applies whatever the host would answer.
        Reachability *b = Reachability::reachabilityWithHostName("127.0.0.1", 1, &owner);
        Reachability::setForcedStatus(Reachability::ReachableViaWWAN);
        QCOMPARE(a->currentReachabilityStatus(), Reachability::ReachableViaWWAN);
        QCOMPARE(b->currentReachabilityStatus(), Reachability::ReachableViaWWAN);
        // Clearing the forced status returns monitors to probed results.
        Reachability::setForcedStatus(std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestReachability)
#include "tst_reachability.moc"
