#pragma once
// The Alipay order text. AlipayOrderSpec is the unsigned text: key="value" pairs (values as they
// are, between double quotes) joined by "&", in a fixed order, a pair without a value left out.
// AlipayOrderString is the signed text handed to the Alipay library:
//   <spec>&sign="<signature, Base64 then percent-escaped>"&sign_type="RSA"
#include <QString>
#include <QVariantMap>
#include <optional>

class AlipayOrderSpec
{
public:
    // From the trade parameters (AlipayTrade): subject, body and notify_url percent-unescaped as
    // UTF-8 (an invalid escape leaves the value unset); total_fee as the server gave it.
    static AlipayOrderSpec build(const QVariantMap &ailpayInfo);

    // The order text.
    QString description() const;

    std::optional<QString> partner;
    std::optional<QString> sellerID;
    std::optional<QString> outTradeNO;
    std::optional<QString> subject;
    std::optional<QString> body;
    std::optional<QString> totalFee;
    std::optional<QString> notifyURL;
    std::optional<QString> service;
    std::optional<QString> paymentType;
    std::optional<QString> inputCharset;
    std::optional<QString> itBPay;
    std::optional<QString> showUrl;

    // Percent-escapes decoded as UTF-8 ("+" stays "+"); none for a malformed escape or bytes that
    // are not UTF-8.
    static std::optional<QString> percentUnescaped(const QString &text);
};

namespace AlipayOrderString {

QString make(const QString &orderSpec, const QString &signedString, const QString &signType);

} // namespace AlipayOrderString
