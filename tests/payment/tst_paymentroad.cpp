// The payment of one order driven without a screen: a host that records what the road asks for
// and answers given by hand, for the three ways in.
#include "core/base/Values.h"
#include "core/payment/PaymentRoad.h"

#include <QTest>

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

struct Host : PaymentRoad::Host
{
    QStringList asked;   // what the road asked for, in order
    QStringList said;
    int paidCount = 0;
    int failedCount = 0;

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
