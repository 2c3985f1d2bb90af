// The payment of one order driven without a screen: a host that records what the road asks for
// and answers given by hand, for the three ways in.
#include "core/base/Money.h"
#include "core/base/Values.h"
#include "core/payment/PaymentRoad.h"

#include <QTest>

#include <memory>

namespace {

QVariant json(const char *text)
{
    return Values::fromJson(QByteArray(text));
}

// A payment call's answer: the raw text under "key".
QVariant raw(const char *text)
{
    return QVariantMap{{QStringLiteral("key"), QString::fromUtf8(text)}};
}

QSharedPointer<CommandModel> showing(const QString &castdetail, const QString &time, const QString &card)
{
    auto item = QSharedPointer<CommandModel>::create();
    item->command2 = QStringLiteral("2030-01-02");
    item->command3 = time;
    item->command4 = card;
    item->command5 = QStringLiteral("10");
    item->command8 = QStringLiteral("院线一台");
    item->command10 = castdetail;
    item->command11 = QStringLiteral("1");
    return item;
}

// An unpaid (or paid) list holding one order of the two showings below.
QVariant listWith(int orderId, const char *status = "0", const char *firstTime = "19:30")
{
    const auto detail = [](const char *time, int card) {
        return QVariantMap{{"castdate", "2030-01-02"}, {"castnum", time}, {"channel", "院线一台"}, {"cityId", 1},
                           {"smartCard", QVariantMap{{"id", card}}}};
    };
    const QVariantMap order{{"orderid", orderId}, {"ordernum", QString::number(20300102000000 + orderId)},
                            {"price", 20}, {"evcnPrice", 5}, {"payPrice", 15}, {"status", status},
                            {"orderDetails", QVariantList{detail(firstTime, 1), detail("21:00", 2)}}};
    return QVariantList{QVariantMap{{"errCode", 0}, {"orders", QVariantList{order}}}};
}

const QVariant kEmptyList = QVariantList{QVariantMap{{"errCode", 0}, {"orders", QVariantList{}}}};

// An orders list holding order 9 alone, its coupon share and rest in yuan.
QVariant listWithCoupon(double evcnPrice, double payPrice)
{
    const QVariantMap order{{"orderid", 9}, {"price", 15}, {"evcnPrice", evcnPrice}, {"payPrice", payPrice}};
    return QVariantList{QVariantMap{{"errCode", 0}, {"orders", QVariantList{order}}}};
}

// A coupon of the wallet, valid in city 1.
EvcnModel coupon(const QString &id, qint64 cents)
{
    return EvcnModel(QVariantMap{{"evcnId", id}, {"epkPerval", Money::yuan(cents)}, {"useStatus", 0}, {"overTimeTag", 0},
                                 {"cityIdList", "1"}});
}

struct Host : PaymentRoad::Host
{
    QStringList asked;   // what the road asked for, in order
    QStringList said;
    int paidCount = 0;
    int failedCount = 0;
    bool shown = true;

