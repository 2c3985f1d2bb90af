#include "core/payment/PaymentRoad.h"

#include "core/base/Values.h"
#include "core/coupons/OrderCoupon.h"
#include "core/payment/AlipayOrder.h"
#include "core/payment/AlipaySigner.h"
#include "core/payment/AlipayTrade.h"
#include "core/payment/OrderDetailModel.h"
#include "core/payment/OrderModel.h"
#include "core/payment/PaymentAnswers.h"

#include <QSet>

#include <utility>

namespace {

const QString kRequestError = QStringLiteral("请求错误，请重新选择...");

// The orders with a payment attempt open, whichever screen's road opened it.
QSet<QString> &openAttempts()
{
    static QSet<QString> orders;
    return orders;
}

// The newest order in an unpaid list that holds exactly these showings (date, time, channel and
// city) on these cards, in this order.
QVariant orderHolding(const QVariantList &orders, const QList<QSharedPointer<CommandModel>> &items)
{
    const auto same = [](const CommandModel &listed, const CommandModel &item) {
        return listed.command2 == item.command2 && listed.command3 == item.command3 && listed.command4 == item.command4
               && listed.command11 == item.command11 && listed.command8 == item.command8;
    };
    QVariant newest;
    qint64 newestId = -1;
    for (const QVariant &order : orders) {
        const QVariantList details = OrderModel::details(order);
        if (details.size() != items.size())
            continue;
        bool all = true;
        for (qsizetype i = 0; all && i < items.size(); ++i)
            all = same(*OrderDetailModel::commandModel(details.at(i)), *items.at(i));
        const qint64 id = Values::integerValue(Values::value(order, QStringLiteral("orderid")));
        if (all && id > newestId) {
            newest = order;
            newestId = id;
        }
    }
    return newest;
}

// What a payment call's refusal says: the server's "msg" in its raw text, or a plain text.
QString refusalText(const QVariant &answer)
{
    const QString msg = Values::shownText(Values::fromJson(Values::value(answer, QStringLiteral("key")).toString().toUtf8()),
                                          QStringLiteral("msg"));
    return msg.isEmpty() ? PaymentRoad::payRequestFailedText() : msg;
}

} // namespace

PaymentRoad::PaymentRoad(Host &host, WayIn wayIn, QList<QSharedPointer<CommandModel>> items, std::optional<Money::Cents> amountDue,
                         const QString &orderId, const QString &orderNum)
    : m_host(host), m_wayIn(wayIn), m_items(std::move(items)), m_coupon(amountDue), m_orderId(orderId), m_orderNum(orderNum)
{
}

PaymentRoad::~PaymentRoad()
{
    // A road that goes (its screen closed) leaves the order payable elsewhere.
    if (m_underWay)
        openAttempts().remove(m_orderId);
}

bool PaymentRoad::attemptOpen(const QString &orderId)
{
    return !orderId.isEmpty() && openAttempts().contains(orderId);
}

bool PaymentRoad::heldElsewhere() const
{
    return !m_underWay && attemptOpen(m_orderId);
}

QString PaymentRoad::orderBusyText()
{
    return QStringLiteral("该订单正在支付，请稍候");
}

QString PaymentRoad::creationFailedText()
{
    return QStringLiteral("订单创建失败，请稍后重试");
}

QString PaymentRoad::payRequestFailedText()
{
    return QStringLiteral("支付请求失败，请稍后重试");
}

QString PaymentRoad::tradeMismatchText()
{
    return QStringLiteral("支付信息与订单不符，未支付");
}

QString PaymentRoad::unknownStateText()
{
    return QStringLiteral("无法确认订单状态，请在订单中查看");
}

EvcnModel::Verdict PaymentRoad::takeCoupon(const EvcnModel &coupon, const QStringList &showingCityIds)
{
    if (!couponOpen() || m_underWay)
        return EvcnModel::Verdict::NotUnused;
    const EvcnModel::Verdict verdict = m_coupon.accept(coupon, showingCityIds);
    if (verdict == EvcnModel::Verdict::Usable)
        m_host.amountChanged();
    return verdict;
}

void PaymentRoad::dropCoupon()
{
    if (!couponOpen() || m_underWay)
        return;
    m_coupon.drop();
    m_host.amountChanged();
}

void PaymentRoad::begin()
{
    m_underWay = true;
    openAttempts().insert(m_orderId);
    m_host.attemptChanged(true);
}

void PaymentRoad::end()
{
    if (!m_underWay)
        return;
    m_underWay = false;
    openAttempts().remove(m_orderId);
    m_host.attemptChanged(false);
}

// ---------------------------------------------------------------------------------------------
// Creation

void PaymentRoad::start()
{
    if (m_wayIn != WayIn::UnpaidOrder)
        createAgain(false);
}

