#pragma once
#include <QNetworkAccessManager>

// The one shared request queue. Every sender is handed it; requests are started directly on the
// shared network access manager, so the limit of three is a setting nothing enforces.
class NetworkQueueShared
{
public:
    static NetworkQueueShared *shared();
    static void releaseMem();

    int maxConcurrentOperationCount() const { return 3; }
    bool showAccurateProgress() const { return true; }
    bool shouldCancelAllRequestsOnFailure() const { return false; }

    // The HTTP client all transfers of the app go through (main thread).
    static QNetworkAccessManager *accessManager();

private:
    NetworkQueueShared() = default;
};
