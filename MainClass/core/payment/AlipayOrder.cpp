/*
 * Builds the order text for Alipay's mobile payment. build reads the order fields from the
 * server's map, percent-decodes subject, body and notify URL and adds fixed fields; description
 * joins the present ones as key="value" pairs, and make appends the signature and its type.
 */
#include "core/payment/AlipayOrder.h"

#include "core/base/Values.h"

#include <QStringDecoder>

namespace {

// The host of Alipay's mobile web site, the order's show_url.
const QString kShowUrl = QStringLiteral("m.alipay.com");

std::optional<QString> given(const QVariantMap &info, const char *key)
{
    const auto it = info.constFind(QLatin1String(key));
    // A missing key stays absent and is left out of the description.
    if (it == info.cend())
        return std::nullopt;
    return Values::describe(*it);
}

std::optional<QString> unescaped(const std::optional<QString> &value)
{
    // A value that does not decode becomes absent too.
    return value ? AlipayOrderSpec::percentUnescaped(*value) : std::nullopt;
}

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

std::optional<QString> AlipayOrderSpec::percentUnescaped(const QString &text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            // Plain characters pass as their UTF-8 (a surrogate pair as one character).
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            bytes += QStringView(text).mid(i, n).toUtf8();
            i += n - 1;
            continue;
        }
        // A "%" needs two characters after it: in "a%2" the "%" at index 1 fails, since 3 >= 3.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Example: "%E4" gives the byte 0xE4; a "+" passes as itself, not as a space.
        bytes += char(high * 16 + low);
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    // Escapes that spell an incomplete or invalid UTF-8 sequence fail the whole value.
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

AlipayOrderSpec AlipayOrderSpec::build(const QVariantMap &ailpayInfo)
{
    AlipayOrderSpec spec;
    spec.partner = given(ailpayInfo, "partner");
    // The server's "seller" is written out under the key seller_id.
    spec.sellerID = given(ailpayInfo, "seller");
    spec.outTradeNO = given(ailpayInfo, "out_trade_no");
    spec.subject = unescaped(given(ailpayInfo, "subject"));
    spec.body = unescaped(given(ailpayInfo, "body"));
    spec.totalFee = given(ailpayInfo, "total_fee");
    spec.notifyURL = unescaped(given(ailpayInfo, "notify_url"));
    // These fixed fields are always set, so the description is never empty.
    spec.service = QStringLiteral("mobile.securitypay.pay");
    spec.paymentType = QStringLiteral("1");
    spec.inputCharset = QStringLiteral("utf-8");
    spec.itBPay = QStringLiteral("30m");
    spec.showUrl = kShowUrl;
    return spec;
}

QString AlipayOrderSpec::description() const
{
    const std::pair<const char *, const std::optional<QString> *> pairs[] = {
        {"partner", &partner},       {"seller_id", &sellerID},        {"out_trade_no", &outTradeNO},
        {"subject", &subject},       {"body", &body},                 {"total_fee", &totalFee},
        {"notify_url", &notifyURL},  {"service", &service},           {"payment_type", &paymentType},
        {"_input_charset", &inputCharset}, {"it_b_pay", &itBPay},     {"show_url", &showUrl},
    };
    QString text;
    // The array's order is the text's order; a present value goes between quotes as it stands.
    for (const auto &[key, value] : pairs) {
        if (!*value)
            continue;
        if (!text.isEmpty())
            text += u'&';
        text += QLatin1String(key) + QStringLiteral("=\"") + **value + u'"';
    }
    return text;
}

QString AlipayOrderString::make(const QString &orderSpec, const QString &signedString, const QString &signType)
{
    // The multi-argument arg fills all three in one pass, so a "%2" inside the order text is not
    // replaced.
    return QStringLiteral("%1&sign=\"%2\"&sign_type=\"%3\"").arg(orderSpec, signedString, signType);
}
