// The payment of one order driven without a screen: a host that records what the road asks for
// and answers given by hand, for the three ways in.
#include "core/base/AppConfig.h"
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

// An unpaid (or paid) list holding one order of the two showings below (run out: timeover).
QVariant listWith(int orderId, const char *status = "0", const char *firstTime = "19:30", bool timeover = false)
{
    const auto detail = [](const char *time, int card) {
        return QVariantMap{{"castdate", "2030-01-02"}, {"castnum", time}, {"channel", "院线一台"}, {"cityId", 1},
                           {"smartCard", QVariantMap{{"id", card}}}};
    };
    const QVariantMap order{{"orderid", orderId}, {"ordernum", QString::number(20300102000000 + orderId)},
                            {"price", 20}, {"evcnPrice", 5}, {"payPrice", 15}, {"status", status},
                            {"orderDetails", QVariantList{detail(firstTime, 1), detail("21:00", 2)}}, {"timeover", timeover}};
    return QVariantList{QVariantMap{{"errCode", 0}, {"orders", QVariantList{order}}}};
}

// A trade answer of the Alipay trade request for that order number and fee.
QVariant trade(const QString &number, const QString &fee)
{
    const QString content = QStringLiteral("partner%3D%22P%22%26seller%3D%22S%22%26out_trade_no%3D%22") + number
                            + QStringLiteral("%22%26subject%3D%22a%22%26body%3D%22b%22%26total_fee%3D%22") + fee
                            + QStringLiteral("%22%26notify_url%3D%22http://127.0.0.1/n%22");
    return QVariantMap{{"key", QStringLiteral(R"({"errCode":0,"result":"<result><content>%1</content></result>"})").arg(content)}};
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
    void restShown(const QString &text) override { said << QStringLiteral("rest ") + text; }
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
    void closed(const QString &text) override { said << QStringLiteral("closed ") + text; }
};

} // namespace

class TestPaymentRoad : public QObject
{
    Q_OBJECT

    const QList<QSharedPointer<CommandModel>> cartRows{showing("71", "19:30", "1"), showing("72", "21:00", "2")};

    // A payment of order 9 by the way, its service's sheet shown, and the service's result
    // ("success" or "fail"); the host's log then starts after it.
    void resultOf(PaymentRoad &road, Host &host, int way, const QString &result)
    {
        QVERIFY(road.pay(PaymentRoad::PayWay(way)));
        if (way == PaymentRoad::PayBank) {
            road.takeAnswer(PaymentRoad::kUnionPayOrder, raw(R"({"errCode":0,"tn":"123"})"));
            QCOMPARE(host.asked.last(), "unionpay 123");
            road.sheetShown(road.attempt());
            host.asked.clear();
            PaymentRoad::routeUnionPayResult("123", result);
        } else {
            road.takeAnswer(PaymentRoad::kAlipayTrade, trade("20300102000009", "15.00"));
            QCOMPARE(host.asked.last(), "alipay");
            road.sheetShown(road.attempt());
            host.asked.clear();
            road.alipayResult(result == QLatin1String("success") ? 9000 : 4000, road.attempt());
        }
    }