    bool onShow() const override { return shown; }
    void sendCreation(int code, const QString &price, const QStringList &entries, const QString &num, bool force) override
    {
        asked << QStringLiteral("create %1 %2 %3 %4%5").arg(code).arg(price, num, entries.join(u'|'), force ? QStringLiteral(" forced") : QString());
    }
    void sendPayment(int code, const QString &orderId, const QString &amount) override
    {
        asked << QStringLiteral("pay %1 %2 %3").arg(code).arg(orderId, amount).trimmed();
    }
    void sendOrderList(int code, const QString &status) override { asked << QStringLiteral("list %1 %2").arg(code).arg(status); }
    void sendCancel(const QString &orderId) override { asked << QStringLiteral("cancel ") + orderId; }
    void sendCouponSpend(const QString &orderId, const QString &evcnId, const QString &zeroStatus) override
    {
        asked << QStringLiteral("spend %1 %2 %3").arg(orderId, evcnId, zeroStatus);
    }
    void couponRefused(const QString &text) override { said << QStringLiteral("refused ") + text; }
    void couponDropped(const QString &text) override { said << QStringLiteral("dropped ") + text; }
    void payAlipay(const QString &) override { asked << QStringLiteral("alipay"); }
    void payUnionPay(const QString &tn) override { asked << QStringLiteral("unionpay ") + tn; }
    void askCloseShowing(int code) override { asked << QStringLiteral("close %1").arg(code); }
    void offerCreateAgain() override { asked << QStringLiteral("offer"); }
    void orderCreated(bool cart) override { asked << (cart ? QStringLiteral("created cart") : QStringLiteral("created")); }
    void amountChanged() override {}
    void attemptChanged(bool) override {}
    void say(const QString &text, int) override { said << text; }
    void paid(PaymentRoad::PaidBy) override { ++paidCount; }
    void failed(PaymentRoad::PayWay) override { ++failedCount; }
};

} // namespace

class TestPaymentRoad : public QObject
{
    Q_OBJECT

