#pragma once
// The payment of one order, apart from the screen that shows it: the order's creation (or the
// unpaid order handed over), the amount due in cents, the dispatch to the zero-price, Alipay or
// UnionPay road, the answers and results of those roads, and the order's state read back from
// the server before a payment is called paid or failed.
//
// One attempt at a time for an order, in the whole app: from the payment request until its
// result is settled (a success or failure confirmed by the server, a refusal, a cancel, no
// answer), pay() refuses to start another, on this road or any other road of the same order. The
// road owns the amount due, the coupon put on the order and what rests to pay; the screen draws
// them. The road sends nothing itself: its Host sends the requests, hands the order to the
// payment services and shows what the road decides. Answers come back through takeAnswer() and
// takeNoAnswer() under the request codes below.
//
// The attempts are kept in one registry for the whole app: each UnionPay transaction number
// belongs to the attempt it was issued for, and a result reaches that attempt alone
// (routeUnionPayResult); an order a payment service said it charged, while the server still
// lists it unpaid, is never cancelled for the rest of the run.
//
// An order the server no longer takes payment for (cancelled, run out) is closed: the road pays
// nothing more on it. A payment request the server refuses is checked against the order read
// back: paid is paid, gone or run out is closed.
#include "core/base/CommandModel.h"
#include "core/base/Money.h"
#include "core/coupons/OrderCoupon.h"
#include "core/payment/PaymentAnswers.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <optional>

class PaymentRoad
{
public:
    enum class WayIn { OneShowing, Cart, UnpaidOrder };
    // The way to pay, as the payment screen and its way-to-pay row also hold it: a bank card
    // through UnionPay or Alipay.
    enum PayWay { PayNone = 0, PayBank = 1, PayAli = 2 };
    enum RequestCode {
        kOrderOne = 100,        // creation of a one-showing order
        kOrderCart = 110,       // creation of a cart order
        kAlipayTrade = 112,
        kUnionPayOne = 202,     // UnionPay receiver: one showing
        kUnionPayOrder = 212,   //                    an unpaid order
        kUnionPayCart = 222,    //                    cart rows
        kPayZero = 500,
        kUnpaidBack = 510,      // the order's state read back: unpaid list, then
        kPaidBack = 520,        //                               paid list
        kCreatedBack = 530,     // the unpaid list after a creation without a usable answer
        kCouponSpend = 540,     // the coupon spent on the order
        kCancel = 550,          // the order cancelled after a failure
        kPaidAside = 560,       // the paid list, for a result of an attempt that is over
    };
    // Who called the payment paid: the screen shows each as the road it came by.
    enum class PaidBy { Alipay, UnionPay, ZeroPrice, ReadBack, Coupon };

    class Host
    {
    public:
        virtual ~Host() = default;
        // The screen is on show: only then is a payment handed to a payment service.
        virtual bool onShow() const = 0;
        virtual void sendCreation(int requestCode, const QString &price, const QStringList &entries, const QString &num, bool isForce) = 0;
        // A payment call: the trade (amount empty), the receiver or the zero-price settlement.
        virtual void sendPayment(int requestCode, const QString &orderId, const QString &amount) = 0;
        // An orders list: status "0" unpaid, "1" paid.
        virtual void sendOrderList(int requestCode, const QString &status) = 0;
        // The cancel; its answer comes back under kCancel.
        virtual void sendCancel(const QString &orderId) = 0;
        // The coupon spent on the order; zeroStatus "1" when a rest remains to pay after it, "0"
        // when it covers the order.
        virtual void sendCouponSpend(const QString &orderId, const QString &evcnId, const QString &zeroStatus) = 0;
        // The order handed to a payment service for the attempt under way; the host tells the
        // road when the service's sheet is up (sheetShown) and hands it the result.
        virtual void payAlipay(const QString &orderString) = 0;
        virtual void payUnionPay(const QString &tn) = 0;
        virtual void askCloseShowing(int requestCode) = 0;
        // No order came of the creation (or none can be found): the user may try again.
        virtual void offerCreateAgain() = 0;
        virtual void orderCreated(bool cart) = 0;
        // The amount due, the coupon or the rest changed.
        virtual void amountChanged() = 0;
        virtual void attemptChanged(bool underWay) = 0;
        // A progress text (seconds 0: until hidden) or, waiting for an answer, "请稍候".
        virtual void say(const QString &text, int seconds) = 0;
        virtual void paid(PaidBy by) = 0;
        // The payment failed and the order is closed: the failure page.
        virtual void failed(PayWay way) = 0;
        // The server holds the order closed (cancelled, run out) and said so: nothing is paid on
        // it any more.
        virtual void closed(const QString &text) = 0;
        // The server refused the coupon on this order, and the order read back carries no coupon:
        // the order is cancelled, the coupon is off it.
        virtual void couponRefused(const QString &text) = 0;
        // A verdict on the coupon itself (run out, used, unknown), or no coupon for an order that
        // owes nothing: it is off the order, which owes its amount due again.
        virtual void couponDropped(const QString &text) = 0;
        // A coupon is on the order (this one, or one an earlier spend left there): the coupon row
        // is closed and the rest the server holds is shown; the user pays it with a new tap.
        virtual void restShown(const QString &text) = 0;
    };

