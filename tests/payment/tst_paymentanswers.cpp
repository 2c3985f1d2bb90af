// How the payment screen reads its answers: order creation, UnionPay receiver, zero price, the
// orders list an order's state is read back from.
#include "core/base/Values.h"
#include "core/payment/PaymentAnswers.h"

#include <QTest>

using PaymentAnswers::Creation;
using PaymentAnswers::Receiver;
using PaymentAnswers::ZeroPrice;

// These declarations let QTest columns, QFETCH and QTEST carry the two Kind enums and ZeroPrice as
// typed row values; addColumn with an undeclared type will not compile.
Q_DECLARE_METATYPE(Creation::Kind)
Q_DECLARE_METATYPE(Receiver::Kind)
Q_DECLARE_METATYPE(ZeroPrice)

namespace {
// Answers that arrive already parsed, such as order creation and the orders list, are built here
// by handing the literal text to Values::fromJson.
QVariant json(const char *text)
{
    return Values::fromJson(QByteArray(text));
}
// A payment call's answer: the raw text under "key".
QVariant raw(const char *text)
{
    return QVariantMap{{QStringLiteral("key"), QString::fromUtf8(text)}};
}
} // namespace

// Each slot ending in _data fills a table, and QtTest then runs the slot of the same name once per
// newRow, reading the columns back by name.
class TestPaymentAnswers : public QObject
{
    Q_OBJECT

private slots:
    void castDetailEntry_data()
    {
        QTest::addColumn<QString>("castdetail");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("entry");
        // The entry is the cast-detail id, city and card, in that order, inside brackets and
        // separated by ", ".
        QTest::newRow("showing") << "1234" << "101" << "2" << "[1234, 101, 2]";
        // An empty cast-detail id keeps its place, giving "[, 1, 1]" rather than a two-item list.
        QTest::newRow("no cast-detail id") << "" << "1" << "1" << "[, 1, 1]";
    }

    void castDetailEntry()
    {
        QFETCH(QString, castdetail);
        QFETCH(QString, city);
        QFETCH(QString, card);
        // The item fields are mapped as follows: command10 carries the cast-detail id, command11
        // the city and command4 the card.
        CommandModel item;
        item.command10 = castdetail;
        item.command11 = city;
        item.command4 = card;
        QTEST(PaymentAnswers::castDetailEntry(item), "entry");
    }

    void creation_data()
    {
        QTest::addColumn<QVariant>("answer");
        // asText is the second argument to readCreation; the first two rows share one answer and
        // expect the same result with it false and true.
        QTest::addColumn<bool>("asText");
        QTest::addColumn<Creation::Kind>("kind");
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<qint64>("price");   // cents, -1 none
        const auto created = Creation::Kind::Created, close = Creation::Kind::CloseShowing,
                   refused = Creation::Kind::Refused, unreadable = Creation::Kind::Unreadable;
        // A price of 35 is expected as 3500 cents, and the numeric orderId 3 comes back as the
        // string "3".
        const QVariant ok = json(R"([{"errCode":0,"msg":"订单创建成功","orderNum":"2026121300003","orderId":3,"price":35}])");
        QTest::newRow("created, one showing") << ok << false << created << "3" << "订单创建成功" << qint64(3500);
        QTest::newRow("created, cart") << ok << true << created << "3" << "订单创建成功" << qint64(3500);
        // errCode, orderId and price are also accepted as strings, so "12.50" becomes 1250 cents;
        // a missing msg reads as empty.
        QTest::newRow("errCode as text") << json(R"([{"errCode":"0","orderNum":"2026121300004","orderId":"4","price":"12.50"}])") << true
                                         << created << "4" << "" << qint64(1250);
        // With no price field, priceCents stays empty, which the test compares as -1.
        QTest::newRow("no price") << json(R"([{"errCode":0,"orderNum":"2026121300005","orderId":5}])") << false << created << "5" << "" << qint64(-1);
        // errCode -3 gives CloseShowing for either asText value, carrying msg when one is sent.
        QTest::newRow("close showing") << json(R"([{"errCode":-3,"msg":"是否继续?"}])") << true << close << "" << "是否继续?" << qint64(-1);
        QTest::newRow("close showing, one showing") << json(R"([{"errCode":-3}])") << false << close << "" << "" << qint64(-1);
        // errCode -1 is Refused with the server's msg and no order id.
        QTest::newRow("refused") << json(R"([{"errCode":-1,"msg":"该场次已开始，请选择其他场次"}])") << true << refused << ""
                                 << "该场次已开始，请选择其他场次" << qint64(-1);
        // Success that names no order: what the server made is read back.
        QTest::newRow("success without an order id") << json(R"([{"errCode":0,"msg":"订单创建成功"}])") << false << unreadable << ""
                                                      << "" << qint64(-1);
        // Even with errCode 0 and an order number, a null orderId makes the answer Unreadable.
        QTest::newRow("null order id") << json(R"([{"errCode":0,"orderNum":"2026121300006","orderId":null}])") << true
                                       << unreadable << "" << "" << qint64(-1);
        // An orderId with trailing non-digits is rejected whole rather than cut down to "7".
        QTest::newRow("garbled order id") << json(R"([{"errCode":0,"orderNum":"2026121300007","orderId":"7<b>"}])") << true
                                          << unreadable << "" << "" << qint64(-1);
        // A valid orderId 8 is still Unreadable when orderNum is "N8", so the order number's form
        // is checked too.
        QTest::newRow("garbled order number") << json(R"([{"errCode":"0","orderNum":"N8","orderId":8}])") << true << unreadable
                                              << "" << "" << qint64(-1);
        // The errCode -1 here does not make this row Refused; a bare object outside an array is
        // Unreadable.
        QTest::newRow("an object, not an array") << json(R"({"errCode":-1,"msg":"server error"})") << true << unreadable << "" << ""
                                                 << qint64(-1);
        QTest::newRow("array of no object") << json(R"([0])") << false << unreadable << "" << "" << qint64(-1);
        QTest::newRow("empty array") << json("[]") << false << unreadable << "" << "" << qint64(-1);
        // An empty QVariant also ends as Unreadable with no order id, msg or price.
        QTest::newRow("not JSON") << QVariant() << false << unreadable << "" << "" << qint64(-1);
    }

