#pragma once
// Stand-in of the UnionPay client library. Its result comes back as a URL of the app's own
// scheme: "<scheme>://uppayresult?code=success|fail|cancel[&data=...]".
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class UnionPayClient
{
public:
    static UnionPayClient &shared();

    using ResultBlock = std::function<void(const QString &code, const QVariantMap &data)>;
    // Offered every returning URL; reports the result when the URL is one of its own.
    bool handlePaymentResult(const QUrl &url, const ResultBlock &completion);
};
