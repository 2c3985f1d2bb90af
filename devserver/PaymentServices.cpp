/*
 * Plays the Alipay and UnionPay services for the merchant: handle routes each request to one of
 * four actions, which read and write trades through PaymentStore under the shared server lock. An
 * Alipay order is parsed and its RSA signature checked before it becomes a trade. Paying it
 * charges only after the merchant's check, then notifyMerchant posts a signed notification outside
 * the lock. A UnionPay number is marked Settling under the lock, its HMAC-signed settlement is
 * posted outside it, and the outcome is stored once the lock is taken again; repeated choices get
 * the stored answer bodies.
 */
#include "PaymentServices.h"

#include "Clock.h"
#include "Crypto.h"

#include <httplib.h>

#include <algorithm>
#include <ctime>
#include <map>

namespace {

constexpr int kConnectSeconds = 5;
constexpr int kAnswerSeconds = 8; // the app waits longer for the service than the service for the merchant

// Wraps a JSON value as a reply with the given HTTP status, 200 unless told otherwise; refusals
// use it too, so unionpayTrade's 404 is the only other status set in this file.
Reply answer(const Json &j, int status = 200)
{
    Reply r = jsonReply(j);
    r.status = status;
    return r;
}

// Builds the Alipay-style reply object; result is empty except on a successful charge, where it
// carries the order text with the success mark.
Reply alipayResult(const char *status, const std::string &memo, const std::string &result = {})
{
    return answer(Json::object({{"resultStatus", status}, {"memo", memo}, {"result", result}}));
}

// Turns each character of randomHex into a digit by its value mod 10 and keeps the first count of
// them. A leading 0 becomes 1 so the number never starts with zero, as for the 21-digit UnionPay
// numbers and the 16-digit tail of Alipay trade numbers.
std::string randomDigits(size_t count)
{
    std::string digits;
    for (unsigned char c : randomHex(count))
        digits += char('0' + c % 10);
    digits.resize(count);
    if (digits[0] == '0')
        digits[0] = '1';
    return digits;
}

// Formats the clock's current time in local time; 32 bytes hold both formats used here, "%Y%m%d"
// (8 characters) and "%Y-%m-%d %H:%M:%S" (19).
std::string timeText(const char *format)
{
    std::time_t t = std::time_t(Clock::nowSeconds());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// An answer kept as its body (JSON, HTTP 200).
Reply storedAnswer(const std::string &body)
{
    Reply r;
    r.body = body;
    return r;
}

// Strips spaces, tabs and line ends from both sides, so a merchant answering "success\n" still
// counts; an all-blank string gives "".
std::string trimmed(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Returns the first value under key, or "" when absent, so a missing field and an empty one look
// the same to the handlers.
std::string field(const Fields &fields, const std::string &key)
{
    for (const auto &f : fields)
        if (f.first == key)
            return f.second;
    return {};
}

// An order string: key="value" pairs joined by "&", then &sign="..."&sign_type="...".
struct Order
{
    std::string signedText;
    std::map<std::string, std::string> pairs;
    std::string signature;
    std::string signType;
};

// Returns nothing when the tail is not sign="..."&sign_type="...", when the signature fails to
// decode, or when the signed part is not a run of key="value" pairs.
std::optional<Order> readOrder(const std::string &text)
{
    Order order;
    // The last &sign=" is taken, so an "&sign=" inside an earlier value cannot cut the signed part
    // short.
    const auto signAt = text.rfind("&sign=\"");
    if (signAt == std::string::npos)
        return std::nullopt;
    order.signedText = text.substr(0, signAt);
    // Skips the 7 characters of &sign=". Example: ...&sign="abc"&sign_type="RSA" leaves the tail
    // abc"&sign_type="RSA", so quote is 3, the signature text is abc and signType is RSA.
    const std::string tail = text.substr(signAt + 7);
    const auto quote = tail.find('"');
    const std::string typeMark = "\"&sign_type=\"";
    if (quote == std::string::npos || tail.compare(quote, typeMark.size(), typeMark) != 0 || tail.back() != '"'
        || tail.size() < quote + typeMark.size() + 1)
        return std::nullopt;
    order.signType = tail.substr(quote + typeMark.size(), tail.size() - quote - typeMark.size() - 1);
    bool decoded = true;
    // The signature text is percent-decoded, then base64-decoded; a failure in either step refuses
    // the order.
    if (!base64Decode(percentDecode(tail.substr(0, quote), &decoded), order.signature) || !decoded)
        return std::nullopt;

    // A value may hold "&" and quotes: it runs to the start of the next key="...
    const std::string &s = order.signedText;
    // Reads a key of letters and underscores at position at and requires =" right after it.
    // Returns the index just past the opening quote, or 0 when there is none; 0 is never a real
    // value start, since a key takes at least one character.
    auto keyAt = [&s](size_t at, std::string &key) {
        size_t end = at;
        while (end < s.size() && (std::isalpha((unsigned char)s[end]) || s[end] == '_'))
            ++end;
        if (end == at || s.compare(end, 2, "=\"") != 0)
            return size_t(0);
        key = s.substr(at, end - at);
        return end + 2;
    };
    std::string key;
    size_t valueStart = keyAt(0, key);
    if (!valueStart)
        return std::nullopt;
    while (true) {
        size_t next = valueStart, nextValue = 0;
        std::string nextKey;
        // Scans for the next "&" that begins a key="; an "&" not followed by one stays inside the
        // current value. Example: a="x&y"&b="z" gives a = x&y and b = z.
        while ((next = s.find('&', next)) != std::string::npos && !(nextValue = keyAt(next + 1, nextKey)))
            ++next;
        const size_t end = next == std::string::npos ? s.size() : next;
        // Each value must end with a quote right before the next pair or the end; that quote is
        // dropped when stored, and a repeated key keeps its last value.
        if (end == valueStart || s[end - 1] != '"')
            return std::nullopt;
        order.pairs[key] = s.substr(valueStart, end - 1 - valueStart);
        if (next == std::string::npos)
            break;
        key = nextKey;
        valueStart = nextValue;
    }
    return order;
}

struct Address
{
    std::string host;
    int port = 80;
    std::string path;
};

// Only http:// addresses on this machine: the stand-ins talk to the stand-in merchant, nobody else.
std::optional<Address> loopbackAddress(const std::string &url)
{
    if (url.rfind("http://", 0) != 0)
        return std::nullopt;
    const std::string rest = url.substr(7);
    const auto slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    Address a;
    a.path = slash == std::string::npos ? "/" : rest.substr(slash);
    const auto colon = authority.rfind(':');
    a.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        // The port must be one to five digits, so stoi cannot overflow an int; a bare trailing
        // colon is refused.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        a.port = std::stoi(port);
    }
    if (a.host != "127.0.0.1" && a.host != "localhost")
        return std::nullopt;
    return a;
}

} // namespace

// Percent-encodes each key and value and joins the pairs with "&", keeping the fields' order; the
// stored notification depends on parseUrlEncoded reading this back unchanged.
std::string formEncode(const Fields &fields)
{
    std::string body;
    for (const auto &[key, value] : fields)
        body += (body.empty() ? "" : "&") + percentEncode(key) + "=" + percentEncode(value);
    return body;
}

std::optional<PostAnswer> postFormOnce(const std::string &url, const Fields &fields)
{
    // Any address loopbackAddress rejects is refused before a connection is opened, so URLs taken
    // from orders only reach this machine.
    const auto address = loopbackAddress(url);
    if (!address)
        return std::nullopt;
    httplib::Client client(address->host, address->port);
    // One request per connection, waiting at most 5 seconds to connect and 8 for the answer. A
    // connection failure or timeout gives nothing, while any HTTP status counts as an answer.
    client.set_keep_alive(false);
    client.set_connection_timeout(kConnectSeconds, 0);
    client.set_read_timeout(kAnswerSeconds, 0);
    const auto res = client.Post(address->path, formEncode(fields), "application/x-www-form-urlencoded");
    if (!res)
        return std::nullopt;
    return PostAnswer{res->status, res->body};
}

PaymentServices::PaymentServices(Keys keys, Db &db, std::mutex &lock) : m_keys(std::move(keys)), m_store(db), m_lock(lock)
{
    // Numbers left Settling when the server last stopped go back to Open, so the buyer's choice
    // can be sent for them again.
    m_store.reopenUnsettled();
}

std::string PaymentServices::settlementSignature(const std::string &secret, const std::string &tn,
                                                 const std::string &result, const std::string &amount)
{
    // Fields are taken in name order. Example: tn 123, result success and amount 20.00 sign
    // "amount=20.00&result=success&tn=123".
    return hmacSha256Hex(secret, "amount=" + amount + "&result=" + result + "&tn=" + tn);
}

std::string PaymentServices::issueTransaction(Cents amount, const std::string &settleUrl)
{
    std::string tn;
    // Draws 21-digit numbers until one is not in the table; the caller holds the lock, so no other
    // request can take the same number between the check and the insert.
    do
        tn = randomDigits(21);
    while (m_store.hasUnionPayNumber(tn));
    m_store.addUnionPayNumber(tn, amount, settleUrl);
    return tn;
}

std::optional<PaymentServices::Charge> PaymentServices::alipayChargeOfOrder(const std::string &orderNumber)
{
    const auto trade = m_store.alipayChargeOfOrder(orderNumber);
    return trade ? std::optional<Charge>(Charge{trade->orderNumber, trade->tradeNo, trade->fee}) : std::nullopt;
}

std::optional<PaymentServices::Charge> PaymentServices::alipayChargeByTradeNo(const std::string &tradeNo)
{
    // An empty trade number finds nothing, without a query.
    const auto trade = tradeNo.empty() ? std::nullopt : m_store.alipayChargeByTradeNo(tradeNo);
    return trade ? std::optional<Charge>(Charge{trade->orderNumber, trade->tradeNo, trade->fee}) : std::nullopt;
}

bool PaymentServices::unionpaySettling(const std::string &tn)
{
    const auto number = m_store.unionPayNumber(tn);
    return number && number->state == PaymentStore::State::Settling;
}

std::optional<Reply> PaymentServices::handle(const std::string &method, const std::string &path, const Fields &fields)
{
    if (method == "POST" && path == "alipay/trade")
        return alipayTrade(fields);
    if (method == "POST" && path == "alipay/pay")
        return alipayPay(fields);
    if (method == "GET" && path == "unionpay/trade")
        return unionpayTrade(fields);
    if (method == "POST" && path == "unionpay/pay")
        return unionpayPay(fields);
    return std::nullopt;
}

Reply PaymentServices::alipayTrade(const Fields &fields)
{
    const std::string text = field(fields, "order");
    std::optional<Order> order = readOrder(text);
    // Only an order this merchant signed, with what a trade needs, becomes a trade.
    const auto fee = order ? parseMoney(order->pairs["total_fee"]) : std::nullopt;
    // All refusals give the same answer: no parsable order, a sign type other than RSA, no
    // merchant key, a bad SHA1 signature, a fee that does not parse or is not above zero, no
    // partner or out_trade_no, or a notify_url off this machine.
    if (!order || order->signType != "RSA" || m_keys.merchantPublicPem.empty()
        || !verifySha1(m_keys.merchantPublicPem, order->signedText, order->signature) || !fee || *fee <= 0
        || order->pairs["partner"].empty() || order->pairs["out_trade_no"].empty()
        || !loopbackAddress(order->pairs["notify_url"]))
        return alipayResult("4000", "订单信息有误");
    // The notification is signed over "k=v" joined by "&", unescaped: a value holding "&", "=" or
    // a quote could be cut into other pairs under the same signature. The notify_url is not in it.
    for (const auto &[key, value] : order->pairs)
        if (key != "notify_url" && value.find_first_of("&=\"") != std::string::npos)
            return alipayResult("4000", "订单信息有误");
    // The lock is taken only after the signature check. The trade id is drawn and inserted under
    // it so no two trades share one, and the whole order text is kept for the later reply and
    // notification.
    std::lock_guard<std::mutex> lock(m_lock);
    std::string trade;
    do
        trade = randomHex(12);
    while (m_store.hasAlipayTrade(trade));
    m_store.addAlipayTrade(trade, text, order->pairs["out_trade_no"], *fee);
    return answer(Json::object({{"trade", trade}, {"total_fee", formatMoney(*fee)}}));
}

Reply PaymentServices::alipayPay(const Fields &fields)
{
    const std::string id = field(fields, "trade"), choice = field(fields, "choice");
    std::string notify; // the trade whose notification goes to the merchant afterwards
    Reply reply;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto trade = m_store.alipayTrade(id);
        if (!trade)
            return alipayResult("4000", "交易不存在");
        if (trade->done)
            return storedAnswer(trade->answer); // sent again: answered as the first time
        if (choice != "pay" && choice != "cancel" && choice != "fail")
            return alipayResult("4000", "请求参数错误");
        if (choice != "pay" || m_keys.alipayPrivatePem.empty()) {
            // Nothing charged; without its key Alipay could not tell the merchant, so it charges nothing.
            reply = choice == "cancel" ? alipayResult("6001", "用户中途取消") : alipayResult("4000", "订单支付失败");
            m_store.finishAlipayTrade(id, reply.body);
            return reply;
        }
        // The buyer is charged only while the merchant holds the order unpaid for this amount and
        // no other trade charged it; the merchant hears of it afterwards.
        std::string refusal = m_merchant.alipayCheck ? m_merchant.alipayCheck(trade->orderNumber, trade->fee) : "订单支付失败";
        // The charge found here is also used below to resend a notification the merchant has not
        // taken.
        const auto charged = m_store.alipayChargeOfOrder(trade->orderNumber);
        if (refusal.empty() && charged)
            refusal = "该订单已支付";
        if (refusal.empty()) {
            std::string tradeNo;
            // Alipay's trade number is today's yyyyMMdd plus 16 digits, 24 characters in all,
            // redrawn until unused.
            do
                tradeNo = timeText("%Y%m%d") + randomDigits(16);
            while (m_store.alipayChargeByTradeNo(tradeNo));
            // The buyer's result is the merchant's own order text with &success="true" appended;
            // one update marks the trade done with this body and its trade number.
            reply = alipayResult("9000", "", trade->order + "&success=\"true\"");
            m_store.chargeAlipayTrade(id, tradeNo, reply.body);
            notify = id;
        } else {
            reply = alipayResult("4000", refusal);
            m_store.finishAlipayTrade(id, reply.body);
            // The trade that charged this order is told again when its merchant did not take it
            // (the real service retries on a schedule).
            if (charged && !charged->notified)
                notify = charged->id;
        }
    }
    // The post runs after the lock is released: notifyMerchant takes m_lock itself, and a
    // std::mutex cannot be locked twice by one thread. The HTTP wait then holds no lock.
    if (!notify.empty())
        notifyMerchant(notify);
    return reply;
}