    // Answers what the road asks, in turn: each orders list as the server holds order 9 at that
    // moment ("unpaid", "paid", "gone", "run out"; "" no answer), a cancel with cancelAnswer
    // (empty: none).
    void answerAsked(PaymentRoad &road, Host &host, QStringList states, const QByteArray &cancelAnswer)
    {
        for (qsizetype i = 0; i < host.asked.size(); ++i) {
            const QString asked = host.asked.at(i);
            if (asked == QLatin1String("cancel 9")) {
                if (cancelAnswer.isEmpty())
                    road.takeNoAnswer(PaymentRoad::kCancel);
                else
                    road.takeAnswer(PaymentRoad::kCancel, Values::fromJson(cancelAnswer));
                continue;
            }
            if (!asked.startsWith(QLatin1String("list")))
                continue;
            QVERIFY(!states.isEmpty());
            const QString state = states.takeFirst();
            const bool paidList = asked.endsWith(QLatin1String(" 1"));
            const int code = paidList ? PaymentRoad::kPaidBack : PaymentRoad::kUnpaidBack;
            if (state.isEmpty())
                road.takeNoAnswer(code);
            else if (state == (paidList ? "paid" : "unpaid"))
                road.takeAnswer(code, listWith(9, paidList ? "1" : "0"));
            else if (state == "run out" && !paidList)
                road.takeAnswer(code, listWith(9, "0", "19:30", true));
            else
                road.takeAnswer(code, kEmptyList);
        }
        QVERIFY(states.isEmpty());
    }

private slots:
    // The merchant key the build makes signs the trades handed to Alipay.
    void initTestCase()
    {
        AppConfig::instance().setValue("alipay_private_key_file", qEnvironmentVariable("CORVINA_ALIPAY_PRIVATE_KEY_FILE"));
    }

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
    // purchase ends. Without a usable answer, or refused, the order read back says what became
    // of the coupon: a refusal cancels only an order that carries no coupon; an order carrying
    // one (this or an earlier one) shows its rest and waits for the user, as does a spend whose
    // rest is not the one shown.
    void couponSpentFirst_data()
    {
        QTest::addColumn<qint64>("value");              // the coupon's, in cents; the order owes 1500
        QTest::addColumn<int>("way");
        QTest::addColumn<QByteArray>("spendAnswer");   // empty: no answer
        QTest::addColumn<QVariant>("unpaidList");       // the lists read back, when asked (invalid: no answer)
        QTest::addColumn<QVariant>("paidList");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("paid");
        QTest::addColumn<QString>("said");
        QTest::addColumn<qint64>("restAfter");
        QTest::addColumn<bool>("couponKept");
        const QVariant none;
        const QByteArray oneAnOrder(R"({"errCode":-1,"msg":"每张订单限用一张电子券"})");
        const QString failed = QString::fromUtf8("refused 电子券支付失败!");
        const QString rest = QStringLiteral("rest ") + PaymentRoad::restToPayText();
        const QStringList refusedAndRead{"spend 9 C1 1", "list 510 0", "list 520 1"};
        QTest::newRow("covers the order") << qint64(2000) << int(PaymentRoad::PayNone) << QByteArray(R"({"errCode":"0","msgStatus":3})")
                                          << none << none << QStringList{"spend 9 C1 0"} << 1 << QString() << qint64(0) << true;
        QTest::newRow("the rest by Alipay") << qint64(1000) << int(PaymentRoad::PayAli) << QByteArray(R"({"errCode":0,"msgStatus":3,"rest":"5.00"})")
                                            << none << none << QStringList{"spend 9 C1 1", "pay 112 9"} << 0 << QString() << qint64(500) << true;
        QTest::newRow("spent, another rest than shown") << qint64(1000) << int(PaymentRoad::PayAli)
                                                        << QByteArray(R"({"errCode":0,"msgStatus":3,"rest":"7.00"})") << none << none
                                                        << QStringList{"spend 9 C1 1"} << 0 << rest << qint64(700) << true;
        QTest::newRow("spent, nothing rests") << qint64(1000) << int(PaymentRoad::PayAli) << QByteArray(R"({"errCode":0,"msgStatus":3,"rest":0})")
                                              << none << none << QStringList{"spend 9 C1 1"} << 1 << QString() << qint64(0) << true;
        QTest::newRow("refused for an order without a coupon") << qint64(1000) << int(PaymentRoad::PayBank) << oneAnOrder << listWithCoupon(0, 15)
                                                               << kEmptyList << refusedAndRead + QStringList{"cancel 9"} << 0 << failed
                                                               << qint64(1500) << false;
        QTest::newRow("refused, an earlier coupon on the order") << qint64(1000) << int(PaymentRoad::PayBank) << oneAnOrder
                                                                 << listWithCoupon(1, 14) << kEmptyList << refusedAndRead << 0 << rest
                                                                 << qint64(1400) << false;
        QTest::newRow("refused, this coupon on the order") << qint64(1000) << int(PaymentRoad::PayAli) << oneAnOrder << listWithCoupon(10, 5)
                                                           << kEmptyList << refusedAndRead << 0 << rest << qint64(500) << true;
        QTest::newRow("refused, the order paid") << qint64(2000) << int(PaymentRoad::PayNone)
                                                 << QByteArray(R"({"errCode":-1,"msg":"订单已支付"})") << kEmptyList << listWith(9, "1")
                                                 << QStringList{"spend 9 C1 0", "list 510 0", "list 520 1"} << 1 << QString() << qint64(0) << true;
        QTest::newRow("refused, the orders cannot be read") << qint64(1000) << int(PaymentRoad::PayAli) << oneAnOrder << none << none
                                                            << QStringList{"spend 9 C1 1", "list 510 0"} << 0 << PaymentRoad::unknownStateText()
                                                            << qint64(500) << true;
        QTest::newRow("coupon used") << qint64(1000) << int(PaymentRoad::PayBank) << QByteArray(R"({"errCode":0,"msgStatus":1})") << none
                                     << none << QStringList{"spend 9 C1 1"} << 0 << QString::fromUtf8("dropped 电子券已被使用") << qint64(1500)
                                     << false;
        QTest::newRow("no answer, spent") << qint64(1000) << int(PaymentRoad::PayAli) << QByteArray() << listWithCoupon(10, 5) << kEmptyList
                                          << QStringList{"spend 9 C1 1", "list 510 0", "list 520 1", "pay 112 9"} << 0 << QString()
                                          << qint64(500) << true;
        QTest::newRow("no answer, spent, another rest") << qint64(1000) << int(PaymentRoad::PayAli) << QByteArray() << listWithCoupon(10, 7)
                                                        << kEmptyList << refusedAndRead << 0 << rest << qint64(700) << true;
        QTest::newRow("no answer, not spent") << qint64(1000) << int(PaymentRoad::PayAli) << QByteArray("<html>") << listWithCoupon(0, 15)
                                              << kEmptyList << refusedAndRead << 0 << QString::fromUtf8("电子券未使用，请重试") << qint64(500)
                                              << true;
        QTest::newRow("no answer, order paid") << qint64(2000) << int(PaymentRoad::PayNone) << QByteArray() << kEmptyList << listWith(9, "1")
                                               << QStringList{"spend 9 C1 0", "list 510 0", "list 520 1"} << 1 << QString() << qint64(0) << true;
    }