    PaymentRoad(Host &host, WayIn wayIn, QList<QSharedPointer<CommandModel>> items, std::optional<Money::Cents> amountDue,
                const QString &orderId = {}, const QString &orderNum = {});
    ~PaymentRoad();
    PaymentRoad(const PaymentRoad &) = delete;
    PaymentRoad &operator=(const PaymentRoad &) = delete;

    WayIn wayIn() const { return m_wayIn; }
    const QList<QSharedPointer<CommandModel>> &items() const { return m_items; }
    const QString &orderId() const { return m_orderId; }
    const QString &orderNum() const { return m_orderNum; }
    // The amount due when the screen opened (the server's, once it has priced the order), and
    // what remains after the coupon (the server's rest once a coupon is on the order); none while
    // it cannot be read.
    std::optional<Money::Cents> amountDue() const { return m_coupon.amountDue(); }
    std::optional<Money::Cents> rest() const { return m_serverRest ? m_spentRest : m_coupon.rest(); }
    bool underWay() const { return m_underWay; }
    // The order is cancelled or run out (or its cancel was sent and may have landed).
    bool closed() const { return m_closed; }
    // The attempt under way (or the last one): the ticket of its payment service's answers.
    quint64 attempt() const { return m_attempt; }
    // An attempt of another road holds the order.
    bool heldElsewhere() const;
    static bool attemptOpen(const QString &orderId);
    static QString orderBusyText();

    // The coupon to spend on the order before the rest is paid ("" none); the payment spends it
    // first, in the same attempt. Its value comes off the amount due, whatever the order in which
    // the creation and the check answer.
    const QString &coupon() const { return m_coupon.evcnId(); }
    bool couponSpent() const { return m_couponSpent; }
    // A coupon may still be put on the order or taken off it: the order owes something, none is
    // spent on it and it came with none.
    bool couponOpen() const { return !m_couponSpent && !m_couponClosed && !m_closed && amountDue() != Money::Cents(0); }
    // The order came with a coupon of its own: the server takes no second one.
    void closeCoupon() { m_couponClosed = true; }
    // A coupon checked against the order's cities: a usable one replaces the one before.
    EvcnModel::Verdict takeCoupon(const EvcnModel &coupon, const QStringList &showingCityIds);
    void dropCoupon();

    // Creates the order of a showing or of cart rows (an unpaid order exists already).
    void start();
    void createAgain(bool isForce);
    // The user's new try after offerCreateAgain: the server is asked first whether it made the
    // order after all (a late creation may have); only when it holds none is the order created.
    void retryCreation();

    // Starts a payment by the way chosen; false when none started (one under way, the order paid
    // or closed, no order yet, no amount, no way for an amount above zero: the text shown says
    // so, except while under way, paid or closed).
    bool pay(PayWay payWay);
    // The payment service's sheet of that attempt is up: the user sees the order and chooses.
    // A failure without a sheet started nothing: the order stays unpaid.
    void sheetShown(quint64 attempt);
    // The Alipay result of that attempt.
    void alipayResult(int resultStatus, quint64 attempt);
    // A UnionPay result as it returns to the app: it goes to the attempt its transaction number
    // was issued for. A result for an attempt that is over (ended, or its screen gone) cancels
    // nothing: the road holding that order, if any, reads the paid orders back. A number no
    // attempt of this run holds is dropped.
    static void routeUnionPayResult(const QString &tn, const QString &code);
    // The order is given up: cancelled on the server (nothing is sent without an order, while a
    // payment is under way, for a closed order, or for an order a payment service said it
    // charged), then the failure page once the cancel is confirmed, or once it is not known to
    // have failed (no answer) and the order read back is not paid.
    void cancel();