void PaymentRoad::createAgain(bool isForce)
{
    QStringList entries;
    for (const auto &item : std::as_const(m_items))
        entries << PaymentAnswers::castDetailEntry(*item);
    if (m_wayIn == WayIn::Cart) {
        const std::optional<Money::Cents> due = amountDue();
        m_host.sendCreation(kOrderCart, due ? Money::yuan(*due) : QString(), entries,
                            QString::number(m_items.size()), isForce);
    } else if (m_wayIn == WayIn::OneShowing && !m_items.isEmpty()) {
        m_host.sendCreation(kOrderOne, m_items.first()->command5, entries, QStringLiteral("1"), isForce);
    }
}

void PaymentRoad::retryCreation()
{
    if (!m_orderId.isEmpty())
        return;
    m_retrying = true;
    m_host.say(QStringLiteral("请稍候"), 0);
    m_host.sendOrderList(kCreatedBack, QStringLiteral("0"));
}

void PaymentRoad::adopt(const QString &orderId, const QString &orderNum, std::optional<Money::Cents> due)
{
    m_orderId = orderId;
    m_orderNum = orderNum;
    // The server prices the order: pay what it charges, when it says, less a coupon accepted
    // meanwhile.
    if (due) {
        m_coupon.setAmountDue(due);
        m_host.amountChanged();
    }
    m_host.orderCreated(m_wayIn == WayIn::Cart);
}

void PaymentRoad::takeCreation(int requestCode, const QVariant &answer)
{
    const PaymentAnswers::Creation read = PaymentAnswers::readCreation(answer, requestCode == kOrderCart);
    switch (read.kind) {
    case PaymentAnswers::Creation::Kind::Created:
        adopt(read.orderId, read.orderNum, read.priceCents);
        break;
    case PaymentAnswers::Creation::Kind::CloseShowing:
        m_host.askCloseShowing(requestCode);
        break;
    case PaymentAnswers::Creation::Kind::Refused:
        m_host.say(read.msg.isEmpty() ? creationFailedText() : read.msg, 2);
        break;
    case PaymentAnswers::Creation::Kind::Unreadable:
        // The server may have made the order all the same: look before anything is made again.
        m_host.say(QStringLiteral("请稍候"), 0);
        m_host.sendOrderList(kCreatedBack, QStringLiteral("0"));
        break;
    }
}

void PaymentRoad::takeCreatedBack(const QVariant &answer)
{
    const OrderModel::ListAnswer read = OrderModel::readListAnswer(answer);
    const bool known = read.readable && read.success;
    const QVariant order = known ? orderHolding(read.orders, m_items) : QVariant();
    const bool retrying = std::exchange(m_retrying, false);
    if (!order.isValid()) {
        if (known && retrying)
            createAgain(false);
        else
            m_host.offerCreateAgain();
        return;
    }
    const QVariant payPrice = Values::value(order, QStringLiteral("payPrice"));
    adopt(Values::describe(Values::value(order, QStringLiteral("orderid"))), Values::describe(Values::value(order, QStringLiteral("ordernum"))),
          Money::read(payPrice));
}

// ---------------------------------------------------------------------------------------------
// Dispatch