    void creation()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, asText);
        QFETCH(qint64, price);
        const Creation read = PaymentAnswers::readCreation(answer, asText);
        QTEST(read.kind, "kind");
        QTEST(read.orderId, "orderId");
        QTEST(read.msg, "msg");
        // priceCents is optional; value_or(-1) folds the empty case into the column's -1.
        QCOMPARE(read.priceCents.value_or(-1), price);
    }

    void receiver_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<Receiver::Kind>("kind");
        QTest::addColumn<QString>("tn");
        QTest::addColumn<QString>("msg");
        // The transaction number is read from JSON held inside the raw text under "key".
        QTest::newRow("transaction number") << raw(R"({"errCode":0,"msg":"","tn":"482019375520194837261"})") << Receiver::Kind::Transaction
                                            << "482019375520194837261" << "";
        // The plain text timeover, which is not JSON, is its own outcome, TimeOver.
        QTest::newRow("timeover") << raw("timeover") << Receiver::Kind::TimeOver << "" << "";
        QTest::newRow("refused") << raw(R"({"errCode":-1,"msg":"支付金额与订单不符"})") << Receiver::Kind::NoTransaction << ""
                                 << "支付金额与订单不符";
        // errCode 0 alone is not enough: an empty tn still gives NoTransaction.
        QTest::newRow("empty number") << raw(R"({"errCode":0,"tn":""})") << Receiver::Kind::NoTransaction << "" << "";
        QTest::newRow("not JSON") << raw("<html>oops</html>") << Receiver::Kind::NoTransaction << "" << "";
        QTest::newRow("no raw text") << QVariant() << Receiver::Kind::NoTransaction << "" << "";
    }

    void receiver()
    {
        QFETCH(QVariant, answer);
        const Receiver read = PaymentAnswers::readReceiver(answer);
        QTEST(read.kind, "kind");
        QTEST(read.tn, "tn");
        QTEST(read.msg, "msg");
        // The transaction number never reaches the debug log.
        const QString logged = PaymentAnswers::loggableReceiver(answer);
        // loggableReceiver reads the same answer; a non-empty tn must be absent from its text
        // while msg must appear, and an empty msg passes trivially.
        QVERIFY(read.tn.isEmpty() || !logged.contains(read.tn));
        QVERIFY(logged.contains(read.msg));
    }

    void zeroPrice_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<ZeroPrice>("read");
        // Code 0 counts as Settled whether it is sent as a number or as the string "0".
        QTest::newRow("code 0") << raw(R"({"code":0,"msg":"支付成功"})") << ZeroPrice::Settled;
        QTest::newRow("code \"0\"") << raw(R"({"code":"0"})") << ZeroPrice::Settled;
        // A numeric code other than zero, here 3, means Refused.
        QTest::newRow("code 3") << raw(R"({"code":3,"msg":"订单金额不为零，不能免费支付"})") << ZeroPrice::Refused;
        // errCode is not read in place of code, so an answer without code is Unknown.
        QTest::newRow("no code: an error page in JSON") << raw(R"({"errCode":-1,"msg":"server error"})") << ZeroPrice::Unknown;
        QTest::newRow("null code") << raw(R"({"code":null})") << ZeroPrice::Unknown;
        // A code that is a non-numeric string is Unknown, not Refused.
        QTest::newRow("code not a number") << raw(R"({"code":"ok"})") << ZeroPrice::Unknown;
        QTest::newRow("not JSON") << raw("<html>oops</html>") << ZeroPrice::Unknown;
        QTest::newRow("empty text") << raw("") << ZeroPrice::Unknown;
    }

    void zeroPrice()
    {
        QFETCH(QVariant, answer);
        QTEST(PaymentAnswers::readZeroPrice(answer), "read");
    }

    void findOrder_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("timeover");
        // Order 7 is found among several entries, and its own timeover value is reported.
        QTest::newRow("listed") << json(R"([{"errCode":0,"orders":[{"orderid":2},{"orderid":7,"timeover":false}]}])") << true << true << false;
        QTest::newRow("listed, ran out") << json(R"([{"errCode":0,"orders":[{"orderid":7,"timeover":true}]}])") << true << true << true;
        // The list can be read while the order is absent: readable is true and found is false.
        QTest::newRow("not listed") << json(R"([{"errCode":0,"orders":[{"orderid":2}]}])") << true << false << false;
        // errCode -1 makes the whole list unreadable, even though an orders array is present.
        QTest::newRow("refused") << json(R"([{"errCode":-1,"msg":"请先登录","orders":[]}])") << false << false << false;
        QTest::newRow("not JSON") << QVariant() << false << false << false;
    }

    void findOrder()
    {
        QFETCH(QVariant, answer);
        // The id is passed as the string "7" and must match the numeric orderid 7 in the list.
        const PaymentAnswers::Listed listed = PaymentAnswers::findOrder(answer, QStringLiteral("7"));
        QTEST(listed.readable, "readable");
        QTEST(listed.found, "found");
        QTEST(listed.timeover, "timeover");
    }
};

// The main function runs the tests without a GUI application; the moc include is needed because
// the Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(TestPaymentAnswers)
#include "tst_paymentanswers.moc"
