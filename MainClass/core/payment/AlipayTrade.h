#pragma once
// The answer to the Alipay trade request (request code 112) and the trade parameters in it.
//
// The answer arrives as {"key": raw text}; the raw text is a JSON object whose "result" is XML:
//   <result><content>partner%3D%22...%22%26seller%3D%22...%22%26...</content></result>
// The payment road (PaymentRoad::takeTrade) signs and pays only when checkAlipayDict passes on
// what fromAnswer gives, and keeps none of the parameters.
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace AlipayTrade {

// The trade parameters of a code-112 answer. None when the object's errCode (absent counts as
// 0) is not 0 ("fail" goes to the debug log), or when the answer holds no parameters.
std::optional<QVariantMap> fromAnswer(const QVariant &answer);

// The parameters read from the answer's JSON object: the "content" of the XML under "result",
// with its escapes of "=", quote and "&" undone; the notify_url pair taken out first (its "=" and
// "&" escaped again in the parameter); then the remaining quotes dropped and the text split
// into key=value pieces (a piece that is not exactly two parts is skipped; a later key wins).
// None when the XML cannot be read or has no result/content.
std::optional<QVariantMap> getRealForAlipayFromResult(const QVariant &result);

// The parameters are there and hold partner, seller, out_trade_no, subject, body, total_fee and
// notify_url (any text, the empty one included).
bool checkAlipayDict(const std::optional<QVariantMap> &ailpayInfo);

} // namespace AlipayTrade
