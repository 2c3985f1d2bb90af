#include "service/NetworkQueueShared.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>

static QMutex queueLock;
static NetworkQueueShared *sharedQueue = nullptr;

NetworkQueueShared *NetworkQueueShared::shared()
{
    QMutexLocker locker(&queueLock);
    if (!sharedQueue)
        sharedQueue = new NetworkQueueShared;
    return sharedQueue;
}

void NetworkQueueShared::releaseMem()
{
    QMutexLocker locker(&queueLock);
    delete sharedQueue;
    sharedQueue = nullptr;
}

QNetworkAccessManager *NetworkQueueShared::accessManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Each request is its own connection, as the service expects.
        manager->setAutoDeleteReplies(false);
    }
    return manager;
}