bool PaymentRoad::pay(int payWay)
{
    if (m_underWay)
        return false;
    if (heldElsewhere()) {
        m_host.say(orderBusyText(), 2);
        return false;
    }
    m_way = payWay;
    const std::optional<Money::Cents> owed = rest();
    if (m_coupon.hasCoupon() && !m_couponSpent) {
        if (!owed || m_orderId.isEmpty() || (*owed > 0 && payWay != PayBank && payWay != PayAli)) {
            m_host.say(kRequestError, 1);
            return false;
        }
        begin();
        m_host.sendCouponSpend(m_orderId, m_coupon.evcnId(), *owed > 0 ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    }
    if (owed && *owed == 0) {
        if (m_orderId.isEmpty()) {
            m_host.say(kRequestError, 1);
            return false;
        }
        begin();
        m_host.sendPayment(kPayZero, m_orderId, {});
        return true;
    }
    if (!owed || m_orderId.isEmpty()) {
        m_host.say(kRequestError, 1);
        return false;
    }
    const QString amount = Money::yuan(*owed);
    if (payWay == PayBank) {
        begin();
        const int code = m_wayIn == WayIn::UnpaidOrder ? kUnionPayOrder : m_wayIn == WayIn::Cart ? kUnionPayCart : kUnionPayOne;
        m_host.sendPayment(code, m_orderId, amount);
        return true;
    }
    if (payWay == PayAli) {
        begin();
        m_host.sendPayment(kAlipayTrade, m_orderId, {});
        return true;
    }
    return false;
}

void PaymentRoad::cancel()
{
    if (!m_orderId.isEmpty())
        m_host.sendCancel(m_orderId);
}

// ---------------------------------------------------------------------------------------------
// Answers

bool PaymentRoad::takeAnswer(int requestCode, const QVariant &answer)
{
    switch (requestCode) {
    case kOrderOne:
    case kOrderCart:
        takeCreation(requestCode, answer);
        break;
    case kCreatedBack:
        takeCreatedBack(answer);
        break;
    case kAlipayTrade:
        takeTrade(answer);
        break;
    case kUnionPayOne:
    case kUnionPayOrder:
    case kUnionPayCart:
        return takeReceiver(answer);
    case kPayZero:
        takeZeroPrice(answer);
        break;
    case kCouponSpend:
        takeCouponSpend(answer);
        break;
    case kCouponBack:
        takeCouponBack(answer);
        break;
    case kUnpaidBack:
    case kPaidBack:
        takeReadBack(requestCode, answer);
        break;
    default:
        break;
    }
    return true;
}

void PaymentRoad::takeNoAnswer(int requestCode)
{
    switch (requestCode) {
    case kOrderOne:
    case kOrderCart:
        takeCreation(requestCode, QVariant());
        break;
    case kCreatedBack:
        m_retrying = false;
        m_host.offerCreateAgain();
        break;
    case kPayZero:
        // The settlement may or may not have happened: ask the server.
        readBack(Claim::Paid, PayNone);
        break;
    case kCouponSpend:
        // The coupon may or may not be spent: the order says.
        m_host.say(QStringLiteral("请稍候"), 0);
        m_host.sendOrderList(kCouponBack, QStringLiteral("0"));
        break;
    case kUnpaidBack:
    case kPaidBack:
    case kCouponBack:
        m_host.say(unknownStateText(), 2);
        end();
        break;
    default:
        m_host.say(QStringLiteral("网络不给力，请稍候重试"), 2);
        end();
        break;
    }
}

void PaymentRoad::takeTrade(const QVariant &answer)
{
    const std::optional<QVariantMap> trade = AlipayTrade::fromAnswer(answer);
    if (!trade || !AlipayTrade::checkAlipayDict(trade)) {
        m_host.say(refusalText(answer), 2);
        end();
        return;
    }
    // Only this order, for what it still owes, is signed.
    const std::optional<Money::Cents> fee = Money::read(trade->value(QStringLiteral("total_fee")));
    if (m_orderNum.isEmpty() || trade->value(QStringLiteral("out_trade_no")).toString() != m_orderNum || !fee || fee != rest()) {
        m_host.say(tradeMismatchText(), 2);
        end();
        return;
    }
    const AlipaySignature signature = AlipaySigner::sign(AlipayOrderSpec::build(*trade));
    if (!signature.ok()) {
        m_host.say(QStringLiteral("支付请求数据不正确，请与运营商联系。"), 2);
        end();
        return;
    }
    if (!m_host.onShow()) {
        // The user has left the screen: no payment comes up behind his back.
        readBack(Claim::Paid, PayNone);
        return;
    }
    m_host.payAlipay(signature.orderString);
}

void PaymentRoad::alipayResult(int resultStatus)
{
    if (!m_underWay)
        return;
    switch (resultStatus) {
    case 9000:
        readBack(Claim::Paid, PayAli);
        break;
    case 6001:
        // Cancelled by the user: the order stays open for another try.
        end();
        break;
    default:
        readBack(Claim::Failed, PayAli);
        break;
    }
}

bool PaymentRoad::takeReceiver(const QVariant &answer)
{
    const PaymentAnswers::Receiver read = PaymentAnswers::readReceiver(answer);
    switch (read.kind) {
    case PaymentAnswers::Receiver::Kind::TimeOver:
        m_host.say(QStringLiteral("该订单已过期"), 2);
        end();
        return false;
    case PaymentAnswers::Receiver::Kind::NoTransaction:
        // No number, no payment: the order stays as the server has it.
        m_host.say(read.msg.isEmpty() ? payRequestFailedText() : read.msg, 2);
        end();
        return true;
    case PaymentAnswers::Receiver::Kind::Transaction:
        break;
    }
    if (!m_host.onShow()) {
        readBack(Claim::Paid, PayNone);
        return true;
    }
    m_host.payUnionPay(read.tn);
    return true;
}

void PaymentRoad::unionPayResult(const QString &code)
{
    if (!m_underWay)
        return;
    readBack(code == QLatin1String("success") ? Claim::Paid : Claim::Failed, PayBank);
}

void PaymentRoad::takeZeroPrice(const QVariant &answer)
{
    switch (PaymentAnswers::readZeroPrice(answer)) {
    case PaymentAnswers::ZeroPrice::Settled:
        end();
        m_host.paid(PaidBy::ZeroPrice);
        break;
    case PaymentAnswers::ZeroPrice::Refused:
        m_host.say(refusalText(answer), 2);
        end();
        break;
    case PaymentAnswers::ZeroPrice::Unknown:
        // An answer that says nothing is no success: what does the server hold?
        readBack(Claim::Paid, PayNone);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The order's state read back: the paid list first, then the unpaid one.

void PaymentRoad::readBack(Claim claim, PayWay way)
{
    m_claim = claim;
    m_way = way;
    m_host.say(QStringLiteral("请稍候"), 0);
    m_host.sendOrderList(kPaidBack, QStringLiteral("1"));
}

void PaymentRoad::takeReadBack(int requestCode, const QVariant &answer)
{
    const PaymentAnswers::Listed listed = PaymentAnswers::findOrder(answer, m_orderId);
    if (!listed.readable) {
        m_host.say(unknownStateText(), 2);
        end();
        return;
    }
    if (requestCode == kPaidBack) {
        if (listed.found) {
            end();
            m_host.paid(m_claim == Claim::SpendRefused ? PaidBy::Coupon
                        : m_way == PayAli                ? PaidBy::Alipay
                        : m_way == PayBank               ? PaidBy::UnionPay
                                                         : PaidBy::ReadBack);
            return;
        }
        m_host.say(QStringLiteral("请稍候"), 0);
        m_host.sendOrderList(kUnpaidBack, QStringLiteral("0"));
        return;
    }
    if (m_claim == Claim::SpendRefused) {
        // Refused, yet the order may carry this very coupon: an earlier spend that answered too
        // late. Then the rest is paid; otherwise the order is given up.
        if (listed.found && spentOn(listed.order))
            return;
        end();
        if (listed.found)
            cancel();
        m_coupon.drop();
        m_host.amountChanged();
        m_host.couponRefused(std::exchange(m_refusal, QString()));
        return;
    }
    end();
    if (m_claim == Claim::Failed && m_way != PayNone) {
        // Not paid: an open order is closed; one already gone is closed too.
        if (listed.found)
            cancel();
        m_host.failed(PayWay(m_way));
        return;
    }
    if (listed.found)
        m_host.say(listed.timeover ? QStringLiteral("该订单已过期") : QStringLiteral("订单尚未支付，请重试"), 2);
    else
        m_host.say(QStringLiteral("订单已过期或已取消"), 2);
}

// ---------------------------------------------------------------------------------------------
// The coupon spent on the order, first in the attempt.

bool PaymentRoad::spentOn(const QVariant &order)
{
    const std::optional<Money::Cents> owed = OrderModel::amountDue(order);
    if (!m_coupon.hasCoupon() || m_coupon.share() <= 0 || OrderModel::couponShare(order) != m_coupon.share() || !owed)
        return false;
    m_couponSpent = true;
    m_spentRest = owed;
    end();
    m_host.say({}, 0);
    m_host.amountChanged();
    pay(m_way);
    return true;
}

void PaymentRoad::takeCouponSpend(const QVariant &answer)
{
    if (!Values::isMap(answer)) {
        takeNoAnswer(kCouponSpend);
        return;
    }
    const OrderCoupon::SpendOutcome outcome = OrderCoupon::spendOutcome(answer);
    switch (outcome.kind) {
    case OrderCoupon::Spend::Spent: {
        m_couponSpent = true;
        end();
        m_host.amountChanged();
        const std::optional<Money::Cents> owed = rest();
        if (owed && *owed == 0)
            m_host.paid(PaidBy::Coupon);
        else
            pay(m_way);
        return;
    }
    case OrderCoupon::Spend::Refused:
        // The order says whether the refusal is the whole story.
        m_refusal = outcome.text;
        readBack(Claim::SpendRefused, PayWay(m_way));
        return;
    case OrderCoupon::Spend::CouponVerdict:
        end();
        m_coupon.drop();
        m_host.amountChanged();
        m_host.couponDropped(outcome.text);
        return;
    case OrderCoupon::Spend::Unknown:
        takeNoAnswer(kCouponSpend);
        return;
    }
}

void PaymentRoad::takeCouponBack(const QVariant &answer)
{
    const PaymentAnswers::Listed listed = PaymentAnswers::findOrder(answer, m_orderId);
    if (!listed.readable) {
        m_host.say(unknownStateText(), 2);
        end();
        return;
    }
    if (!listed.found) {
        // Not among the unpaid orders: paid by the coupon, or gone.
        readBack(Claim::Paid, PayNone);
        return;
    }
    // Unpaid with this coupon on it: the coupon was spent, the rest is paid now.
    if (!spentOn(listed.order)) {
        end();
        m_host.say(QStringLiteral("电子券未使用，请重试"), 2);
    }
}
