/*
 * Finds the socket of an HTTP connection from its server port and client port alone and shuts it.
 * shutConnection shuts the requested direction at once. endAfterAnswer half-closes, reads and
 * drops what the client still sends within a byte and time bound, then closes both sides. The
 * search lists /proc/self/fd when it can be opened and otherwise probes descriptors 0 to 4095.
 */
#include "Connections.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

// What a refused client may still send after its answer: more than the largest body it may
// announce (4 MiB) several times over, and a few seconds at most.
constexpr size_t kDrainBytes = 32 * 1024 * 1024;
constexpr std::chrono::milliseconds kDrainTime{2000};

// Port in host byte order for IPv4 and IPv6; -1 for any other address family.
int portOf(const sockaddr_storage &a)
{
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(a).sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(a).sin6_port);
    return -1;
}

// The socket of the connection between the two ports, or -1.
int connectionSocket(int serverPort, int clientPort)
{
    // Both names must be readable, so a listening socket or a descriptor that is not a socket
    // fails here and is skipped. Only ports are compared, not addresses, and the first match wins.
    auto matches = [&](int fd) {
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        return getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLen) == 0
               && getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLen) == 0 && portOf(local) == serverPort
               && portOf(peer) == clientPort;
    };
    if (DIR *dir = opendir("/proc/self/fd")) {
        // Numbers are gathered before probing; the directory's own descriptor is among them but is
        // closed by then.
        std::vector<int> fds;
        while (dirent *e = readdir(dir)) {
            char *end = nullptr;
            const long fd = std::strtol(e->d_name, &end, 10);
            // Only names made wholly of digits count; "." and ".." stop at their first character
            // and are skipped.
            if (end != e->d_name && *end == '\0')
                fds.push_back(int(fd));
        }
        closedir(dir);
        for (int fd : fds)
            if (matches(fd))
                return fd;
        return -1;
    }
    // Used only when /proc cannot be opened; F_GETFD tells whether the number is an open
    // descriptor.
    for (int fd = 0; fd < 4096; ++fd)
        if (fcntl(fd, F_GETFD) != -1 && matches(fd))
            return fd;
    return -1;
}

} // namespace

void shutConnection(int serverPort, int clientPort, int how)
{
    const int fd = connectionSocket(serverPort, clientPort);
    if (fd >= 0)
        ::shutdown(fd, how);
}

void endAfterAnswer(int serverPort, int clientPort)
{
    const int fd = connectionSocket(serverPort, clientPort);
    if (fd < 0)
        return;
    ::shutdown(fd, SHUT_WR);
    // One deadline for the whole loop, so the drain lasts at most kDrainTime in total, however
    // often data arrives.
    const auto deadline = std::chrono::steady_clock::now() + kDrainTime;
    char dropped[64 * 1024];
    for (size_t drained = 0; drained < kDrainBytes;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waiting{fd, POLLIN, 0};
        // A timeout, a poll error or no time left ends the drain.
        if (left.count() <= 0 || ::poll(&waiting, 1, int(left.count())) <= 0)
            break;
        // MSG_DONTWAIT keeps a readiness report with nothing to read from blocking the thread.
        const ssize_t n = ::recv(fd, dropped, sizeof dropped, MSG_DONTWAIT);
        // EAGAIN, EWOULDBLOCK and EINTR only mean "try again", so the loop goes on.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            break; // the client is done (or gone)
        drained += n > 0 ? size_t(n) : 0;
    }
    ::shutdown(fd, SHUT_RDWR);
}
