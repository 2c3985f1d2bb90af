/*
 * Unit tests of OrderCoupon, which holds at most one coupon against an order's amount in cents.
 * accept takes a coupon only when its verdict is Usable and then replaces the one held, drop
 * removes it, and rest and zeroStatus tell what is left to pay. readCheck reads the server's check
 * of one asked number into a coupon or a verdict, and spendOutcome sorts the answer to a spend
 * into Spent, Refused, CouponVerdict or Unknown, with the text to show and any rest the server
 * told.
 */
#include "core/base/Values.h"
#include "core/coupons/OrderCoupon.h"

#include <QTest>

// A coupon on an order: what rests to pay, and the reading of the spend answer.
class TestOrderCoupon : public QObject
{
    Q_OBJECT

    static EvcnModel coupon(const QString &id, double yuan, const QString &cities = QStringLiteral("1,5"), int overTimeTag = 0)
    {
        // A coupon that is unused and, with overTimeTag 0, not expired; its value goes in as a
        // double of yuan and its cities default to "1,5", which covers the order's city "1".
        return EvcnModel(QVariantMap{{"evcnId", id}, {"epkPerval", yuan}, {"useStatus", 0},
                                     {"overTimeTag", overTimeTag}, {"cityIdList", cities}});
    }

private slots:
    // Each step: a coupon offered (its value; 0 drops the coupon), and the rest and coupon after it.
    void rest_data()
    {
        QTest::addColumn<QList<double>>("coupons");
        QTest::addColumn<qint64>("rest");
        QTest::addColumn<QString>("zeroStatus");
        QTest::addColumn<bool>("hasCoupon");
        // The order is 3000 cents throughout. zeroStatus is "1" while something is left to pay and
        // "0" once a coupon covers it all.
        QTest::newRow("no coupon") << QList<double>{} << qint64(3000) << "1" << false;
        QTest::newRow("part of the amount") << QList<double>{10} << qint64(2000) << "1" << true;
        // 9.99 yuan takes 999 cents off, leaving 2001.
        QTest::newRow("fraction in cents") << QList<double>{9.99} << qint64(2001) << "1" << true;
        QTest::newRow("the whole amount") << QList<double>{30} << qint64(0) << "0" << true;
        // A coupon worth more than the order leaves 0, never a negative rest.
        QTest::newRow("more than the amount") << QList<double>{50} << qint64(0) << "0" << true;
        // The second coupon replaces the first rather than adding to it: 3000 - 2000 = 1000, not
        // 3000 - 1000 - 2000.
        QTest::newRow("second coupon off the amount due") << QList<double>{10, 20} << qint64(1000) << "1" << true;
        // A smaller second coupon replaces the larger first too: 3000 - 500 = 2500.
        QTest::newRow("a smaller second coupon") << QList<double>{20, 5} << qint64(2500) << "1" << true;
        // Dropping brings back the full amount and no coupon.
        QTest::newRow("dropped") << QList<double>{10, 0} << qint64(3000) << "1" << false;
    }

    void rest()
    {
        QFETCH(QList<double>, coupons);
        QFETCH(qint64, rest);
        QFETCH(QString, zeroStatus);
        QFETCH(bool, hasCoupon);
        OrderCoupon order(3000);
        int n = 0;
        for (double value : coupons) {
            // A value of 0 marks a drop step; each other step gets a fresh id "1", "2", … so every
            // accept sees a new number.
            if (value == 0)
                order.drop();
            else
                QCOMPARE(order.accept(coupon(QString::number(++n), value), {"1"}), EvcnModel::Verdict::Usable);
        }
        // rest is optional; it is compared as a set optional holding the expected cents.
        QCOMPARE(order.rest(), std::optional<qint64>(rest));
        QCOMPARE(order.zeroStatus(), zeroStatus);
        QCOMPARE(order.hasCoupon(), hasCoupon);
    }

    void refusedCouponKeepsTheOneBefore()
    {
        OrderCoupon order(3000);
        order.accept(coupon("a", 10), {"1"});
        // A refused coupon, here for city "7" against the order's "1", and then an expired one,
        // leaves the coupon taken before untouched.
        QCOMPARE(order.accept(coupon("b", 20, "7"), {"1"}), EvcnModel::Verdict::WrongCity);
        QCOMPARE(order.accept(coupon("c", 20, "1", 1), {"1"}), EvcnModel::Verdict::Expired);
        QCOMPARE(order.evcnId(), "a");
        // Still 3000 - 1000 from coupon "a".
        QCOMPARE(order.rest(), std::optional<qint64>(2000));
        // An amount that cannot be read gives no rest.
        QCOMPARE(OrderCoupon().rest(), std::nullopt);
    }

