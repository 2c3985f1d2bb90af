#include "Platform/ui/AlipayClient.h"

#include "Platform/ui/AlertView.h"
#include "Platform/core/HostApplication.h"
#include "Platform/ui/StandInTransfer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <optional>

namespace {

std::optional<AlipayClient::Outcome> &script()
{
    static std::optional<AlipayClient::Outcome> next;
    return next;
}

// A key file named by a setting, read whole into memory (a PEM file is a few kilobytes).
QByteArray readKey(const QString &setting)
{
    QFile file(HostApplication::setting(setting));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

bool verifySha1(const QByteArray &publicPem, const QByteArray &data, const QByteArray &signature)
{
    BIO *bio = BIO_new_mem_buf(publicPem.constData(), int(publicPem.size()));
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1
                    && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
                                        size_t(signature.size()),
                                        reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
                           == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

QByteArray signSha1(QByteArray privatePem, const QByteArray &data)
{
    BIO *bio = BIO_new_mem_buf(privatePem.constData(), int(privatePem.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    OPENSSL_cleanse(privatePem.data(), size_t(privatePem.size()));
    if (!key)
        return {};
    QByteArray signature;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t length = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    if (ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1
        && EVP_DigestSign(ctx, nullptr, &length, bytes, size_t(data.size())) == 1) {
        signature.resize(qsizetype(length));
        if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length, bytes,
                           size_t(data.size()))
            == 1)
            signature.resize(qsizetype(length));
        else
            signature.clear();
    }
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return signature;
}

// An order as the service reads it: the signed text, its pairs, the signature.
struct Order
{
    QString signedText;
    QMap<QString, QString> pairs;
    QByteArray signature;
    QString signType;
    qint64 cents = 0;
};

std::optional<Order> readOrder(const QString &text)
{
    static const QRegularExpression tail(QStringLiteral("&sign=\"([^\"]*)\"&sign_type=\"([^\"]*)\"$"));
    const QRegularExpressionMatch end = tail.match(text);
    if (!end.hasMatch())
        return std::nullopt;
    Order order;
    order.signedText = text.left(end.capturedStart());
    order.signType = end.captured(2);
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(end.captured(1).toLatin1()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    order.signature = *decoded;

    // key="value" pairs; a value may hold "&" and quotes, so it runs to the next key's start.
    static const QRegularExpression keyStart(QStringLiteral("(?:^|&)([A-Za-z_]+)=\""));
    QList<QRegularExpressionMatch> keys;
    for (auto it = keyStart.globalMatch(order.signedText); it.hasNext();)
        keys.append(it.next());
    if (keys.isEmpty() || keys.first().capturedStart() != 0)
        return std::nullopt;
    for (int i = 0; i < keys.size(); ++i) {
        const qsizetype from = keys[i].capturedEnd();
        const qsizetype to = i + 1 < keys.size() ? keys[i + 1].capturedStart() : order.signedText.size();
        const QString quoted = order.signedText.mid(from, to - from);
        if (!quoted.endsWith(u'"'))
            return std::nullopt;
        order.pairs.insert(keys[i].captured(1), quoted.chopped(1));
    }

    static const QRegularExpression amount(QStringLiteral("^(\\d{1,9})(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch fee = amount.match(order.pairs.value(QStringLiteral("total_fee")));
    if (!fee.hasMatch())
        return std::nullopt;
    order.cents = fee.captured(1).toLongLong() * 100 + fee.captured(2).leftJustified(2, u'0').toLongLong();
    const QUrl notify(order.pairs.value(QStringLiteral("notify_url")));
    if (order.cents <= 0 || order.pairs.value(QStringLiteral("partner")).isEmpty()
        || order.pairs.value(QStringLiteral("out_trade_no")).isEmpty() || !notify.isValid()
        || !notify.scheme().startsWith(QLatin1String("http")))
        return std::nullopt;
    return order;
}

QString money(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString randomDigits(int count)
{
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return digits;
}

// The trade notification, signed as the service signs it: every other non-empty parameter,
// sorted by name, "k=v" joined by "&".
StandInTransfer::Fields notification(const Order &order)
{
    const QDateTime now = QDateTime::currentDateTime();
    QMap<QString, QString> params{
        {QStringLiteral("notify_time"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {QStringLiteral("notify_type"), QStringLiteral("trade_status_sync")},
        {QStringLiteral("notify_id"), randomDigits(24)},
        {QStringLiteral("out_trade_no"), order.pairs.value(QStringLiteral("out_trade_no"))},
        {QStringLiteral("trade_no"), now.toString(QStringLiteral("yyyyMMdd")) + randomDigits(16)},
        {QStringLiteral("trade_status"), QStringLiteral("TRADE_SUCCESS")},
        {QStringLiteral("total_fee"), order.pairs.value(QStringLiteral("total_fee"))},
        {QStringLiteral("subject"), order.pairs.value(QStringLiteral("subject"))},
        {QStringLiteral("body"), order.pairs.value(QStringLiteral("body"))},
        {QStringLiteral("seller_id"), order.pairs.value(QStringLiteral("seller_id"))},
        {QStringLiteral("payment_type"), order.pairs.value(QStringLiteral("payment_type"))},
    };
    QByteArray signedText;
    StandInTransfer::Fields fields;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        if (!signedText.isEmpty())
            signedText += '&';
        signedText += it.key().toUtf8() + '=' + it.value().toUtf8();
        fields.append({it.key(), it.value()});
    }
    const QByteArray signature = signSha1(readKey(QStringLiteral("alipay_service_key_file")), signedText);
    if (signature.isEmpty())
        qDebug() << "AlipayClient: no usable service key; the notification goes unsigned";
    else
        fields.append({QStringLiteral("sign"), QString::fromLatin1(signature.toBase64())});
    fields.append({QStringLiteral("sign_type"), QStringLiteral("RSA")});
    return fields;
}

void finish(const QString &scheme, const AlipayClient::ResultBlock &resultBlock, int status, const QString &memo,
            const QString &result = {})
{
    QTimer::singleShot(0, QCoreApplication::instance(), [=] {
        if (!scheme.isEmpty()) {
            QUrl url;
            url.setScheme(scheme);
            url.setHost(QStringLiteral("safepay"));
            url.setPath(QStringLiteral("/"));
            url.setQuery(QStringLiteral("resultStatus=%1&memo=%2&result=%3")
                             .arg(status)
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(memo)),
                                  QString::fromLatin1(QUrl::toPercentEncoding(result))),
                         QUrl::StrictMode);
            HostApplication::openURL(url, QStringLiteral("com.alipay.iphoneclient"));
        }
        if (resultBlock)
            resultBlock(QVariantMap{{QStringLiteral("resultStatus"), QString::number(status)},
                                    {QStringLiteral("memo"), memo},
                                    {QStringLiteral("result"), result}});
    });
}

void settle(const Order &order, const QString &orderString, const QString &scheme,
            const AlipayClient::ResultBlock &resultBlock, AlipayClient::Outcome outcome)
{
    switch (outcome) {
    case AlipayClient::Outcome::Cancel:
        finish(scheme, resultBlock, 6001, QStringLiteral("用户中途取消"));
        return;
    case AlipayClient::Outcome::Fail:
        finish(scheme, resultBlock, 4000, QStringLiteral("订单支付失败"));
        return;
    case AlipayClient::Outcome::Pay:
        break;
    }
    StandInTransfer::postForm(QUrl(order.pairs.value(QStringLiteral("notify_url"))), notification(order),
                              [=](const StandInTransfer::Answer &answer) {
                                  if (answer.answered && answer.status == 200 && answer.body.trimmed() == "success") {
                                      finish(scheme, resultBlock, 9000, QString(),
                                             orderString + QStringLiteral("&success=\"true\""));
                                  } else {
                                      qDebug() << "AlipayClient: the merchant did not take the trade notification";
                                      finish(scheme, resultBlock, 4000, QStringLiteral("订单支付失败"));
                                  }
                              });
}

} // namespace

AlipayClient &AlipayClient::shared()
{
    static AlipayClient client;
    return client;
}

void AlipayClient::scriptNextOutcome(Outcome outcome)
{
    script() = outcome;
}

void AlipayClient::clearScript()
{
    script().reset();
}

void AlipayClient::pay(const QString &orderString, const QString &scheme, ResultBlock resultBlock)
{
    const std::optional<Order> order = readOrder(orderString);
    const QByteArray merchantKey = readKey(QStringLiteral("alipay_merchant_public_key_file"));
    if (merchantKey.isEmpty())
        qDebug() << "AlipayClient: no merchant public key to check orders with (alipay_merchant_public_key_file)";
    if (!order || order->signType != QLatin1String("RSA")
        || !verifySha1(merchantKey, order->signedText.toUtf8(), order->signature)) {
        qDebug() << "AlipayClient: order refused (not a signed trade of this merchant)";
        script().reset();
        finish(scheme, resultBlock, 4000, QStringLiteral("订单信息有误"));
        return;
    }
    if (script()) {
        const Outcome outcome = *script();
        script().reset();
        settle(*order, orderString, scheme, resultBlock, outcome);
        return;
    }
    auto *sheet = new AlertView(QStringLiteral("支付宝"),
                                QStringLiteral("%1\n金额：¥%2").arg(order->pairs.value(QStringLiteral("subject")), money(order->cents)),
                                QStringLiteral("取消"), {QStringLiteral("确认支付"), QStringLiteral("支付失败")});
    sheet->setObjectName(QStringLiteral("AlipayPaymentSheet"));
    sheet->setClickHandler([=, order = *order](AlertView *, int index) {
        settle(order, orderString, scheme, resultBlock,
               index == 1 ? Outcome::Pay : index == 2 ? Outcome::Fail : Outcome::Cancel);
    });
    sheet->show();
}

void AlipayClient::processOrderWithPaymentResult(const QUrl &url, const ResultBlock &completion)
{
    lastResultURL = url;
    QVariantMap result;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        result.insert(key, value);
    if (completion)
        completion(result);
}
