#include "core/base/Values.h"
#include "core/payment/OrderDetailModel.h"
#include "core/payment/OrderLists.h"
#include "core/payment/OrderModel.h"

#include <QTest>

// Readings of the orders lists: the list answer, an item for payment.
class TestOrderModel : public QObject
{
    Q_OBJECT

    static QVariant json(const char *text) { return Values::fromJson(QByteArray(text)); }

private slots:
    void listAnswer_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("orders");
        QTest::newRow("not JSON") << QVariant() << false << false << 0;
        QTest::newRow("an object (HTTP 500)") << json(R"({"errCode":-1,"msg":"server error"})") << false << false << 0;
        QTest::newRow("empty array") << json("[]") << false << false << 0;
        QTest::newRow("no object last") << json(R"([{"errCode":0,"orders":[{}]},"x"])") << false << false << 0;
        QTest::newRow("orders not a list") << json(R"([{"errCode":0,"orders":{"orderid":1}}])") << false << false << 0;
        QTest::newRow("orders") << json(R"([{"errCode":0,"orders":[{},{}]}])") << true << true << 2;
        QTest::newRow("the last object is read") << json(R"([{"x":1},{"errCode":"0","orders":[{}]}])") << true << true << 1;
        QTest::newRow("no orders key") << json(R"([{"errCode":0}])") << true << true << 0;
        QTest::newRow("orders null") << json(R"([{"errCode":0,"orders":null}])") << true << true << 0;
        QTest::newRow("refused") << json(R"([{"errCode":-1,"msg":"请先登录","orders":[{}]}])") << true << false << 0;
        QTest::newRow("errCode null") << json(R"([{"errCode":null,"orders":[{}]}])") << true << false << 0;
    }

    void listAnswer()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, readable);
        QFETCH(bool, success);
        QFETCH(int, orders);
        const OrderModel::ListAnswer read = OrderModel::readListAnswer(answer);
        QCOMPARE(read.readable, readable);
        QCOMPARE(read.success, success);
        QCOMPARE(int(read.orders.size()), orders);
    }

    void listsNotice_data()
    {
        QTest::addColumn<QStringList>("events");   // "asking", "<list> <answer>" or "<list> fails", in order
        QTest::addColumn<QString>("paid");         // the notices afterwards
        QTest::addColumn<QString>("unpaid");
        const QString none, empty = OrderLists::kNoOrders, load = OrderLists::kLoadFailed, net = OrderLists::kNetworkFailed;
        QTest::newRow("asked, no answer yet") << QStringList{"asking"} << none << none;
        QTest::newRow("orders paid, none unpaid") << QStringList{"asking", "paid orders", "unpaid empty"} << none << empty;
        QTest::newRow("the same, answered the other way round") << QStringList{"asking", "unpaid empty", "paid orders"} << none << empty;
        QTest::newRow("refused keeps the list and fails") << QStringList{"paid orders", "asking", "paid refused"} << load << none;
        QTest::newRow("not readable") << QStringList{"asking", "unpaid nonjson"} << none << load;
        QTest::newRow("no answer") << QStringList{"asking", "paid fails", "unpaid fails"} << net << net;
        QTest::newRow("failed until asked again") << QStringList{"asking", "paid fails", "asking"} << none << none;
        QTest::newRow("asked again, one answered") << QStringList{"paid fails", "asking", "paid orders"} << none << none;
    }

    // What the orders page says over each list, whatever order its answers and failures come in.
    void listsNotice()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, paid);
        QFETCH(QString, unpaid);
        OrderLists lists;
        const QVariant order = QVariantMap{{"orderid", 1}, {"orderDetails", QVariantList{QVariantMap{}}}};
        for (const QString &event : events) {
            if (event == "asking") {
                lists.asking();
                continue;
            }
            const OrderLists::List list = event.startsWith("paid") ? OrderLists::List::Paid : OrderLists::List::Unpaid;
            const QString what = event.section(' ', 1);
            if (what == "fails")
                lists.failed(list);
            else if (what == "nonjson")
                lists.takeAnswer(list, QVariant());
            else
                lists.takeAnswer(list, QVariantList{QVariantMap{{"errCode", what == "refused" ? 1 : 0},
                                                                {"orders", what == "orders" ? QVariantList{order} : QVariantList{}}}});
        }
        QCOMPARE(lists.notice(OrderLists::List::Paid), paid);
        QCOMPARE(lists.notice(OrderLists::List::Unpaid), unpaid);
    }

    void details()
    {
        QCOMPARE(int(OrderModel::details(json(R"({"orderDetails":[{},{},{}]})")).size()), 3);
        QVERIFY(OrderModel::details(json(R"({"orderDetails":null})")).isEmpty());
        QVERIFY(OrderModel::details(json(R"({"orderDetails":{"name":"x"}})")).isEmpty());
        QVERIFY(OrderModel::details(QVariant("text")).isEmpty());
    }

    void itemForPayment()
    {
        const QVariant item = json("{\"orderdetailid\":7,\"programeid\":\"2\",\"name\":\"星河往事\",\"cityName\":\"北京市\","
                                   "\"cityId\":1,\"smartCard\":{\"id\":3,\"discribe\":\"客厅\"},"
                                   "\"movieImgUrl\":\"http://host/pics/海报 2.png\",\"castdate\":\"2026-12-14\","
                                   "\"castnum\":\"21:45\",\"channelNumber\":\"803\",\"channel\":\"点播专区\","
                                   "\"odprice\":20,\"price\":\"20.00\"}");
        const QSharedPointer<CommandModel> model = OrderDetailModel::commandModel(item);
        QCOMPARE(model->command1, QStringLiteral("2"));
        QCOMPARE(model->command2, QStringLiteral("2026-12-14"));
        QCOMPARE(model->command3, QStringLiteral("21:45"));
        QCOMPARE(model->command4, QStringLiteral("3"));
        QCOMPARE(model->command5, QStringLiteral("20.00"));
        QCOMPARE(model->command8, QString::fromUtf8("点播专区"));
        QCOMPARE(model->command9, QString::fromUtf8("星河往事"));
        QCOMPARE(model->command10, QStringLiteral("7"));
        QCOMPARE(model->command11, QStringLiteral("1"));
        QCOMPARE(model->imageUrlText(), QString::fromUtf8("http://host/pics/海报 2.png"));
        QVERIFY(model->command6.isEmpty() && model->command7.isEmpty());

        // Values the server leaves out or sends as null read as "%@" does.
        const QSharedPointer<CommandModel> bare = OrderDetailModel::commandModel(json(R"({"price":null})"));
        QCOMPARE(bare->command4, QStringLiteral("(null)"));
        QCOMPARE(bare->command5, QStringLiteral("<null>"));
        QCOMPARE(bare->imageUrlText(), QString());
    }
};

QTEST_GUILESS_MAIN(TestOrderModel)
#include "tst_ordermodel.moc"
