/*
 * Builds the fixed auth pairs sent with each request and flattens an envelope into a variant map.
 */
#include "service/RequestEnvelope.h"

#include "core/base/AppConfig.h"

#include <QSysInfo>

StringPairs RequestAuthBlock::make()
{
    // QSysInfo reads the system's release file at each call; the version cannot change while the app runs.
    static const QString osVersion = QSysInfo::productVersion();
    return {
        {QStringLiteral("app_key"), QStringLiteral("iOS")},
        {QStringLiteral("imei"), QStringLiteral("123456")},
        {QStringLiteral("os"), QStringLiteral("iphone")},
        {QStringLiteral("os_version"), osVersion},
        {QStringLiteral("app_version"), QStringLiteral(CORVINA_VERSION)},
        {QStringLiteral("source_id"), QStringLiteral("Ffg_przm")},
        {QStringLiteral("ver"), QStringLiteral("0.9")},
        {QStringLiteral("uid"), QStringLiteral("-1")},
        {QStringLiteral("crc"), AppConfig::instance().value(QStringLiteral("auth_crc"))},
        {QStringLiteral("time_stamp"), QStringLiteral("16835226066731")},
    };
}

static QVariantMap toMap(const StringPairs &pairs)
{
    // A repeated key keeps its last value, since insert replaces.
    QVariantMap map;
    for (const auto &[key, value] : pairs)
        map.insert(key, value);
    return map;
}

QVariantMap RequestEnvelope::toVariantMap() const
{
    // The bare pairs sit at the top level. The auth map is added only when non-empty and info only
    // when present. Either one replaces a bare pair of the same name.
    QVariantMap map = toMap(bare);
    if (!auth.isEmpty())
        map.insert(QStringLiteral("auth"), toMap(auth));
    if (info)
        map.insert(QStringLiteral("info"), toMap(*info));
    return map;
}
