/*
 * Keeps one lazily created queue object for the process, plus the network access manager that
 * every transfer uses.
 */
#include "service/NetworkQueueShared.h"

#include "Platform/core/ApplicationOwned.h"

#include <memory>

namespace {
std::unique_ptr<NetworkQueueShared> &queue()
{
    static std::unique_ptr<NetworkQueueShared> shared;
    return shared;
}
} // namespace

NetworkQueueShared *NetworkQueueShared::shared()
{
    // Created on first use. After releaseMem, the next call makes a fresh one.
    if (!queue())
        queue().reset(new NetworkQueueShared);
    return queue().get();
}

void NetworkQueueShared::releaseMem()
{
    // Destroys the queue. Pointers from earlier shared() calls dangle after this.
    queue().reset();
}

QNetworkAccessManager *NetworkQueueShared::accessManager()
{
    return &applicationOwned<QNetworkAccessManager>([] {
        auto *manager = new QNetworkAccessManager;
        // Replies are not deleted when they finish, so whoever handles a reply must delete it.
        manager->setAutoDeleteReplies(false);
        return manager;
    });
}
