/*
 * Holds the application id and client key in two function-local statics. Both read empty until
 * setApplicationId sets them together.
 */
#include "Platform/core/CloudBackend.h"

namespace {
QString &appId() { static QString s; return s; }
QString &key() { static QString s; return s; }
} // namespace

void CloudBackend::setApplicationId(const QString &applicationId, const QString &clientKey)
{
    appId() = applicationId;
    key() = clientKey;
}

QString CloudBackend::applicationId() { return appId(); }
QString CloudBackend::clientKey() { return key(); }