// Posts the trade notification once, signed over every other non-empty parameter, sorted by name,
// "k=v" joined by "&".
void PaymentServices::notifyMerchant(const std::string &id)
{
    std::string url;
    Fields notification;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto stored = m_store.alipayTrade(id);
        if (!stored)
            return;
        // An order text that no longer parses gives no pairs, so url is empty and the post below
        // fails without marking anything.
        auto pairs = readOrder(stored->order).value_or(Order{}).pairs;
        url = pairs["notify_url"];
        // The notification is built once and stored, so each resend posts the same notify_id, time
        // and signature.
        if (stored->notification.empty()) {
            std::map<std::string, std::string> params{
                {"notify_time", timeText("%Y-%m-%d %H:%M:%S")},
                {"notify_type", "trade_status_sync"},
                {"notify_id", randomDigits(24)},
                {"out_trade_no", pairs["out_trade_no"]},
                {"trade_no", stored->tradeNo},
                {"trade_status", "TRADE_SUCCESS"},
                {"total_fee", pairs["total_fee"]},
                {"subject", pairs["subject"]},
                {"body", pairs["body"]},
                {"seller_id", pairs["seller_id"]},
                {"payment_type", pairs["payment_type"]},
            };
            std::string signedText;
            // std::map walks its keys in sorted order, which gives the sorted signed text. Empty
            // values are left out of both the text and the posted fields, and sign and sign_type
            // are added after signing, so they are not signed.
            for (const auto &[key, value] : params) {
                if (value.empty())
                    continue;
                signedText += (signedText.empty() ? "" : "&") + key + "=" + value;
                notification.emplace_back(key, value);
            }
            notification.emplace_back("sign", base64Encode(signSha1(m_keys.alipayPrivatePem, signedText)));
            notification.emplace_back("sign_type", "RSA");
            m_store.setNotification(id, formEncode(notification));
        } else {
            // Read back as written: formEncode escapes every "+" and writes no empty pair.
            notification = parseUrlEncoded(stored->notification);
        }
    }
    const std::optional<PostAnswer> taken = postFormOnce(url, notification);
    // Only HTTP 200 with a body of exactly success, blanks aside, marks the trade notified; any
    // other answer leaves it to be sent again from alipayPay.
    if (taken && taken->status == 200 && trimmed(taken->body) == "success") {
        std::lock_guard<std::mutex> lock(m_lock);
        m_store.markNotified(id);
    }
}

