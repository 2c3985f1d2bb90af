#include "Connections.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

int portOf(const sockaddr_storage &a)
{
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(a).sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(a).sin6_port);
    return -1;
}

} // namespace

void shutConnection(int serverPort, int clientPort, int how)
{
    auto tryFd = [&](int fd) {
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLen) != 0)
            return;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLen) != 0)
            return;
        if (portOf(local) == serverPort && portOf(peer) == clientPort)
            ::shutdown(fd, how);
    };
    if (DIR *dir = opendir("/proc/self/fd")) {
        std::vector<int> fds;
        while (dirent *e = readdir(dir)) {
            char *end = nullptr;
            const long fd = std::strtol(e->d_name, &end, 10);
            if (end != e->d_name && *end == '\0')
                fds.push_back(int(fd));
        }
        closedir(dir);
        for (int fd : fds)
            tryFd(fd);
        return;
    }
    for (int fd = 0; fd < 4096; ++fd)
        if (fcntl(fd, F_GETFD) != -1)
            tryFd(fd);
}
