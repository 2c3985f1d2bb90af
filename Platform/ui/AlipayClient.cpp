/*
 * Runs a payment. pay() parses the order string and asks the service at alipay/trade to accept it.
 * It then takes an outcome set with scriptNextOutcome, or asks the user with an alert at the foot
 * of the window, and choose() posts that choice to alipay/pay. finish() reports the result a turn
 * later, both as a "safepay" URL of the given scheme and to the result block. The scripted outcome
 * serves one payment and is cleared whenever an order is rejected.
 */
#include "Platform/ui/AlipayClient.h"

#include "Platform/core/Logging.h"
#include "Platform/ui/AlertView.h"
#include "Platform/core/HostApplication.h"
#include "Platform/ui/StandInTransfer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

#include <optional>

namespace {

// One pending outcome is shared by every call; the next accepted trade takes it.
std::optional<AlipayClient::Outcome> &script()
{
    static std::optional<AlipayClient::Outcome> next;
    return next;
}

// What the dialog shows of an order string: its pairs and amount. The service checks the rest.
struct Order
{
    QMap<QString, QString> pairs;
    qint64 cents = 0;
};

std::optional<Order> readOrder(const QString &text)
{
    // key="value" pairs; a value may hold "&" and quotes, so it runs to the next key's start.
    static const QRegularExpression keyStart(QStringLiteral("(?:^|&)([A-Za-z_]+)=\""));
    QList<QRegularExpressionMatch> keys;
    for (auto it = keyStart.globalMatch(text); it.hasNext();)
        keys.append(it.next());
    // The text must begin with a key, or it is no order.
    if (keys.isEmpty() || keys.first().capturedStart() != 0)
        return std::nullopt;
    Order order;
    for (int i = 0; i < keys.size(); ++i) {
        const qsizetype from = keys[i].capturedEnd();
        const qsizetype to = i + 1 < keys.size() ? keys[i + 1].capturedStart() : text.size();
        const QString quoted = text.mid(from, to - from);
        // Each value must end in its closing quote, which is then cut off. A repeated key keeps
        // its last value.
        if (!quoted.endsWith(u'"'))
            return std::nullopt;
        order.pairs.insert(keys[i].captured(1), quoted.chopped(1));
    }
    // total_fee needs 1 to 9 whole digits and up to 2 decimals. "1.5" gives 100 + "50" = 150
    // cents, and "12" pads an empty fraction to "00" for 1200.
    static const QRegularExpression amount(QStringLiteral("^(\\d{1,9})(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch fee = amount.match(order.pairs.value(QStringLiteral("total_fee")));
    if (!fee.hasMatch())
        return std::nullopt;
    order.cents = fee.captured(1).toLongLong() * 100 + fee.captured(2).leftJustified(2, u'0').toLongLong();
    return order;
}

QString money(qint64 cents)
{
    // 150 gives "1.50" and 5 gives "0.05".
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

void finish(const QString &scheme, const AlipayClient::ResultBlock &resultBlock, int status, const QString &memo,
            const QString &result = {})
{
    // The zero-delay timer reports after the caller returns, even for an order rejected at once.
    // All values are captured by copy.
    QTimer::singleShot(0, QCoreApplication::instance(), [=] {
        // With an empty scheme only the result block hears the result.
        if (!scheme.isEmpty()) {
            QUrl url;
            url.setScheme(scheme);
            url.setHost(QStringLiteral("safepay"));
            url.setPath(QStringLiteral("/"));
            // memo and result are percent-encoded so their "&" and "=" cannot split the query.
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

// Fail, and any value outside the enum, become "fail".
QString choiceOf(AlipayClient::Outcome outcome)
{
    switch (outcome) {
    case AlipayClient::Outcome::Pay:
        return QStringLiteral("pay");
    case AlipayClient::Outcome::Cancel:
        return QStringLiteral("cancel");
    case AlipayClient::Outcome::Fail:
        break;
    }
    return QStringLiteral("fail");
}

// Hands the user's choice to the service, which settles the trade and tells the result.
void choose(const QString &trade, const QString &scheme, const AlipayClient::ResultBlock &resultBlock,
            AlipayClient::Outcome outcome)
{
    StandInTransfer::postForm(StandInTransfer::serviceUrl(QStringLiteral("alipay/pay")),
                              {{QStringLiteral("trade"), trade}, {QStringLiteral("choice"), choiceOf(outcome)}},
                              [=](const StandInTransfer::Answer &answer) {
                                  const QJsonObject told = QJsonDocument::fromJson(answer.body).object();
                                  // resultStatus is read as text; a JSON number gives an empty
                                  // text and so 0, which counts as no answer.
                                  const int status = told.value(QStringLiteral("resultStatus")).toString().toInt();
                                  // Only a 200 answer with a positive status is passed on.
                                  // Otherwise a Cancel choice still reports 6001, and any other
                                  // choice 4000.
                                  if (answer.answered && answer.status == 200 && status > 0) {
                                      finish(scheme, resultBlock, status, told.value(QStringLiteral("memo")).toString(),
                                             told.value(QStringLiteral("result")).toString());
                                  } else if (outcome == AlipayClient::Outcome::Cancel) {
                                      finish(scheme, resultBlock, 6001, QStringLiteral("用户中途取消"));
                                  } else {
                                      qCDebug(lcPlatform) << "AlipayClient: the service did not answer";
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

void AlipayClient::pay(const QString &orderString, const QString &scheme, ResultBlock resultBlock, std::function<void()> shown)
{
    const std::optional<Order> order = readOrder(orderString);
    if (!order) {
        script().reset();
        finish(scheme, resultBlock, 4000, QStringLiteral("订单信息有误"));
        return;
    }
    // The service takes only an order the merchant signed; a refused one ends without a dialog.
    StandInTransfer::postForm(
        StandInTransfer::serviceUrl(QStringLiteral("alipay/trade")), {{QStringLiteral("order"), orderString}},
        [=, order = *order](const StandInTransfer::Answer &answer) {
            const QJsonObject told = QJsonDocument::fromJson(answer.body).object();
            const QString trade = told.value(QStringLiteral("trade")).toString();
            // No answer, a status other than 200, or an empty trade id all reject the order.
            if (!answer.answered || answer.status != 200 || trade.isEmpty()) {
                qCDebug(lcPlatform) << "AlipayClient: order refused (not a signed trade of this merchant)";
                script().reset();
                finish(scheme, resultBlock, 4000, QStringLiteral("订单信息有误"));
                return;
            }
            // shown runs once the trade is accepted, before either the scripted or the user's
            // choice.
            if (shown)
                shown();
            // The scripted outcome is reset before use, so it applies to this payment only.
            if (script()) {
                const Outcome outcome = *script();
                script().reset();
                choose(trade, scheme, resultBlock, outcome);
                return;
            }
            auto *sheet = new AlertView(QStringLiteral("支付宝"),
                                        QStringLiteral("%1\n金额：¥%2")
                                            .arg(order.pairs.value(QStringLiteral("subject")), money(order.cents)),
                                        QStringLiteral("取消"), {QStringLiteral("确认支付"), QStringLiteral("支付失败")});
            sheet->setObjectName(QStringLiteral("AlipayPaymentSheet"));
            // Away from the middle, where the app's last question had its buttons: a quick second
            // tap on that question lands on no choice of the sheet.
            sheet->setAtFoot(true);
            sheet->setClickHandler([=](AlertView *, int index) {
                // Index 0 is the cancel title, 1 and 2 the others in their order. 1 maps to Pay, 2
                // to Fail and anything else to Cancel.
                choose(trade, scheme, resultBlock, index == 1 ? Outcome::Pay : index == 2 ? Outcome::Fail : Outcome::Cancel);
            });
            sheet->show();
        });
}

void AlipayClient::processOrderWithPaymentResult(const QUrl &url, const ResultBlock &completion)
{
    lastResultURL = url;
    QVariantMap result;
    // Each query item, fully decoded, goes into the result; a repeated key keeps its last value.
    // The host is not checked.
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        result.insert(key, value);
    if (completion)
        completion(result);
}