Reply PaymentServices::unionpayTrade(const Fields &fields)
{
    const std::string tn = field(fields, "tn");
    std::lock_guard<std::mutex> lock(m_lock);
    const auto number = m_store.unionPayNumber(tn);
    // An unknown number gets status 404.
    if (!number)
        return answer(Json::object({{"error", "交易流水号不存在"}}), 404);
    return answer(Json::object({{"tn", tn}, {"amount", formatMoney(number->amount)}}));
}

Reply PaymentServices::unionpayPay(const Fields &fields)
{
    const std::string tn = field(fields, "tn"), choice = field(fields, "choice");
    PaymentStore::UnionPayNumber number;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto stored = m_store.unionPayNumber(tn);
        if (!stored)
            return answer(Json::object({{"code", "fail"}, {"msg", "交易流水号不存在"}}));
        // A finished number replays its stored answer. One being settled is refused, so its
        // settlement is not posted twice at once.
        if (stored->state == PaymentStore::State::Done)
            return storedAnswer(stored->answer);
        if (stored->state == PaymentStore::State::Settling)
            return answer(Json::object({{"code", "fail"}, {"msg", "正在处理中"}}));
        if (choice != "success" && choice != "fail" && choice != "cancel")
            return answer(Json::object({{"code", "fail"}, {"msg", "请求参数错误"}}));
        // Settling is stored before the lock is released, so the merchant side, asking
        // unionpaySettling during the post, sees this number as in progress.
        m_store.setUnionPayState(tn, PaymentStore::State::Settling);
        number = *stored;
    }
    // The bank's word on the transaction, signed with the secret the merchant shares with UnionPay.
    const std::string amount = formatMoney(number.amount);
    const Fields settlement{{"tn", tn},
                            {"result", choice},
                            {"amount", amount},
                            {"signature", settlementSignature(m_keys.unionpaySecret, tn, choice, amount)}};
    // No answer within the wait (the connection dropped, or the merchant took longer): the
    // merchant may have settled the number, or settle it still. It is settled again (a repeated
    // settlement is answered as the first); without an answer to that either, the merchant's
    // record decides, and a number given up on is not settled afterwards: both sides agree.
    std::optional<PostAnswer> settled = postFormOnce(number.settleUrl, settlement);
    // One retry after no answer at all; an HTTP error status is not retried.
    if (!settled)
        settled = postFormOnce(number.settleUrl, settlement);
    // The lock taken here is held to the end, across the merchant's record lookup and the final
    // store.
    std::lock_guard<std::mutex> lock(m_lock);
    // When neither post was answered, the merchant's recorded answer for tn is used as if it came
    // back with status 200.
    if (!settled && m_merchant.unionpayAnswer)
        if (const auto recorded = m_merchant.unionpayAnswer(tn))
            settled = PostAnswer{200, *recorded};
    // A cancel or fail choice is reported as chosen, with an empty msg, whatever the merchant
    // answered; only success depends on the merchant.
    std::string code = choice, msg;
    if (choice == "success") {
        Json merchant;
        // Success holds only when the merchant answered 200 with a JSON object whose errCode reads
        // "0" and that has an orderId. Otherwise code becomes fail, and msg takes the merchant's
        // msg, or a fixed text when nothing answered.
        const bool paid = settled && settled->status == 200 && Json::parse(settled->body, merchant) && merchant.isObject()
                          && merchant["errCode"].text() == "0" && merchant.find("orderId");
        if (!paid) {
            code = "fail";
            msg = settled ? merchant["msg"].text() : "商户未应答";
        }
    }
    const Reply outcome = answer(Json::object({{"code", code}, {"msg", msg}}));
    // The number ends Done with this reply body, which later repeats of the choice receive
    // unchanged.
    m_store.setUnionPayState(tn, PaymentStore::State::Done, outcome.body);
    return outcome;
}