    // The check of the number asked: only its own record, with a value that reads as money, is
    // taken off the order; anything else is refused before any spend.
    void checkOfOneNumber_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("verdict");
        const int usable = int(EvcnModel::Verdict::Usable), unreadable = int(EvcnModel::Verdict::Unreadable),
                  none = int(EvcnModel::Verdict::NotUnused);
        // The value is pasted raw into the JSON so that a row can give it as a number, as quoted
        // text or as null.
        const auto record = [](const char *id, const char *perval) {
            return QStringLiteral(R"({"errCode":0,"evcnList":[{"evcnId":"%1","epkPerval":%2,"useStatus":0,"overTimeTag":0,"cityIdList":"1,5"}]})")
                .arg(QLatin1String(id), QLatin1String(perval))
                .toUtf8();
        };
        // Only the record whose evcnId equals the asked number counts, and its value may be a
        // number or text such as "12.50".
        QTest::newRow("the number asked") << record("880000000001", "10") << usable;
        QTest::newRow("value as text") << record("880000000001", "\"12.50\"") << usable;
        // A record for another number, a value in exponent form, a negative value, zero or null
        // all give Unreadable.
        QTest::newRow("another number") << record("880000000002", "20") << unreadable;
        QTest::newRow("value 1e1") << record("880000000001", "\"1e1\"") << unreadable;
        QTest::newRow("value -5") << record("880000000001", "\"-5\"") << unreadable;
        QTest::newRow("value 0") << record("880000000001", "0") << unreadable;
        QTest::newRow("no value") << record("880000000001", "null") << unreadable;
        // errCode -1, or an empty list with errCode 0, gives NotUnused with no coupon.
        QTest::newRow("refused") << QByteArray(R"({"errCode":-1,"evcnList":[]})") << none;
        QTest::newRow("not listed") << QByteArray(R"({"errCode":0,"evcnList":[]})") << none;
    }

    void checkOfOneNumber()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, verdict);
        OrderCoupon order(3000);
        const OrderCoupon::Checked checked = OrderCoupon::readCheck(Values::fromJson(answer), "880000000001");
        // readCheck gives a coupon only when the record passes; that coupon then goes through
        // accept, else its verdict stands.
        const EvcnModel::Verdict taken = checked.coupon ? order.accept(*checked.coupon, {"1"}) : checked.verdict;
        QCOMPARE(int(taken), verdict);
        QCOMPARE(order.hasCoupon(), verdict == int(EvcnModel::Verdict::Usable));
        // share is the coupon's part in cents, so with a coupon the rest is 3000 minus it; without
        // one the order is whole.
        QCOMPARE(order.rest(), std::optional<qint64>(order.hasCoupon() ? 3000 - order.share() : 3000));
    }

    void spendOutcome_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const int spent = int(OrderCoupon::Spend::Spent);
        const int refused = int(OrderCoupon::Spend::Refused);
        const int verdict = int(OrderCoupon::Spend::CouponVerdict);
        const int unknown = int(OrderCoupon::Spend::Unknown);
        // The one text shown for every Refused row.
        const QString failed = QString::fromUtf8("电子券支付失败!");
        // errCode counts as success given as "0" or as 0, and msgStatus 3 as a number or as text.
        QTest::newRow("spent") << QByteArray(R"({"errCode":"0","msgStatus":3})") << spent << QString();
        // A "rest" of "7.50" yuan reads as 750 cents.
        QTest::newRow("spent, the rest told") << QByteArray(R"({"errCode":0,"msgStatus":3,"rest":"7.50"})") << spent << QString();
        QTest::newRow("number 0 counts as \"0\"") << QByteArray(R"({"errCode":0,"msgStatus":"3"})") << spent << QString();
        QTest::newRow("refused") << QByteArray(R"({"errCode":-1,"msg":"每张订单限用一张电子券"})") << refused << failed;
        // A null or missing errCode, or an answer that is not JSON, is Refused even when msgStatus
        // says 3.
        QTest::newRow("null code") << QByteArray(R"({"errCode":null,"msgStatus":3})") << refused << failed;
        QTest::newRow("no code") << QByteArray(R"({"msgStatus":3})") << refused << failed;
        QTest::newRow("not JSON") << QByteArray("<html>") << refused << failed;
        // With errCode 0, msgStatus 0, 1 and 2 each give CouponVerdict with their own text.
        QTest::newRow("expired") << QByteArray(R"({"errCode":0,"msgStatus":0})") << verdict << QString::fromUtf8("电子券已过期");
        QTest::newRow("used") << QByteArray(R"({"errCode":0,"msgStatus":1})") << verdict << QString::fromUtf8("电子券已被使用");
        QTest::newRow("unknown coupon") << QByteArray(R"({"errCode":0,"msgStatus":2})") << verdict << QString::fromUtf8("电子券不存在");
        // A null status or one outside the known ones is Unknown, with no text.
        QTest::newRow("null status") << QByteArray(R"({"errCode":0,"msgStatus":null})") << unknown << QString();
        QTest::newRow("other status") << QByteArray(R"({"errCode":0,"msgStatus":8})") << unknown << QString();
    }

    void spendOutcome()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const OrderCoupon::SpendOutcome outcome = OrderCoupon::spendOutcome(Values::fromJson(answer));
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.text, text);
        // Only the row that tells a rest carries the word "rest", so every other outcome must
        // leave rest unset.
        QCOMPARE(outcome.rest, answer.contains("rest") ? std::optional<qint64>(750) : std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestOrderCoupon)
#include "tst_ordercoupon.moc"
