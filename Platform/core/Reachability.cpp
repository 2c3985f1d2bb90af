/*
 * Each monitor keeps a last-known status and posts a change notification only while its notifier
 * runs. A test's forced value comes first, then the system's network information when a backend
 * knows the state, else a timed TCP connect to the host. A monitor without a host reuses the last
 * probe result of any monitor. Monitors register in a file-wide list of weak pointers, so a forced
 * status reaches all of them.
 */
#include "Platform/core/Reachability.h"

#include "Platform/core/NotificationCenter.h"

#include <QNetworkInformation>
#include <QTcpSocket>
#include <QTimer>
#include <vector>

namespace {
// Set by setForcedStatus; while it is set, it wins over every measurement and probes do nothing.
std::optional<Reachability::NetworkStatus> forced;
// What the last probe of a host found: a monitor of the internet connection without a system
// backend has no measurement of its own and reports this.
std::optional<Reachability::NetworkStatus> lastProbed;
bool systemInformationEnabled = true;
std::vector<QPointer<Reachability>> &monitors()
{
    // Weak pointers, so a destroyed monitor leaves a null slot rather than a dangling one.
    static std::vector<QPointer<Reachability>> list;
    return list;
}
} // namespace

Reachability::Reachability(const QString &host, quint16 port, QObject *parent)
    : QObject(parent), m_host(host), m_port(port)
{
    // Null slots are swept on each construction, which keeps the list from growing with dead
    // monitors.
    std::erase_if(monitors(), [](const QPointer<Reachability> &p) { return p.isNull(); });
    monitors().push_back(this);
    bool known = false;
    const NetworkStatus system = systemStatus(&known);
    // Without a forced status or a known system status, the default ReachableViaWiFi stays until a
    // probe says otherwise.
    if (forced)
        m_status = *forced;
    else if (known)
        m_status = system;
}

Reachability *Reachability::reachabilityWithHostName(const QString &host, quint16 port, QObject *parent)
{
    return new Reachability(host, port, parent);
}

Reachability *Reachability::reachabilityForInternetConnection(QObject *parent)
{
    return new Reachability(QString(), 0, parent);
}

Reachability::NetworkStatus Reachability::systemStatus(bool *known)
{
    *known = false;
    // When the state is unknown the answer is ReachableViaWiFi; a monitor without a host or port
    // takes it as is.
    if (!systemInformationEnabled)
        return ReachableViaWiFi;
    // Loaded once per process; a failed load is not retried.
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info || info->reachability() == QNetworkInformation::Reachability::Unknown)
        return ReachableViaWiFi;
    *known = true;
    // Any known state short of Online (Disconnected, Local, Site) counts as NotReachable.
    if (info->reachability() != QNetworkInformation::Reachability::Online)
        return NotReachable;
    return info->transportMedium() == QNetworkInformation::TransportMedium::Cellular ? ReachableViaWWAN : ReachableViaWiFi;
}

bool Reachability::startNotifier()
{
    // Starting twice is harmless; the timer is created once and reused after stopNotifier.
    if (m_notifying)
        return true;
    m_notifying = true;
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(probeIntervalMs);
        connect(m_timer, &QTimer::timeout, this, &Reachability::probe);
    }
    m_timer->start();
    // Runs the first probe on the next loop turn rather than a full interval later.
    QTimer::singleShot(0, this, &Reachability::probe);
    return true;
}

void Reachability::stopNotifier()
{
    // A probe already under way may still change m_status, but it posts nothing.
    m_notifying = false;
    if (m_timer)
        m_timer->stop();
}

Reachability::NetworkStatus Reachability::currentReachabilityStatus() const
{
    if (forced)
        return *forced;
    // An internet monitor reads the system live and falls back to the last host probe of any
    // monitor. Before any probe has run, it keeps its own status.
    if (m_host.isEmpty() && lastProbed) {
        bool known = false;
        const NetworkStatus system = systemStatus(&known);
        return known ? system : *lastProbed;
    }
    return m_status;
}

void Reachability::setSystemInformationEnabled(bool enabled)
{
    systemInformationEnabled = enabled;
}

void Reachability::setForcedStatus(std::optional<NetworkStatus> status)
{
    forced = status;
    for (const auto &monitor : monitors()) {
        // Clearing the force leaves every status as it is until the next probe.
        if (monitor && status)
            monitor->update(*status);
    }
}

void Reachability::probe()
{
    if (forced)
        return;
    bool known = false;
    const NetworkStatus system = systemStatus(&known);
    // Without a host or port there is nothing to connect to, so the system's answer is taken even
    // when it is unknown.
    if (known || m_host.isEmpty() || m_port == 0) {
        update(system);
        return;
    }
    // One socket per monitor; a timer tick during a probe is skipped.
    if (m_socket)
        return;  // the previous probe is still under way
    m_socket = new QTcpSocket(this);
    QTcpSocket *socket = m_socket;
    auto *limit = new QTimer(socket);
    limit->setSingleShot(true);
    // The first of connected, error and time-out decides; the socket then goes.
    const auto decided = [this, socket](NetworkStatus status, bool abort) {
        // Cuts the socket's connections to this monitor, so an error raised by the abort below
        // cannot decide a second time.
        socket->disconnect(this);
        // Shared by all monitors, so internet monitors without a backend see the latest host
        // result.
        lastProbed = status;
        update(status);
        if (abort)
            socket->abort();
        socket->deleteLater();
    };
    // A completed connection counts as Wi-Fi, since the probe cannot tell mobile data apart.
    connect(socket, &QTcpSocket::connected, this, [decided] { decided(ReachableViaWiFi, true); });
    connect(socket, &QTcpSocket::errorOccurred, this, [decided] { decided(NotReachable, false); });
    connect(limit, &QTimer::timeout, this, [decided] { decided(NotReachable, true); });
    // A connect that hangs is decided NotReachable after 5000 ms, well inside the 15000 ms probe
    // interval.
    limit->start(5000);
    socket->connectToHost(m_host, m_port);
}

void Reachability::update(NetworkStatus status)
{
    // Equal statuses post nothing, so each notification means a change.
    if (status == m_status)
        return;
    m_status = status;
    if (m_notifying)
        NotificationCenter::defaultCenter().postNotification(kReachabilityChangedNotification, this);
}
