#pragma once
// Stand-in of the cloud backend library: it is only given its application id and client key.
#include <QString>

class CloudBackend
{
public:
    static void setApplicationId(const QString &applicationId, const QString &clientKey);
    static QString applicationId();
    static QString clientKey();
};
