#pragma once
// Stand-in of the Alipay client library. A returning URL whose host is "safepay" carries the
// result in its query ("resultStatus", "memo", "result").
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class AlipayClient
{
public:
    static AlipayClient &shared();

    using ResultBlock = std::function<void(const QVariantMap &resultDic)>;
    void processOrderWithPaymentResult(const QUrl &url, const ResultBlock &completion);

    QUrl lastResultURL;  // what it was last handed, for tests
};
