/*
 * Turns a returning URL whose host is "uppayresult" into a result: its "code" query item as the
 * code, and every other item, fully decoded, in the data map. Any other URL returns false without
 * calling the completion.
 */
#include "platform/UnionPayClient.h"

#include <QUrlQuery>

UnionPayClient &UnionPayClient::shared()
{
    static UnionPayClient client;
    return client;
}

bool UnionPayClient::handlePaymentResult(const QUrl &url, const ResultBlock &completion)
{
    if (url.host() != QLatin1String("uppayresult"))
        return false;
    const QUrlQuery query(url);
    const QString code = query.queryItemValue(QStringLiteral("code"));
    QVariantMap data;
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key != QLatin1String("code"))
            data.insert(key, value);
    }
    if (completion)
        completion(code, data);
    return true;
}