    void couponSpentFirst()
    {
        QFETCH(qint64, value);
        QFETCH(int, way);
        QFETCH(QByteArray, spendAnswer);
        QFETCH(QVariant, unpaidList);
        QFETCH(QVariant, paidList);
        Host host;
        PaymentRoad road(host, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        QCOMPARE(road.takeCoupon(coupon("C1", value), {"1"}), EvcnModel::Verdict::Usable);
        QVERIFY(road.pay(PaymentRoad::PayWay(way)));
        QVERIFY(!road.pay(PaymentRoad::PayWay(way)));
        if (spendAnswer.isEmpty())
            road.takeNoAnswer(PaymentRoad::kCouponSpend);
        else
            road.takeAnswer(PaymentRoad::kCouponSpend, Values::fromJson(spendAnswer));
        // The lists read back and the cancel, each once, in the order asked.
        for (qsizetype answered = 1; answered < host.asked.size(); ++answered) {
            const QString last = host.asked.at(answered);
            const QVariant list = last == "list 510 0" ? unpaidList : last == "list 520 1" ? paidList : QVariant();
            const int code = last == "list 510 0" ? PaymentRoad::kUnpaidBack : PaymentRoad::kPaidBack;
            if (last == "cancel 9")
                road.takeAnswer(PaymentRoad::kCancel, json(R"({"errCode":0,"msg":"订单已取消"})"));
            else if (last.startsWith("list") && list.isValid())
                road.takeAnswer(code, list);
            else if (last.startsWith("list"))
                road.takeNoAnswer(code);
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
        if (host.said.value(host.said.size() - 1) == QStringLiteral("rest ") + PaymentRoad::restToPayText()) {
            // The coupon row is closed; the rest is paid with the user's next tap, and only then.
            QVERIFY(!road.couponOpen());
            QVERIFY(!road.underWay());
            QVERIFY(road.pay(PaymentRoad::PayBank));
            QCOMPARE(host.asked.last(), QStringLiteral("pay 212 9 ") + Money::yuan(road.rest().value_or(-1)));
        }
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
        one->takeAnswer(PaymentRoad::kAlipayTrade, raw("<html>"));
        QVERIFY(other.pay(PaymentRoad::PayBank));   // the first attempt ended
        second.shown = false;
        other.takeAnswer(PaymentRoad::kUnionPayOrder, raw(R"({"errCode":0,"tn":"123"})"));
        QCOMPARE(second.asked, (QStringList{"pay 212 9 15.00", "list 510 0"}));   // no sheet: read back
        QVERIFY(!one->pay(PaymentRoad::PayAli));
        other.takeAnswer(PaymentRoad::kUnpaidBack, listWith(9));
        other.takeAnswer(PaymentRoad::kPaidBack, kEmptyList);
        QVERIFY(!other.underWay());
        QVERIFY(one->pay(PaymentRoad::PayAli));
        one.reset();
        QVERIFY(!PaymentRoad::attemptOpen("9"));
    }

    // A UnionPay result belongs to the attempt its transaction number was issued for: a late
    // result of an attempt that is over cancels nothing, neither another order under its open
    // sheet nor the same order's next attempt; the road holding that order only looks whether it
    // is paid now. A number no attempt of this run holds is dropped.
    void unionPayResultsByTransaction()
    {
        const auto payBank = [](PaymentRoad &road, const char *tn) {
            QVERIFY(road.pay(PaymentRoad::PayBank));
            road.takeAnswer(PaymentRoad::kUnionPayOrder, raw(QStringLiteral(R"({"errCode":0,"tn":"%1"})").arg(tn).toUtf8()));
            road.sheetShown(road.attempt());
        };
        Host first, other, again, later;
        auto orderA = std::make_unique<PaymentRoad>(first, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        payBank(*orderA, "111");
        orderA.reset();   // the user leaves its screen, its sheet still up
        PaymentRoad orderB(other, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1000, "10", "20300102000010");
        payBank(orderB, "222");
        auto orderAAgain = std::make_unique<PaymentRoad>(again, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        payBank(*orderAAgain, "333");
        if (QTest::currentTestFailed())
            return;

        PaymentRoad::routeUnionPayResult("111", "fail");
        QCOMPARE(other.asked, (QStringList{"pay 212 10 10.00", "unionpay 222"}));
        QCOMPARE(again.asked.last(), "list 560 1");
        orderAAgain->takeAnswer(PaymentRoad::kPaidAside, kEmptyList);
        QVERIFY(orderB.underWay() && orderAAgain->underWay());
        PaymentRoad::routeUnionPayResult("999", "fail");
        QCOMPARE(again.asked.size(), 3);
        QCOMPARE(again.paidCount + again.failedCount + other.paidCount + other.failedCount, 0);

        // Each sheet's own result reaches its own attempt.
        PaymentRoad::routeUnionPayResult("222", "success");
        QCOMPARE(other.asked.last(), "list 510 0");
        // A late success of an attempt that is over: the screen holding the order finds it paid.
        orderAAgain.reset();
        PaymentRoad holding(later, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        PaymentRoad::routeUnionPayResult("111", "success");
        QCOMPARE(later.asked, QStringList{"list 560 1"});
        holding.takeAnswer(PaymentRoad::kPaidAside, listWith(9, "1"));
        QCOMPARE(later.paidCount, 1);
        QVERIFY(!later.asked.contains("cancel 9"));
    }

    // A payment service that ends without showing its sheet started nothing: the order stays
    // unpaid, nothing is read back or cancelled.
    void paymentThatNeverStarted()
    {
        Host host;
        PaymentRoad road(host, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        QVERIFY(road.pay(PaymentRoad::PayBank));
        road.takeAnswer(PaymentRoad::kUnionPayOrder, raw(R"({"errCode":0,"tn":"abc"})"));
        PaymentRoad::routeUnionPayResult("abc", "fail");
        QCOMPARE(host.asked, (QStringList{"pay 212 9 15.00", "unionpay abc"}));
        QCOMPARE(host.said.last(), PaymentRoad::notStartedText());
        QVERIFY(!road.underWay());
        QCOMPARE(host.failedCount, 0);
    }

    // One attempt at a time: until its result is settled nothing else is sent.
    void oneAttemptAtATime()
    {
        Host host;
        PaymentRoad road(host, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        QVERIFY(road.pay(PaymentRoad::PayAli));
        QVERIFY(!road.pay(PaymentRoad::PayAli));
        QVERIFY(!road.pay(PaymentRoad::PayBank));
        road.takeAnswer(PaymentRoad::kAlipayTrade, raw("<html>"));
        QCOMPARE(host.said.last(), PaymentRoad::payRequestFailedText());
        QVERIFY(!road.underWay());
        QVERIFY(road.pay(PaymentRoad::PayBank));
        road.takeAnswer(PaymentRoad::kUnionPayOrder, raw(R"({"errCode":0,"tn":"123"})"));
        QVERIFY(!road.pay(PaymentRoad::PayBank));
        road.sheetShown(road.attempt());
        PaymentRoad::routeUnionPayResult("123", "cancel");
        QVERIFY(!road.pay(PaymentRoad::PayBank));   // the read-back is part of the attempt
        QCOMPARE(host.asked, (QStringList{"pay 112 9", "pay 212 9 15.00", "unionpay 123", "list 510 0"}));
    }

    // A service's result is checked with the server, the unpaid list read first and the paid
    // list second: paid when it holds the order paid (also when it turns paid between the two
    // reads); cancelled only when it holds it unpaid after a failure, and the failure told only
    // once the cancel is confirmed; nothing decided when it does not answer. A charge the server
    // has not booked yet is never followed by a cancel.
    void resultsReadBack_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("servicePaid");
        QTest::addColumn<QStringList>("states");    // the order on the server as each list is read ("": no answer)
        QTest::addColumn<QByteArray>("cancelAnswer");
        QTest::addColumn<QStringList>("after");     // asked after the service's result
        QTest::addColumn<int>("paid");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("said");
        const int ali = PaymentRoad::PayAli, bank = PaymentRoad::PayBank;
        const QByteArray cancelled(R"({"errCode":0,"msg":"订单已取消"})");
        const QByteArray paidMeanwhile(R"({"errCode":-1,"msg":"已支付的订单不能取消"})");
        const QStringList both{"list 510 0", "list 520 1"};
        QTest::newRow("paid, held paid") << bank << true << QStringList{"paid", "paid"} << QByteArray() << both << 1 << 0 << "请稍候";
        QTest::newRow("9000, turns paid while it reads") << ali << true << QStringList{"unpaid", "paid"} << QByteArray() << both << 1 << 0
                                                         << "请稍候";
        QTest::newRow("fail, turns paid while it reads") << bank << false << QStringList{"unpaid", "paid"} << QByteArray() << both << 1 << 0
                                                         << "请稍候";
        QTest::newRow("failed, held unpaid") << bank << false << QStringList{"unpaid", "unpaid"} << cancelled << both + QStringList{"cancel 9"}
                                             << 0 << 1 << "请稍候";
        QTest::newRow("failed, paid before the cancel") << ali << false << QStringList{"unpaid", "unpaid", "paid", "paid"} << paidMeanwhile
                                                        << both + QStringList{"cancel 9"} + both << 1 << 0 << "请稍候";
        // A cancel the server refused leaves the order open; one whose answer says nothing may
        // still land: the order is given up all the same, unless it turned paid.
        QTest::newRow("failed, cancel refused") << bank << false << QStringList{"unpaid", "unpaid", "unpaid", "unpaid"}
                                                << QByteArray(R"({"errCode":-1,"msg":"x"})") << both + QStringList{"cancel 9"} + both << 0 << 0
                                                << QString::fromUtf8("失败");
        QTest::newRow("failed, cancel unreadable") << bank << false << QStringList{"unpaid", "unpaid", "unpaid", "unpaid"} << QByteArray("<html>")
                                                   << both + QStringList{"cancel 9"} + both << 0 << 1 << "请稍候";
        QTest::newRow("failed, cancel not answered") << ali << false << QStringList{"unpaid", "unpaid", "unpaid", "unpaid"} << QByteArray()
                                                     << both + QStringList{"cancel 9"} + both << 0 << 1 << "请稍候";
        QTest::newRow("failed, cancel not answered, paid meanwhile") << ali << false << QStringList{"unpaid", "unpaid", "unpaid", "paid"}
                                                                     << QByteArray() << both + QStringList{"cancel 9"} + both << 1 << 0 << "请稍候";
        QTest::newRow("failed, cancel not answered, orders unreadable") << bank << false << QStringList{"unpaid", "unpaid", ""} << QByteArray()
                                                                        << both + QStringList{"cancel 9", "list 510 0"} << 0 << 0
                                                                        << QStringLiteral("closed ") + PaymentRoad::unknownStateText();
        QTest::newRow("failed, gone") << bank << false << QStringList{"gone", "gone"} << QByteArray() << both << 0 << 1 << "请稍候";
        QTest::newRow("failed, no answer") << bank << false << QStringList{""} << QByteArray() << QStringList{"list 510 0"} << 0 << 0
                                           << PaymentRoad::unknownStateText();
        QTest::newRow("9000, held unpaid") << ali << true << QStringList{"unpaid", "unpaid"} << QByteArray() << both << 0 << 0
                                           << PaymentRoad::chargePendingText();
        QTest::newRow("success, held unpaid") << bank << true << QStringList{"unpaid", "unpaid"} << QByteArray() << both << 0 << 0
                                              << PaymentRoad::chargePendingText();
    }

    void resultsReadBack()
    {
        QFETCH(int, way);
        QFETCH(bool, servicePaid);
        QFETCH(QStringList, states);
        QFETCH(QByteArray, cancelAnswer);
        Host host;
        PaymentRoad road(host, PaymentRoad::WayIn::UnpaidOrder, cartRows, 1500, "9", "20300102000009");
        resultOf(road, host, way, servicePaid ? "success" : "fail");
        answerAsked(road, host, states, cancelAnswer);
        if (QTest::currentTestFailed())
            return;
        QTEST(host.asked, "after");
        QTEST(host.paidCount, "paid");
        QTEST(host.failedCount, "failed");
        QTEST(host.said.last(), "said");
        QVERIFY(!road.underWay());
        // A failure told, or a cancel that may have landed: nothing more is paid on the order.
        const bool closed = host.failedCount > 0 || host.said.last().startsWith(QLatin1String("closed "));
        QCOMPARE(road.closed(), closed);
        if (host.said.last() != PaymentRoad::chargePendingText()) {
            QCOMPARE(road.pay(PaymentRoad::PayBank), !closed && host.paidCount == 0);
            return;
        }
        // The charge stays the order's for the run: no later failure cancels it.
        host.asked.clear();
        resultOf(road, host, PaymentRoad::PayBank, "fail");
        answerAsked(road, host, {"unpaid", "unpaid"}, {});
        QCOMPARE(host.asked, (QStringList{"list 510 0", "list 520 1"}));
        QCOMPARE(host.said.last(), PaymentRoad::chargePendingText());
        QCOMPARE(host.failedCount, 0);
        road.cancel();
        QVERIFY(!host.asked.contains("cancel 9"));
    }

    // A payment request the server refuses reads the order back: paid is shown paid, whichever
    // request said no; cancelled or run out closes the order (nothing more is paid on it); still
    // open, the refusal is told and the order may be paid again.
    void refusedPaymentReadBack_data()
    {
        QTest::addColumn<int>("requestCode");
        QTest::addColumn<QString>("rawAnswer");
        QTest::addColumn<QStringList>("states");   // order 9 as the unpaid, then the paid list is read
        QTest::addColumn<int>("paid");
        QTest::addColumn<QString>("said");
        const int trade = PaymentRoad::kAlipayTrade, receiver = PaymentRoad::kUnionPayOrder, zero = PaymentRoad::kPayZero;
        const QString paid = QString::fromUtf8(R"({"errCode":-1,"msg":"订单已支付"})");
        const QString gone = QString::fromUtf8(R"({"errCode":-1,"msg":"订单已过期或已取消"})");
        QTest::newRow("trade: paid") << trade << paid << QStringList{"gone", "paid"} << 1 << "请稍候";
        QTest::newRow("receiver: paid") << receiver << paid << QStringList{"gone", "paid"} << 1 << "请稍候";
        QTest::newRow("zero price: paid") << zero << QString::fromUtf8(R"({"code":4,"msg":"订单已支付"})") << QStringList{"gone", "paid"} << 1
                                          << "请稍候";
        QTest::newRow("trade: cancelled") << trade << gone << QStringList{"gone", "gone"} << 0 << QString::fromUtf8("closed 订单已过期或已取消");
        QTest::newRow("trade: run out") << trade << gone << QStringList{"run out", "gone"} << 0 << QString::fromUtf8("closed 订单已过期或已取消");
        QTest::newRow("receiver: timeover, cancelled") << receiver << "timeover" << QStringList{"gone", "gone"} << 0
                                                       << QString::fromUtf8("closed 该订单已过期");
        QTest::newRow("receiver: timeover, paid") << receiver << "timeover" << QStringList{"gone", "paid"} << 1 << "请稍候";
        QTest::newRow("zero price: cancelled") << zero << QString::fromUtf8(R"({"code":2,"msg":"订单已过期或已取消"})") << QStringList{"gone", "gone"}
                                               << 0 << QString::fromUtf8("closed 订单已过期或已取消");
        QTest::newRow("receiver: another amount, open") << receiver << QString::fromUtf8(R"({"errCode":-1,"msg":"支付金额与订单不符"})")
                                                        << QStringList{"unpaid", "gone"} << 0 << QString::fromUtf8("支付金额与订单不符");
    }

    void refusedPaymentReadBack()
    {
        QFETCH(int, requestCode);
        QFETCH(QString, rawAnswer);
        QFETCH(QStringList, states);
        QFETCH(QString, said);
        Host host;
        const bool zero = requestCode == PaymentRoad::kPayZero;
        PaymentRoad road(host, PaymentRoad::WayIn::UnpaidOrder, cartRows, zero ? 0 : 1500, "9", "20300102000009");
        QVERIFY(road.pay(zero ? PaymentRoad::PayNone : requestCode == PaymentRoad::kAlipayTrade ? PaymentRoad::PayAli : PaymentRoad::PayBank));
        host.asked.clear();
        road.takeAnswer(requestCode, QVariantMap{{"key", rawAnswer}});
        answerAsked(road, host, states, {});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(host.asked, (QStringList{"list 510 0", "list 520 1"}));
        QTEST(host.paidCount, "paid");
        QCOMPARE(host.said.last(), said);
        QCOMPARE(host.failedCount, 0);
        QVERIFY(!road.underWay());
        const bool closed = said.startsWith(QLatin1String("closed "));
        QCOMPARE(road.closed(), closed);
        QVERIFY(!road.couponOpen() || !closed);
        // Paid or closed: nothing more is paid, nothing cancelled; open: another try goes out.
        host.asked.clear();
        QCOMPARE(road.pay(zero ? PaymentRoad::PayNone : PaymentRoad::PayBank), !closed && host.paidCount == 0);
        road.cancel();
        QVERIFY(!host.asked.contains("cancel 9"));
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
        road.takeAnswer(PaymentRoad::kAlipayTrade, trade(number, fee));
        QCOMPARE(host.asked, QStringList{"pay 112 9"});
        QCOMPARE(host.said.last(), PaymentRoad::tradeMismatchText());
        QVERIFY(!road.underWay());
    }
};

QTEST_GUILESS_MAIN(TestPaymentRoad)
#include "tst_paymentroad.moc"
