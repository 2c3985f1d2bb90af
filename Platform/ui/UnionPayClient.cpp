/*
 * Asks the service for a transaction's amount, shows a payment sheet over the given screen (or
 * takes a scripted outcome), sends the chosen outcome to the service to settle, and reports the
 * resulting code to the app by opening a "<scheme>://uppayresult" URL. handlePaymentResult later
 * parses that URL when the app passes it back. A file-level optional outcome, shared by startPay
 * and the script setters, lets the next payment skip the sheet. startPay clears it whenever a
 * payment ends before the sheet or uses the scripted outcome in its place.
 */
#include "Platform/ui/UnionPayClient.h"

#include "Platform/core/Logging.h"
#include "Platform/ui/AlertView.h"
#include "Platform/core/HostApplication.h"
#include "Platform/ui/StandInTransfer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>

#include <optional>

namespace {

// A function-local static, so there is one scripted outcome for the whole process, created on
// first use; empty means the user chooses on the sheet.
std::optional<UnionPayClient::Outcome> &script()
{
    static std::optional<UnionPayClient::Outcome> next;
    return next;
}

// Fail, and any value outside the three named outcomes, falls through to "fail".
QString codeOf(UnionPayClient::Outcome outcome)
{
    switch (outcome) {
    case UnionPayClient::Outcome::Success:
        return QStringLiteral("success");
    case UnionPayClient::Outcome::Cancel:
        return QStringLiteral("cancel");
    case UnionPayClient::Outcome::Fail:
        break;
    }
    return QStringLiteral("fail");
}

void returnToApp(const QString &scheme, const QString &code, const QString &tn)
{
    if (scheme.isEmpty()) {
        qCDebug(lcPlatform) << "UnionPayClient: no scheme to return to";
        return;
    }
    QUrl url;
    url.setScheme(scheme);
    url.setHost(QStringLiteral("uppayresult"));
    url.setQuery(QStringLiteral("code=%1&tn=%2").arg(code, QString::fromLatin1(QUrl::toPercentEncoding(tn))),
                 QUrl::StrictMode);
    HostApplication::openURL(url, QStringLiteral("com.unionpay.uppay"));
}

// Hands the user's choice to the service, which settles the number with the merchant.
void settle(const QString &tn, const QString &scheme, UnionPayClient::Outcome outcome)
{
    const QString chosen = codeOf(outcome);
    StandInTransfer::postForm(StandInTransfer::serviceUrl(QStringLiteral("unionpay/pay")),
                              {{QStringLiteral("tn"), tn}, {QStringLiteral("choice"), chosen}},
                              [=](const StandInTransfer::Answer &answer) {
                                  // An empty or non-JSON body gives an empty object, so its code
                                  // reads as empty.
                                  const QJsonObject told = QJsonDocument::fromJson(answer.body).object();
                                  // Only a 200 answer's "code" is taken; an unanswered or refused
                                  // request leaves it empty.
                                  QString code = answer.answered && answer.status == 200
                                                     ? told.value(QStringLiteral("code")).toString()
                                                     : QString();
                                  // Any answer other than "success" or "cancel" falls back: a
                                  // Success choice becomes "fail", because the payment was not
                                  // confirmed, and Fail or Cancel keep the user's choice. For
                                  // example, paying with a 500 answer returns "fail".
                                  if (code != QLatin1String("success") && code != QLatin1String("cancel"))
                                      code = outcome == UnionPayClient::Outcome::Success ? QStringLiteral("fail") : chosen;
                                  if (code != chosen)
                                      qCDebug(lcPlatform).noquote() << "UnionPayClient: not settled:" << QString::fromUtf8(answer.body);
                                  returnToApp(scheme, code, tn);
                              });
}

} // namespace

UnionPayClient &UnionPayClient::shared()
{
    static UnionPayClient client;
    return client;
}

void UnionPayClient::scriptNextOutcome(Outcome outcome)
{
    script() = outcome;
}

void UnionPayClient::clearScript()
{
    script().reset();
}

bool UnionPayClient::startPay(const QString &tn, const QString &scheme, const QString &, QWidget *screen, std::function<void()> shown)
{
    if (tn.isEmpty()) {
        script().reset();
        // Deferred to the event loop so the fail URL arrives after startPay has returned false;
        // its tn is empty.
        QTimer::singleShot(0, QCoreApplication::instance(), [scheme] { returnToApp(scheme, QStringLiteral("fail"), {}); });
        return false;
    }
    QUrl trade = StandInTransfer::serviceUrl(QStringLiteral("unionpay/trade"));
    trade.setQuery(QUrlQuery{{QStringLiteral("tn"), tn}});
    // The screen is held as a QPointer, so if it is deleted before the answer the sheet gets a
    // null parent rather than a dangling one.
    StandInTransfer::get(trade, [=, screen = QPointer<QWidget>(screen)](const StandInTransfer::Answer &answer) {
        const QString amount = QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("amount")).toString();
        // No sheet comes up on this path, so shown never runs; the script is cleared so it cannot
        // carry over to the next payment.
        if (!answer.answered || answer.status != 200 || amount.isEmpty()) {
            qCDebug(lcPlatform) << "UnionPayClient: the service does not know the transaction number";
            script().reset();
            returnToApp(scheme, QStringLiteral("fail"), tn);
            return;
        }
        if (shown)
            shown();
        // A scripted outcome is used once and then cleared, after shown has run as if the sheet
        // had come up.
        if (script()) {
            const Outcome outcome = *script();
            script().reset();
            settle(tn, scheme, outcome);
            return;
        }
        auto *sheet = new AlertView(QStringLiteral("银联在线支付"),
                                    QStringLiteral("交易流水号：%1\n金额：¥%2").arg(tn, amount), QStringLiteral("取消"),
                                    {QStringLiteral("确认支付"), QStringLiteral("支付失败")}, screen.data());
        sheet->setObjectName(QStringLiteral("UnionPayPaymentSheet"));
        sheet->setAtFoot(true);   // away from the middle, as the Alipay sheet
        sheet->setClickHandler([=](AlertView *, int index) {
            // Index 1 pays, 2 fails, and anything else, including button 0, cancels.
            settle(tn, scheme, index == 1 ? Outcome::Success : index == 2 ? Outcome::Fail : Outcome::Cancel);
        });
        sheet->show();
    });
    return true;
}

// Only the host is checked, not the scheme. The URL is claimed even when completion is empty.
// Every decoded query item except code goes into data, so a duplicated key keeps its last value.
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
