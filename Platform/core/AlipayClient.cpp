/*
 * Turns a returning payment URL's query into a map and hands it to the completion callback.
 */
#include "platform/AlipayClient.h"

#include <QUrlQuery>

AlipayClient &AlipayClient::shared()
{
    static AlipayClient client;
    return client;
}

void AlipayClient::processOrderWithPaymentResult(const QUrl &url, const ResultBlock &completion)
{
    lastResultURL = url;
    QVariantMap result;
    // A key given twice keeps its last value.
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        result.insert(key, value);
    if (completion)
        completion(result);
}
