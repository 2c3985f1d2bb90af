/*
 * Pulls the Alipay trade parameters out of a code-112 answer. fromAnswer parses the JSON text
 * under "key", stops on a non-zero errCode and passes the object to getRealForAlipayFromResult,
 * which reads the XML content and splits it into a map. checkAlipayDict then looks only at which
 * keys are present.
 */
#include "core/payment/AlipayTrade.h"

#include "core/base/Logging.h"
#include "core/base/Values.h"
#include "core/payment/XMLReader.h"

#include <QDebug>

std::optional<QVariantMap> AlipayTrade::fromAnswer(const QVariant &answer)
{
    const QVariant object = Values::fromJson(Values::value(answer, QStringLiteral("key")).toString().toUtf8());
    if (Values::intValue(Values::value(object, QStringLiteral("errCode"))) != 0) {
        qCDebug(lcPayment) << "fail";
        return std::nullopt;
    }
    return getRealForAlipayFromResult(object);
}

std::optional<QVariantMap> AlipayTrade::getRealForAlipayFromResult(const QVariant &result)
{
    const QVariant xml = Values::value(result, QStringLiteral("result"));
    // A result that is not text, such as null or a number, gives no parameters.
    if (xml.typeId() != QMetaType::QString)
        return std::nullopt;
    const std::optional<QVariantMap> document = XMLReader::dictionaryForXMLString(xml.toString());
    if (!document)
        return std::nullopt;
    const QVariant contentValue = Values::value(document->value(QStringLiteral("result")), QStringLiteral("content"));
    if (contentValue.typeId() != QMetaType::QString)
        return std::nullopt;

    QString content = contentValue.toString();
    // Only these three escapes are undone; any other %XX stays in the values as it came.
    content.replace(QLatin1String("%3D"), QLatin1String("="));
    content.replace(QLatin1String("%22"), QLatin1String("\""));
    content.replace(QLatin1String("%26"), QLatin1String("&"));

    QVariantMap params;
    // The notification address may hold "=" and "&" itself: it is taken out whole before the split.
    const QLatin1String notifyKey("notify_url=\"");
    const qsizetype start = content.indexOf(notifyKey);
    if (start >= 0) {
        const qsizetype from = start + notifyKey.size();
        const qsizetype close = content.indexOf(u'"', from);
        // Without a closing quote the pair stays in the text and goes through the general split
        // below.
        if (close >= 0) {
            QString address = content.mid(from, close - from);
            address.replace(QLatin1String("="), QLatin1String("%3D"));
            address.replace(QLatin1String("&"), QLatin1String("%26"));
            params.insert(QStringLiteral("notify_url"), address);
            content.remove(start, close + 1 - start);
        }
    }

    content.remove(u'"');
    for (const QString &piece : content.split(u'&')) {
        const QStringList parts = piece.split(u'=');
        // A value holding "=" gives three or more parts, so the whole pair is dropped rather than
        // cut short.
        if (parts.size() == 2)
            params.insert(parts[0], parts[1]);
    }
    return params;
}

bool AlipayTrade::checkAlipayDict(const std::optional<QVariantMap> &ailpayInfo)
{
    if (!ailpayInfo)
        return false;
    for (const char *key : {"partner", "seller", "out_trade_no", "subject", "body", "total_fee", "notify_url"}) {
        if (!ailpayInfo->contains(QLatin1String(key)))
            return false;
    }
    return true;
}