    const QList<QSharedPointer<CommandModel>> cartRows{showing("71", "19:30", "1"), showing("72", "21:00", "2")};

private slots:
    // The three ways in: what is created, and for how much.
    void waysIn()
    {
        Host host;
        PaymentRoad one(host, PaymentRoad::WayIn::OneShowing, {showing("70", "19:30", "1")}, 1000);
        one.start();
        PaymentRoad cart(host, PaymentRoad::WayIn::Cart, cartRows, 2000);
        cart.start();
        PaymentRoad unpaid(host, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        unpaid.start();
        QCOMPARE(host.asked, (QStringList{"create 100 10 1 [70, 1, 1]", "create 110 20.00 2 [71, 1, 1]|[72, 1, 2]"}));

        // The server's price wins; a cart's order is announced.
        cart.takeAnswer(PaymentRoad::kOrderCart, json(R"([{"errCode":"0","orderId":3,"orderNum":"20300102000003","price":18}])"));
        QCOMPARE(cart.orderId(), "3");
        QCOMPARE(cart.rest(), 1800);
        QCOMPARE(host.asked.last(), "created cart");

        // Against a server whose answer has no price, the amount stays the one handed over.
        one.takeAnswer(PaymentRoad::kOrderOne, json(R"([{"errCode":0,"orderId":4,"orderNum":"20300102000004"}])"));
        QCOMPARE(one.rest(), 1000);

        host.asked.clear();
        QVERIFY(unpaid.pay(PaymentRoad::PayBank));
        QVERIFY(cart.pay(PaymentRoad::PayAli));
        QVERIFY(one.pay(PaymentRoad::PayBank));
        QCOMPARE(host.asked, (QStringList{"pay 212 9 15.00", "pay 112 3", "pay 202 4 10.00"}));
    }

    // A coupon on the order is spent first, in the same attempt; then the rest is paid, or the
    // purchase ends. Without a usable answer, or refused, the order says what became of the
    // coupon: a refusal cancels only an order that does not carry this coupon.
    void couponSpentFirst_data()
    {
        QTest::addColumn<qint64>("value");              // the coupon's, in cents; the order owes 1500
        QTest::addColumn<int>("way");
        QTest::addColumn<QByteArray>("spendAnswer");   // empty: no answer
        QTest::addColumn<QVariant>("paidList");         // the lists read back, when asked (invalid: no answer)
        QTest::addColumn<QVariant>("unpaidList");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("paid");
        QTest::addColumn<QString>("said");
        QTest::addColumn<qint64>("restAfter");
        QTest::addColumn<bool>("couponKept");
        const QVariant none;
        const QByteArray oneAnOrder(R"({"errCode":-1,"msg":"每张订单限用一张电子券"})");
        const QString failed = QString::fromUtf8("refused 电子券支付失败!");
        QTest::newRow("covers the order") << qint64(2000) << int(PaymentRoad::PayNone) << QByteArray(R"({"errCode":"0","msgStatus":3})")
                                          << none << none << QStringList{"spend 9 C1 0"} << 1 << QString() << qint64(0) << true;
        QTest::newRow("the rest by Alipay") << qint64(1000) << int(PaymentRoad::PayAli) << QByteArray(R"({"errCode":0,"msgStatus":3})")
                                            << none << none << QStringList{"spend 9 C1 1", "pay 112 9"} << 0 << QString() << qint64(500) << true;
        QTest::newRow("refused for the order") << qint64(1000) << int(PaymentRoad::PayBank) << oneAnOrder << kEmptyList << listWithCoupon(1, 14)
                                               << QStringList{"spend 9 C1 1", "list 520 1", "list 510 0", "cancel 9"} << 0 << failed
                                               << qint64(1500) << false;
        QTest::newRow("refused, this coupon on the order") << qint64(1000) << int(PaymentRoad::PayAli) << oneAnOrder << kEmptyList
                                                           << listWithCoupon(10, 5)
                                                           << QStringList{"spend 9 C1 1", "list 520 1", "list 510 0", "pay 112 9"} << 0
                                                           << QString() << qint64(500) << true;
        QTest::newRow("refused, the order paid") << qint64(2000) << int(PaymentRoad::PayNone)
                                                 << QByteArray(R"({"errCode":-1,"msg":"订单已支付"})") << listWith(9, "1") << none
                                                 << QStringList{"spend 9 C1 0", "list 520 1"} << 1 << QString() << qint64(0) << true;
        QTest::newRow("refused, the orders cannot be read") << qint64(1000) << int(PaymentRoad::PayAli) << oneAnOrder << none << none
                                                            << QStringList{"spend 9 C1 1", "list 520 1"} << 0 << PaymentRoad::unknownStateText()
                                                            << qint64(500) << true;
        QTest::newRow("coupon used") << qint64(1000) << int(PaymentRoad::PayBank) << QByteArray(R"({"errCode":0,"msgStatus":1})") << none
                                     << none << QStringList{"spend 9 C1 1"} << 0 << QString::fromUtf8("dropped 电子券已被使用") << qint64(1500)
                                     << false;
        QTest::newRow("no answer, spent") << qint64(1000) << int(PaymentRoad::PayAli) << QByteArray() << none << listWithCoupon(10, 5)
                                          << QStringList{"spend 9 C1 1", "list 550 0", "pay 112 9"} << 0 << QString() << qint64(500) << true;
        QTest::newRow("no answer, not spent") << qint64(1000) << int(PaymentRoad::PayAli) << QByteArray("<html>") << none << listWithCoupon(0, 15)
                                              << QStringList{"spend 9 C1 1", "list 550 0"} << 0 << QString::fromUtf8("电子券未使用，请重试")
                                              << qint64(500) << true;
        QTest::newRow("no answer, order paid") << qint64(2000) << int(PaymentRoad::PayNone) << QByteArray() << listWith(9, "1") << kEmptyList
                                               << QStringList{"spend 9 C1 0", "list 550 0", "list 520 1"} << 1 << QString() << qint64(0) << true;
    }

    void couponSpentFirst()
    {
        QFETCH(qint64, value);
        QFETCH(int, way);
        QFETCH(QByteArray, spendAnswer);
        QFETCH(QVariant, paidList);
        QFETCH(QVariant, unpaidList);
        Host host;
        PaymentRoad road(host, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        QCOMPARE(road.takeCoupon(coupon("C1", value), {"1"}), EvcnModel::Verdict::Usable);
        QVERIFY(road.pay(way));
        QVERIFY(!road.pay(way));
        if (spendAnswer.isEmpty())
            road.takeNoAnswer(PaymentRoad::kCouponSpend);
        else
            road.takeAnswer(PaymentRoad::kCouponSpend, Values::fromJson(spendAnswer));
        // The lists read back, each once, in the order asked.
        for (qsizetype answered = 1; answered < host.asked.size(); ++answered) {
            const QString last = host.asked.at(answered);
            if (last == "list 550 0")
                road.takeAnswer(PaymentRoad::kCouponBack, unpaidList);
            else if (last == "list 510 0")
                road.takeAnswer(PaymentRoad::kUnpaidBack, unpaidList);
            else if (last == "list 520 1" && paidList.isValid())
                road.takeAnswer(PaymentRoad::kPaidBack, paidList);
            else if (last == "list 520 1")
                road.takeNoAnswer(PaymentRoad::kPaidBack);
        }
        QTEST(host.asked, "asked");
        QTEST(host.paidCount, "paid");
        QFETCH(QString, said);
        if (!said.isEmpty())
            QCOMPARE(host.said.last(), said);
        QTEST(road.rest().value_or(-1), "restAfter");
        QFETCH(bool, couponKept);
        QCOMPARE(road.coupon().isEmpty(), !couponKept);
        QCOMPARE(host.failedCount, 0);
    }

    // A creation answer that comes after a coupon was accepted keeps the coupon off the server's
    // price.
    void lateCreationKeepsTheCoupon()
    {
        Host host;
        PaymentRoad cart(host, PaymentRoad::WayIn::Cart, cartRows, 2000);
        cart.start();
        cart.takeCoupon(coupon("C1", 500), {"1"});
        QCOMPARE(cart.rest(), 1500);
        cart.takeAnswer(PaymentRoad::kOrderCart, json(R"([{"errCode":"0","orderId":3,"orderNum":"20300102000003","price":18}])"));
        QCOMPARE(cart.amountDue(), 1800);
        QCOMPARE(cart.rest(), 1300);
        QCOMPARE(cart.coupon(), "C1");
    }

    // One attempt per order whichever road opens it; a road that goes leaves the order payable;
    // an answer for a screen not on show hands nothing to a payment service.
    void oneAttemptPerOrder()
    {
        Host first, second;
        auto one = std::make_unique<PaymentRoad>(first, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        PaymentRoad other(second, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        QVERIFY(one->pay(PaymentRoad::PayAli));
        QVERIFY(other.heldElsewhere());
        QVERIFY(!other.pay(PaymentRoad::PayAli));
        QCOMPARE(second.said.last(), PaymentRoad::orderBusyText());
        one->takeAnswer(PaymentRoad::kAlipayTrade, raw(R"({"errCode":-1,"msg":"x"})"));
        QVERIFY(other.pay(PaymentRoad::PayBank));   // the first attempt ended
        second.shown = false;
        other.takeAnswer(PaymentRoad::kUnionPayOrder, raw(R"({"errCode":0,"tn":"123"})"));
        QCOMPARE(second.asked, (QStringList{"pay 212 9 15.00", "list 520 1"}));   // no sheet: read back
        QVERIFY(!one->pay(PaymentRoad::PayAli));
        other.takeAnswer(PaymentRoad::kPaidBack, kEmptyList);
        other.takeAnswer(PaymentRoad::kUnpaidBack, listWith(9));
        QVERIFY(!other.underWay());
        QVERIFY(one->pay(PaymentRoad::PayAli));
        one.reset();
        QVERIFY(!PaymentRoad::attemptOpen("9"));
    }

    // One attempt at a time: until its result is settled nothing else is sent.
    void oneAttemptAtATime()
    {
        Host host;
        PaymentRoad road(host, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        QVERIFY(road.pay(PaymentRoad::PayAli));
        QVERIFY(!road.pay(PaymentRoad::PayAli));
        QVERIFY(!road.pay(PaymentRoad::PayBank));
        road.takeAnswer(PaymentRoad::kAlipayTrade, raw(R"({"errCode":-1,"msg":"订单已支付"})"));
        QCOMPARE(host.said.last(), "订单已支付");
        QVERIFY(!road.underWay());
        QVERIFY(road.pay(PaymentRoad::PayBank));
        road.takeAnswer(PaymentRoad::kUnionPayOrder, raw(R"({"errCode":0,"tn":"123"})"));
        QVERIFY(!road.pay(PaymentRoad::PayBank));
        road.unionPayResult("cancel");
        QVERIFY(!road.pay(PaymentRoad::PayBank));   // the read-back is part of the attempt
        QCOMPARE(host.asked, (QStringList{"pay 112 9", "pay 212 9 15.00", "unionpay 123", "list 520 1"}));
    }

    // A service's result is checked with the server: paid only when it holds the order paid;
    // cancelled only when it holds it unpaid; nothing decided when it does not answer.
    void resultsReadBack_data()
    {
        QTest::addColumn<bool>("servicePaid");
        QTest::addColumn<QVariant>("paidList");     // invalid: no answer
        QTest::addColumn<QVariant>("unpaidList");
        QTest::addColumn<QStringList>("after");     // asked after the service's result
        QTest::addColumn<int>("paid");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("said");
        QTest::newRow("paid, held paid") << true << listWith(9, "1") << QVariant() << QStringList{"list 520 1"} << 1 << 0 << "请稍候";
        QTest::newRow("paid, held unpaid") << true << kEmptyList << listWith(9) << QStringList{"list 520 1", "list 510 0"} << 0 << 0
                                           << "订单尚未支付，请重试";
        QTest::newRow("failed, held paid") << false << listWith(9, "1") << QVariant() << QStringList{"list 520 1"} << 1 << 0 << "请稍候";
        QTest::newRow("failed, held unpaid") << false << kEmptyList << listWith(9) << QStringList{"list 520 1", "list 510 0", "cancel 9"}
                                             << 0 << 1 << "请稍候";
        QTest::newRow("failed, no answer") << false << QVariant() << QVariant() << QStringList{"list 520 1"} << 0 << 0
                                           << PaymentRoad::unknownStateText();
    }

    void resultsReadBack()
    {
        QFETCH(bool, servicePaid);
        QFETCH(QVariant, paidList);
        QFETCH(QVariant, unpaidList);
        Host host;
        PaymentRoad road(host, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        QVERIFY(road.pay(PaymentRoad::PayBank));
        road.takeAnswer(PaymentRoad::kUnionPayOrder, raw(R"({"errCode":0,"tn":"123"})"));
        host.asked.clear();
        road.unionPayResult(servicePaid ? "success" : "fail");
        if (!paidList.isValid())
            road.takeNoAnswer(PaymentRoad::kPaidBack);
        else
            road.takeAnswer(PaymentRoad::kPaidBack, paidList);
        if (unpaidList.isValid())
            road.takeAnswer(PaymentRoad::kUnpaidBack, unpaidList);
        QTEST(host.asked, "after");
        QTEST(host.paidCount, "paid");
        QTEST(host.failedCount, "failed");
        QTEST(host.said.last(), "said");
        QVERIFY(!road.underWay());
    }

    // A creation without a usable answer reads the unpaid orders back and goes on with the order
    // the server made; without one there, nothing is made again by itself.
    void creationWithoutAnswer_data()
    {
        QTest::addColumn<QVariant>("answer");   // invalid: none came
        QTest::addColumn<QVariant>("unpaid");
        QTest::addColumn<QString>("orderId");
        QTest::newRow("lost, order made") << QVariant() << listWith(12) << "12";
        QTest::newRow("garbled id, order made") << json(R"([{"errCode":0,"orderId":"12abc","orderNum":"1"}])") << listWith(12) << "12";
        QTest::newRow("lost, no order") << QVariant() << kEmptyList << "";
        QTest::newRow("lost, only an order of other showings") << QVariant() << listWith(13, "0", "20:00") << "";
    }

    void creationWithoutAnswer()
    {
        QFETCH(QVariant, answer);
        QFETCH(QVariant, unpaid);
        QFETCH(QString, orderId);
        Host host;
        PaymentRoad cart(host, PaymentRoad::WayIn::Cart, cartRows, 2000);
        cart.start();
        if (answer.isValid())
            cart.takeAnswer(PaymentRoad::kOrderCart, answer);
        else
            cart.takeNoAnswer(PaymentRoad::kOrderCart);
        QCOMPARE(host.asked.last(), "list 530 0");
        cart.takeAnswer(PaymentRoad::kCreatedBack, unpaid);
        QCOMPARE(cart.orderId(), orderId);
        QCOMPARE(host.asked.count("created cart"), orderId.isEmpty() ? 0 : 1);
        QCOMPARE(host.asked.count(QStringLiteral("create 110 20.00 2 [71, 1, 1]|[72, 1, 2]")), 1);
        if (!orderId.isEmpty()) {
            QCOMPARE(cart.rest(), 1500);   // what the order still owes
            return;
        }
        // Only the user's new try creates again, once the server still holds no such order.
        QCOMPARE(host.asked.last(), "offer");
        cart.retryCreation();
        QCOMPARE(host.asked.last(), "list 530 0");
        cart.takeAnswer(PaymentRoad::kCreatedBack, kEmptyList);
        QCOMPARE(host.asked.count(QStringLiteral("create 110 20.00 2 [71, 1, 1]|[72, 1, 2]")), 2);
    }

    // A new try after a late creation finds the order the server made meanwhile; when the orders
    // cannot be read, the try is offered again.
    void newTryReadsBackFirst()
    {
        Host host;
        PaymentRoad cart(host, PaymentRoad::WayIn::Cart, cartRows, 2000);
        cart.start();
        cart.takeNoAnswer(PaymentRoad::kOrderCart);
        cart.takeNoAnswer(PaymentRoad::kCreatedBack);
        QCOMPARE(host.asked, (QStringList{"create 110 20.00 2 [71, 1, 1]|[72, 1, 2]", "list 530 0", "offer"}));
        cart.retryCreation();
        cart.takeAnswer(PaymentRoad::kCreatedBack, listWith(14));
        QCOMPARE(cart.orderId(), "14");
        QCOMPARE(host.asked.mid(3), (QStringList{"list 530 0", "created cart"}));
    }

    // A trade that is not this order's, or not for what it owes, is never signed.
    void tradeChecked_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("fee");
        QTest::newRow("another order") << "20300102000001" << "15.00";
        QTest::newRow("another amount") << "20300102000009" << "0.01";
        QTest::newRow("a second, smaller amount") << "20300102000009" << "15.00%22%26total_fee%3D%220.01";
    }

    void tradeChecked()
    {
        QFETCH(QString, number);
        QFETCH(QString, fee);
        Host host;
        PaymentRoad road(host, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        QVERIFY(road.pay(PaymentRoad::PayAli));
        const QString content = QStringLiteral("partner%3D%22P%22%26seller%3D%22S%22%26out_trade_no%3D%22") + number
                                + QStringLiteral("%22%26subject%3D%22a%22%26body%3D%22b%22%26total_fee%3D%22") + fee
                                + QStringLiteral("%22%26notify_url%3D%22http://127.0.0.1/n%22");
        const QString text = QStringLiteral(R"({"errCode":0,"result":"<result><content>%1</content></result>"})").arg(content);
        road.takeAnswer(PaymentRoad::kAlipayTrade, QVariantMap{{"key", text}});
        QCOMPARE(host.asked, QStringList{"pay 112 9"});
        QCOMPARE(host.said.last(), PaymentRoad::tradeMismatchText());
        QVERIFY(!road.underWay());
    }
};

QTEST_GUILESS_MAIN(TestPaymentRoad)
#include "tst_paymentroad.moc"
