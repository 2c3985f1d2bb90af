#pragma once
// Network reachability of a host: none, mobile data or Wi-Fi. Uses the system's network
// information where a backend loads, otherwise probes the host with a TCP connection.
// A started notifier posts kReachabilityChangedNotification (object: the monitor) on a change.
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QTcpSocket;
class QTimer;

class Reachability : public QObject
{
    Q_OBJECT
public:
    enum NetworkStatus { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

    static inline const QString kReachabilityChangedNotification = QStringLiteral("kNetworkReachabilityChangedNotification");

    static Reachability *reachabilityWithHostName(const QString &host, quint16 port = 80, QObject *parent = nullptr);
    static Reachability *reachabilityForInternetConnection(QObject *parent = nullptr);

    bool startNotifier();
    void stopNotifier();
    NetworkStatus currentReachabilityStatus() const;

    // Tests set the status of every monitor at once; std::nullopt goes back to measuring.
    static void setForcedStatus(std::optional<NetworkStatus> status);
    // Tests of the probe turn the system's network information off.
    static void setSystemInformationEnabled(bool enabled);

    static constexpr int probeIntervalMs = 15000;

    // Probes the host now; the notifier does so on its timer.
    void probe();

private:
    Reachability(const QString &host, quint16 port, QObject *parent);
    void update(NetworkStatus status);
    static NetworkStatus systemStatus(bool *known);

    QString m_host;
    quint16 m_port;
    NetworkStatus m_status = ReachableViaWiFi;  // until a probe says otherwise
    bool m_notifying = false;
    QTimer *m_timer = nullptr;
    QPointer<QTcpSocket> m_socket;
};
