#include "core/payment/PaymentRoad.h"

#include "core/base/Logging.h"
#include "core/base/Values.h"
#include "core/coupons/OrderCoupon.h"
#include "core/payment/AlipayOrder.h"
#include "core/payment/AlipaySigner.h"
#include "core/payment/AlipayTrade.h"
#include "core/payment/OrderDetailModel.h"
#include "core/payment/OrderModel.h"
#include "core/payment/PaymentAnswers.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <utility>

namespace {

const QString kRequestError = QStringLiteral("请求错误，请重新选择...");

// The payment attempts of the whole app.
struct Registry
{
    QHash<QString, PaymentRoad *> open;   // an order -> the road whose attempt is open on it
    QList<PaymentRoad *> roads;           // every road there is, oldest first
    struct Transaction
    {
        QString orderId;
        const PaymentRoad *road;   // compared only, with the attempt: the road may be gone
        quint64 attempt;
    };
    QHash<QString, Transaction> transactions;   // a UnionPay number -> the attempt it was issued for
    QSet<QString> charged;   // orders a payment service said it charged while the server listed them unpaid
    quint64 lastAttempt = 0;
};

Registry &registry()
{
    static Registry r;
    return r;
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

// The server read the request and said no: an errCode that is there and is not 0.
bool saysNo(const QVariant &object)
{
    const QVariant code = Values::value(object, QStringLiteral("errCode"));
    return Values::isMap(object) && Values::isPresent(code) && !Values::errCodeIsZero(object);
}

// A payment call refused in its raw text.
bool payRefused(const QVariant &answer)
{
    return saysNo(Values::fromJson(Values::value(answer, QStringLiteral("key")).toString().toUtf8()));
}

} // namespace

PaymentRoad::PaymentRoad(Host &host, WayIn wayIn, QList<QSharedPointer<CommandModel>> items, std::optional<Money::Cents> amountDue,
                         const QString &orderId, const QString &orderNum)
    : m_host(host), m_wayIn(wayIn), m_items(std::move(items)), m_coupon(amountDue), m_orderId(orderId), m_orderNum(orderNum)
{
    registry().roads.append(this);
}

PaymentRoad::~PaymentRoad()
{
    // A road that goes (its screen closed) leaves the order payable elsewhere.
    Registry &r = registry();
    if (m_underWay && r.open.value(m_orderId) == this)
        r.open.remove(m_orderId);
    r.roads.removeOne(this);
}

bool PaymentRoad::attemptOpen(const QString &orderId)
{
    return !orderId.isEmpty() && registry().open.contains(orderId);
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

QString PaymentRoad::notStartedText()
{
    return QStringLiteral("支付请求失败，请稍后在订单中支付");
}

QString PaymentRoad::tradeMismatchText()
{
    return QStringLiteral("支付信息与订单不符，未支付");
}

QString PaymentRoad::unknownStateText()
{
    return QStringLiteral("无法确认订单状态，请在订单中查看");
}

QString PaymentRoad::chargePendingText()
{
    return QStringLiteral("支付结果确认中，请稍后在订单中查看");
}

QString PaymentRoad::restToPayText()
{
    return QStringLiteral("该订单已使用电子券，请支付余额");
}

bool PaymentRoad::charged() const
{
    return registry().charged.contains(m_orderId);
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
    Registry &r = registry();
    m_underWay = true;
    m_attempt = ++r.lastAttempt;
    m_atSheet = false;
    m_sheetShown = false;
    r.open.insert(m_orderId, this);
    m_host.attemptChanged(true);
}

void PaymentRoad::end()
{
    if (!m_underWay)
        return;
    m_underWay = false;
    m_atSheet = false;
    m_awaited = 0;
    m_cancelling = false;
    Registry &r = registry();
    if (r.open.value(m_orderId) == this)
        r.open.remove(m_orderId);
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
        // Nothing to pay: a coupon would be spent for nothing.
        if (*due == 0 && m_coupon.hasCoupon() && !m_couponSpent) {
            m_coupon.drop();
            m_host.amountChanged();
            m_host.couponDropped(QStringLiteral("该订单无需使用电子券"));
        }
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

bool PaymentRoad::pay(PayWay payWay)
{
    if (m_underWay || m_paid || m_closed)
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
        m_host.sendCouponSpend(m_orderId, m_coupon.evcnId(), m_coupon.zeroStatus());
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
    if (m_orderId.isEmpty() || m_underWay || m_paid || m_closed || charged())
        return;
    begin();
    m_way = PayNone;
    cancelAfter(Claim::Failed);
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
    case kCancel:
        // Cancelled, or cancelled before; anything else is read back.
        takeCancel(Values::errCodeIsZero(answer) ? CancelAnswer::Confirmed
                   : saysNo(answer)              ? CancelAnswer::Refused
                                                 : CancelAnswer::Unknown);
        break;
    case kUnpaidBack:
    case kPaidBack:
        takeReadBack(requestCode, answer);
        break;
    case kPaidAside:
        takePaidAside(answer);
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
        if (m_underWay)
            readBack(Claim::Paid, PayNone);
        break;
    case kCouponSpend:
        // The coupon may or may not be spent: the order says.
        if (m_underWay)
            readBack(Claim::SpendUnknown, m_way);
        break;
    case kCancel:
        takeCancel(CancelAnswer::Unknown);
        break;
    case kUnpaidBack:
    case kPaidBack:
        if (requestCode != m_awaited)
            break;
        stateUnknown();
        break;
    case kPaidAside:
        m_asideReading = false;
        break;
    default:
        if (!m_underWay)
            break;
        m_host.say(QStringLiteral("网络不给力，请稍候重试"), 2);
        end();
        break;
    }
}

void PaymentRoad::takeTrade(const QVariant &answer)
{
    if (!m_underWay)
        return;
    const std::optional<QVariantMap> trade = AlipayTrade::fromAnswer(answer);
    if (!trade || !AlipayTrade::checkAlipayDict(trade)) {
        if (payRefused(answer)) {
            refused(refusalText(answer));
            return;
        }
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
    m_atSheet = true;
    m_host.payAlipay(signature.orderString);
}

void PaymentRoad::sheetShown(quint64 attempt)
{
    if (m_underWay && m_atSheet && attempt == m_attempt)
        m_sheetShown = true;
}

void PaymentRoad::notStarted()
{
    // No sheet came up: nothing was paid and the user chose nothing; the order stays unpaid.
    end();
    m_host.say(notStartedText(), 2);
}

void PaymentRoad::alipayResult(int resultStatus, quint64 attempt)
{
    if (!m_underWay || !m_atSheet || attempt != m_attempt)
        return;
    m_atSheet = false;
    switch (resultStatus) {
    case 9000:
        readBack(Claim::Paid, PayAli);
        break;
    case 6001:
        // Cancelled by the user: the order stays open for another try.
        end();
        break;
    default:
        if (!m_sheetShown)
            notStarted();
        else
            readBack(Claim::Failed, PayAli);
        break;
    }
}

bool PaymentRoad::takeReceiver(const QVariant &answer)
{
    if (!m_underWay)
        return true;
    const PaymentAnswers::Receiver read = PaymentAnswers::readReceiver(answer);
    switch (read.kind) {
    case PaymentAnswers::Receiver::Kind::TimeOver:
        refused(QStringLiteral("该订单已过期"));
        return false;
    case PaymentAnswers::Receiver::Kind::NoTransaction:
        if (payRefused(answer)) {
            refused(refusalText(answer));
            return true;
        }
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
    registry().transactions.insert(read.tn, Registry::Transaction{m_orderId, this, m_attempt});
    m_atSheet = true;
    m_host.payUnionPay(read.tn);
    return true;
}

void PaymentRoad::routeUnionPayResult(const QString &tn, const QString &code)
{
    const Registry &r = registry();
    const auto found = r.transactions.constFind(tn);
    if (tn.isEmpty() || found == r.transactions.cend()) {
        // Issued before this run, or never: no attempt to settle.
        qCDebug(lcPayment).noquote() << "UnionPay result" << code << "for a transaction no payment attempt holds: dropped";
        return;
    }
    const Registry::Transaction issued = *found;
    for (PaymentRoad *road : r.roads) {
        if (road == issued.road && road->m_underWay && road->m_atSheet && road->m_attempt == issued.attempt) {
            road->unionPayResult(code);
            return;
        }
    }
    // Its attempt is over: the result cancels nothing. The road holding the order (the one with
    // an attempt open on it, else the newest) looks whether the order is paid now.
    PaymentRoad *holder = r.open.value(issued.orderId);
    for (auto it = r.roads.crbegin(); !holder && it != r.roads.crend(); ++it)
        if ((*it)->m_orderId == issued.orderId)
            holder = *it;
    if (holder)
        holder->readBackAside();
}

void PaymentRoad::unionPayResult(const QString &code)
{
    m_atSheet = false;
    if (code == QLatin1String("success"))
        readBack(Claim::Paid, PayBank);
    else if (!m_sheetShown)
        notStarted();
    else
        readBack(Claim::Failed, PayBank);
}

void PaymentRoad::readBackAside()
{
    if (m_asideReading || m_paid || m_orderId.isEmpty())
        return;
    m_asideReading = true;
    m_host.sendOrderList(kPaidAside, QStringLiteral("1"));
}

void PaymentRoad::takePaidAside(const QVariant &answer)
{
    if (!std::exchange(m_asideReading, false))
        return;
    // Only a paid order changes anything; an attempt under way finds it out by its own result.
    const PaymentAnswers::Listed listed = PaymentAnswers::findOrder(answer, m_orderId);
    if (!listed.found || m_underWay || m_paid)
        return;
    registry().charged.remove(m_orderId);
    m_paid = true;
    m_host.paid(PaidBy::ReadBack);
}

void PaymentRoad::takeZeroPrice(const QVariant &answer)
{
    if (!m_underWay)
        return;
    switch (PaymentAnswers::readZeroPrice(answer)) {
    case PaymentAnswers::ZeroPrice::Settled:
        end();
        m_paid = true;
        m_host.paid(PaidBy::ZeroPrice);
        break;
    case PaymentAnswers::ZeroPrice::Refused:
        refused(refusalText(answer));
        break;
    case PaymentAnswers::ZeroPrice::Unknown:
        // An answer that says nothing is no success: what does the server hold?
        readBack(Claim::Paid, PayNone);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The order's state read back. An order only goes from unpaid to paid or to gone, so the unpaid
// list is read first and the paid list second, and only both answers decide: in the paid list
// it is paid, in the unpaid list alone unpaid, in neither gone.

void PaymentRoad::readBack(Claim claim, PayWay way)
{
    m_claim = claim;
    m_way = way;
    m_unpaid = {};
    m_awaited = kUnpaidBack;
    m_host.say(QStringLiteral("请稍候"), 0);
    m_host.sendOrderList(kUnpaidBack, QStringLiteral("0"));
}

void PaymentRoad::takeReadBack(int requestCode, const QVariant &answer)
{
    if (!m_underWay || requestCode != m_awaited)
        return;
    const PaymentAnswers::Listed listed = PaymentAnswers::findOrder(answer, m_orderId);
    if (!listed.readable) {
        stateUnknown();
        return;
    }
    if (requestCode == kUnpaidBack) {
        m_unpaid = listed;
        m_awaited = kPaidBack;
        m_host.say(QStringLiteral("请稍候"), 0);
        m_host.sendOrderList(kPaidBack, QStringLiteral("1"));
        return;
    }
    m_awaited = 0;
    if (listed.found) {
        end();
        registry().charged.remove(m_orderId);
        m_paid = true;
        m_refusal.clear();
        const bool byCoupon = m_claim == Claim::SpendRefused || m_claim == Claim::SpendUnknown
                              || (m_claim == Claim::Cancelled && m_failure == Claim::SpendRefused);
        const bool byService = m_claim != Claim::Refused && (m_way == PayAli || m_way == PayBank);
        m_host.paid(byCoupon ? PaidBy::Coupon : !byService ? PaidBy::ReadBack : m_way == PayAli ? PaidBy::Alipay : PaidBy::UnionPay);
        return;
    }
    decide(std::exchange(m_unpaid, {}));
}

void PaymentRoad::decide(const PaymentAnswers::Listed &unpaid)
{
    switch (m_claim) {
    case Claim::Paid:
        end();
        if (!unpaid.found) {
            close(QStringLiteral("订单已过期或已取消"));
        } else if (m_way != PayNone) {
            // The service charged the buyer and the server has not booked it yet: no later
            // failure of this order cancels it.
            registry().charged.insert(m_orderId);
            m_host.say(chargePendingText(), 2);
        } else if (unpaid.timeover) {
            close(QStringLiteral("该订单已过期"));
        } else {
            m_host.say(QStringLiteral("订单尚未支付，请重试"), 2);
        }
        return;
    case Claim::Failed:
        m_failure = Claim::Failed;
        if (!unpaid.found) {
            // Closed already: nothing to cancel.
            end();
            tellFailure();
        } else if (charged()) {
            end();
            m_host.say(chargePendingText(), 2);
        } else {
            cancelAfter(Claim::Failed);
        }
        return;
    case Claim::SpendRefused:
        // Refused, yet the order may carry a coupon: this one (an earlier spend that answered too
        // late) or another. Then its rest is shown; only an order without one is given up.
        m_failure = Claim::SpendRefused;
        if (unpaid.found && OrderModel::carriesCoupon(unpaid.order)) {
            takeCarriedCoupon(unpaid.order, false);
        } else if (unpaid.found && !charged()) {
            cancelAfter(Claim::SpendRefused);
        } else {
            end();
            if (unpaid.found)
                m_host.say(chargePendingText(), 2);
            else
                tellFailure();
        }
        return;
    case Claim::SpendUnknown:
        if (!unpaid.found) {
            end();
            close(QStringLiteral("订单已过期或已取消"));
        } else if (OrderModel::carriesCoupon(unpaid.order)) {
            takeCarriedCoupon(unpaid.order, true);
        } else {
            end();
            m_host.say(QStringLiteral("电子券未使用，请重试"), 2);
        }
        return;
    case Claim::Cancelled:
        end();
        // Gone, or a cancel that may still land: the user gave the order up, and it is closed as
        // far as he is told (the orders tab lists it if the cancel never lands).
        if (!unpaid.found || std::exchange(m_cancelUnknown, false)) {
            tellFailure();
            return;
        }
        // The server refused the cancel: the order stays open, to be paid again.
        if (m_failure == Claim::SpendRefused) {
            m_coupon.drop();
            m_host.amountChanged();
            m_host.couponDropped(std::exchange(m_refusal, QString()));
        } else {
            m_host.say(m_way == PayAli ? QStringLiteral("支付失败") : QStringLiteral("失败"), 2);
        }
        return;
    case Claim::Refused: {
        end();
        const QString text = std::exchange(m_refusal, QString());
        // Cancelled or run out: the server takes no payment for it any more.
        if (!unpaid.found || unpaid.timeover)
            close(text);
        else
            m_host.say(text, 2);
        return;
    }
    }
}

void PaymentRoad::stateUnknown()
{
    end();
    // A cancel that may have landed leaves nothing to pay here: the orders tab tells.
    if (m_claim == Claim::Cancelled && std::exchange(m_cancelUnknown, false))
        close(unknownStateText());
    else
        m_host.say(unknownStateText(), 2);
}

void PaymentRoad::refused(const QString &text)
{
    m_refusal = text;
    readBack(Claim::Refused, m_way);
}

void PaymentRoad::close(const QString &text)
{
    m_closed = true;
    m_host.amountChanged();
    m_host.closed(text);
}

void PaymentRoad::cancelAfter(Claim failure)
{
    m_failure = failure;
    m_cancelling = true;
    m_cancelUnknown = false;
    m_host.say(QStringLiteral("请稍候"), 0);
    m_host.sendCancel(m_orderId);
}

void PaymentRoad::takeCancel(CancelAnswer answer)
{
    if (!m_underWay || !std::exchange(m_cancelling, false))
        return;
    if (answer != CancelAnswer::Confirmed) {
        // Refused (the order paid meanwhile?) or not known: the order says whether it is paid.
        m_cancelUnknown = answer == CancelAnswer::Unknown;
        readBack(Claim::Cancelled, m_way);
        return;
    }
    end();
    tellFailure();
}

void PaymentRoad::tellFailure()
{
    m_closed = true;
    if (m_failure == Claim::SpendRefused) {
        m_coupon.drop();
        m_host.amountChanged();
        m_host.couponRefused(std::exchange(m_refusal, QString()));
    } else {
        m_host.failed(m_way);
    }
}

// ---------------------------------------------------------------------------------------------
// The coupon spent on the order, first in the attempt.

void PaymentRoad::takeCarriedCoupon(const QVariant &order, bool goOnIfShown)
{
    const std::optional<Money::Cents> shown = rest();
    const std::optional<Money::Cents> owed = OrderModel::amountDue(order);
    // The list does not name the coupon: its share tells this one from another.
    const bool ours = m_coupon.hasCoupon() && m_coupon.share() > 0 && OrderModel::couponShare(order) == m_coupon.share();
    if (ours) {
        m_couponSpent = true;
    } else {
        m_coupon.drop();
        m_couponClosed = true;
    }
    m_serverRest = true;
    m_spentRest = owed;
    m_refusal.clear();
    end();
    m_host.amountChanged();
    if (goOnIfShown && ours && owed && owed == shown) {
        m_host.say({}, 0);
        pay(m_way);
        return;
    }
    m_host.restShown(restToPayText());
}

void PaymentRoad::takeCouponSpend(const QVariant &answer)
{
    if (!m_underWay)
        return;
    if (!Values::isMap(answer)) {
        readBack(Claim::SpendUnknown, m_way);
        return;
    }
    const OrderCoupon::SpendOutcome outcome = OrderCoupon::spendOutcome(answer);
    switch (outcome.kind) {
    case OrderCoupon::Spend::Spent: {
        const std::optional<Money::Cents> shown = rest();
        m_couponSpent = true;
        end();
        // The server's rest, where it gives one, is what is owed.
        if (outcome.rest) {
            m_serverRest = true;
            m_spentRest = outcome.rest;
        }
        m_host.amountChanged();
        const std::optional<Money::Cents> owed = rest();
        if (owed && *owed == 0) {
            m_paid = true;
            m_host.paid(PaidBy::Coupon);
        } else if (owed != shown) {
            m_host.restShown(restToPayText());
        } else {
            pay(m_way);
        }
        return;
    }
    case OrderCoupon::Spend::Refused:
        // The order says whether the refusal is the whole story.
        m_refusal = outcome.text;
        readBack(Claim::SpendRefused, m_way);
        return;
    case OrderCoupon::Spend::CouponVerdict:
        end();
        m_coupon.drop();
        m_host.amountChanged();
        m_host.couponDropped(outcome.text);
        return;
    case OrderCoupon::Spend::Unknown:
        readBack(Claim::SpendUnknown, m_way);
        return;
    }
}