    // Answers to the Host's requests. takeAnswer returns false when the answer must not install
    // the UnionPay result block (an expired order's receiver answer).
    bool takeAnswer(int requestCode, const QVariant &answer);
    void takeNoAnswer(int requestCode);

    static QString creationFailedText();
    static QString payRequestFailedText();
    static QString notStartedText();
    static QString tradeMismatchText();
    static QString unknownStateText();
    static QString chargePendingText();
    static QString restToPayText();

private:
    // What the order read back is to confirm: a payment, a failure, a coupon spend the server
    // refused or did not answer, a cancel the server did not confirm, a payment request the
    // server refused.
    enum class Claim { Paid, Failed, SpendRefused, SpendUnknown, Cancelled, Refused };
    // The cancel's answer: confirmed, refused (the server said it did not cancel), or none that
    // says either (no answer, or one that cannot be read).
    enum class CancelAnswer { Confirmed, Refused, Unknown };
    void takeCreation(int requestCode, const QVariant &answer);
    void takeCreatedBack(const QVariant &answer);
    void takeTrade(const QVariant &answer);
    bool takeReceiver(const QVariant &answer);
    void unionPayResult(const QString &code);
    void notStarted();
    void takeZeroPrice(const QVariant &answer);
    void takeReadBack(int requestCode, const QVariant &answer);
    void decide(const PaymentAnswers::Listed &unpaid);
    void takeCouponSpend(const QVariant &answer);
    void takeCancel(CancelAnswer answer);
    // The server refused the payment request: what the order read back says decides.
    void refused(const QString &text);
    // The order's state could not be read back.
    void stateUnknown();
    void close(const QString &text);
    void readBackAside();
    void takePaidAside(const QVariant &answer);
    void adopt(const QString &orderId, const QString &orderNum, std::optional<Money::Cents> due);
    void readBack(Claim claim, PayWay way);
    // The unpaid order carries a coupon: its rest is what is owed. Paid at once only after a
    // spend without an answer that left this coupon on it for the rest shown; otherwise shown.
    void takeCarriedCoupon(const QVariant &order, bool goOnIfShown);
    // Cancels the order after a failure (a payment's or a spend's); the failure is told once the
    // server confirms the cancel.
    void cancelAfter(Claim failure);
    void tellFailure();
    bool charged() const;
    void begin();
    void end();

    Host &m_host;
    WayIn m_wayIn;
    QList<QSharedPointer<CommandModel>> m_items;
    OrderCoupon m_coupon;                      // the amount due and the coupon on it
    bool m_serverRest = false;                 // a coupon is on the order: the server's rest counts
    std::optional<Money::Cents> m_spentRest;   // what the server says rests then
    QString m_orderId;
    QString m_orderNum;
    bool m_underWay = false;
    bool m_paid = false;
    bool m_couponSpent = false;
    bool m_couponClosed = false;
    QString m_refusal;         // the refused spend's or payment's text, until the order is read back
    bool m_retrying = false;   // the unpaid orders are read back for the user's new try
    PayWay m_way = PayNone;
    quint64 m_attempt = 0;
    bool m_atSheet = false;      // the attempt waits for its payment service's result
    bool m_sheetShown = false;   // and the service's sheet came up
    Claim m_claim = Claim::Paid;
    Claim m_failure = Claim::Failed;   // what a cancel under way follows
    int m_awaited = 0;                 // the read-back list awaited (its request code), 0 none
    PaymentAnswers::Listed m_unpaid;   // the unpaid list's verdict, until the paid list answers
    bool m_cancelling = false;
    bool m_cancelUnknown = false;   // the cancel's answer did not say whether it landed
    bool m_closed = false;
    bool m_asideReading = false;
};
