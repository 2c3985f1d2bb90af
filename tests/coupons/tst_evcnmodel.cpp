/*
 * Unit tests of the coupon record and the charge answer, run with no server. They check that
 * EvcnModel::listFrom keeps only the records of a JSON array, that pervalCents turns the face
 * value into whole cents, and that checkFor gives a verdict for an order's cities. They also check
 * that EvcnCharge reads a charge answer into a message and whether the number field clears, and
 * that it masks coupon numbers before logging. Each data-driven slot takes its rows from the
 * _data() function of the same name through QFETCH.
 */
#include "core/base/Values.h"
#include "core/coupons/EvcnCharge.h"
#include "core/coupons/EvcnModel.h"

#include <QTest>

// The coupon record: its readings, and whether it may go on an order of given cities.
class TestEvcnModel : public QObject
{
    Q_OBJECT

    static QVariant json(const char *text) { return Values::fromJson(QByteArray(text)); }

private slots:
    void readings()
    {
        // The array mixes one record with a bare number and a string; only the record comes out,
        // so entries that are not objects are passed over. The id is a JSON number here, yet it
        // must read back as the text compared below.
        const QList<EvcnModel> list = EvcnModel::listFrom(json(R"([
            {"evcnId":880000000001,"epkName":"十元观影券","epkPerval":"15.5","epkDateStart":"2026-11-12",
             "epkDateEnd":"2027-02-10","useStatus":"1","overTimeTag":0,"cityList":"北京市",
             "cityIdList":"1,5","programeList":null},
            7, "text"])"));
        QCOMPARE(list.size(), 1);
        const EvcnModel &c = list.first();
        QCOMPARE(c.evcnId(), "880000000001");
        QCOMPARE(c.epkName(), "十元观影券");
        QCOMPARE(c.epkPerval(), "15.5");
        // The face value "15.5" is text and reads as 15.5 yuan, times 100: 1550 cents.
        QCOMPARE(c.pervalCents(), 1550);
        QCOMPARE(c.epkDateEnd(), "2027-02-10");
        // useStatus given as the text "1" counts as used, and overTimeTag 0 keeps the coupon from
        // reading as expired.
        QVERIFY(c.isUsed() && !c.isUnused() && !c.isExpired());
        // cityIdList is split on commas into separate ids, in their order.
        QCOMPARE(c.cityIds(), QStringList({"1", "5"}));
        // Missing and null read as nothing.
        QCOMPARE(c.programeList(), QString());
        QCOMPARE(c.evcnUsetime(), QString());
        // An object, even one with an evcnList key, gives an empty list: only a top-level array is
        // read.
        QVERIFY(EvcnModel::listFrom(json(R"({"evcnList":[]})")).isEmpty());
    }

    void pervalCents_data()
    {
        QTest::addColumn<QVariant>("perval");
        QTest::addColumn<qint64>("cents");
        // A whole number of yuan: 10 gives 1000 cents.
        QTest::newRow("number") << QVariant(qlonglong(10)) << qint64(1000);
        // 0.29 * 100 is just under 29 as a double, so the expected 29 means the reading rounds
        // rather than truncates.
        QTest::newRow("fraction") << QVariant(0.29) << qint64(29);
        // A negative value, text with no number and a missing key all fall to 0 cents.
        QTest::newRow("negative") << QVariant(-5) << qint64(0);
        QTest::newRow("no number") << QVariant("abc") << qint64(0);
        QTest::newRow("missing") << QVariant() << qint64(0);
    }

    void pervalCents()
    {
        QFETCH(QVariant, perval);
        QFETCH(qint64, cents);
        QVariantMap record;
        // An invalid QVariant stands for the missing row, so the key is left out of the record
        // rather than stored as null.
        if (perval.isValid())
            record.insert("epkPerval", perval);
        QCOMPARE(EvcnModel(record).pervalCents(), cents);
    }

    void checkFor_data()
    {
        QTest::addColumn<QString>("coupon");
        QTest::addColumn<QStringList>("showings");
        QTest::addColumn<int>("verdict");
        // Verdicts go into an int column and are compared as ints in checkFor.
        const int usable = int(EvcnModel::Verdict::Usable);
        const int wrongCity = int(EvcnModel::Verdict::WrongCity);
        // Every showing's city must be among the coupon's; the same city twice in the showings is
        // still Usable.
        QTest::newRow("every city matches") << R"({"useStatus":0,"overTimeTag":0,"cityIdList":"1,5"})"
                                            << QStringList{"1", "5", "5"} << usable;
        // One showing outside the coupon's cities makes the whole order WrongCity; there is no
        // partial use.
        QTest::newRow("one city missing") << R"({"useStatus":0,"overTimeTag":0,"cityIdList":"1,5"})"
                                          << QStringList{"1", "7"} << wrongCity;
        QTest::newRow("no city matches") << R"({"useStatus":0,"overTimeTag":0,"cityIdList":"1,5"})"
                                         << QStringList{"7"} << wrongCity;
        // Ids are compared whole after the split, with no trimming: " 5" does not equal "5".
        QTest::newRow("a blank is part of the id") << R"({"useStatus":0,"overTimeTag":0,"cityIdList":"1, 5"})"
                                                   << QStringList{"5"} << wrongCity;
        // "101" does not cover "1": a city id that is only a prefix of a listed one does not
        // match.
        QTest::newRow("no part equals a prefix") << R"({"useStatus":0,"overTimeTag":0,"cityIdList":"101"})"
                                                 << QStringList{"1"} << wrongCity;
        // An empty or missing city list covers no city, so any showing gives WrongCity.
        QTest::newRow("empty city list") << R"({"useStatus":0,"overTimeTag":0,"cityIdList":""})"
                                         << QStringList{"1"} << wrongCity;
        QTest::newRow("no city list") << R"({"useStatus":0,"overTimeTag":0})" << QStringList{"1"} << wrongCity;
        // overTimeTag 1 gives Expired whether it comes as a number or as text.
        QTest::newRow("run out") << R"({"useStatus":0,"overTimeTag":1,"cityIdList":"1"})"
                                 << QStringList{"1"} << int(EvcnModel::Verdict::Expired);
        QTest::newRow("run out as text") << R"({"useStatus":0,"overTimeTag":"1","cityIdList":"1"})"
                                         << QStringList{"1"} << int(EvcnModel::Verdict::Expired);
        // Any useStatus other than 0, 1 (used) or 2 (voided), gives NotUnused.
        QTest::newRow("used") << R"({"useStatus":1,"overTimeTag":0,"cityIdList":"1"})" << QStringList{"1"}
                              << int(EvcnModel::Verdict::NotUnused);
        QTest::newRow("voided") << R"({"useStatus":2,"overTimeTag":0,"cityIdList":"1"})" << QStringList{"1"}
                                << int(EvcnModel::Verdict::NotUnused);
    }

    void checkFor()
    {
        QFETCH(QString, coupon);
        QFETCH(QStringList, showings);
        QFETCH(int, verdict);
        const EvcnModel model(Values::fromJson(coupon.toUtf8()).toMap());
        QCOMPARE(int(model.checkFor(showings)), verdict);
    }

    void chargeVerdict_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("clears");
        // msgStatus 3 as a number, or "2" as text, are both read. clearsNumber is true for
        // charged, used and void answers, and false when the coupon is unknown or the request
        // failed.
        QTest::newRow("charged") << QByteArray(R"({"msgStatus":3})") << QString::fromUtf8("电子券充入成功") << true;
        QTest::newRow("unknown") << QByteArray(R"({"msgStatus":"2"})") << QString::fromUtf8("电子券不存在") << false;
        QTest::newRow("used") << QByteArray(R"({"msgStatus":1})") << QString::fromUtf8("电子券已被使用") << true;
        QTest::newRow("void") << QByteArray(R"({"msgStatus":0})") << QString::fromUtf8("电子券已作废或已过期") << true;
        QTest::newRow("error") << QByteArray(R"({"msgStatus":-1})") << QString::fromUtf8("请求出错") << false;
        // A status outside the known ones gives an empty message. A missing or null status, or an
        // answer that is not JSON, gives the request-error message instead.
        QTest::newRow("other status") << QByteArray(R"({"msgStatus":9})") << QString() << false;
        QTest::newRow("no status") << QByteArray(R"({"errCode":0})") << QString::fromUtf8("请求出错") << false;
        QTest::newRow("null status") << QByteArray(R"({"msgStatus":null})") << QString::fromUtf8("请求出错") << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << QString::fromUtf8("请求出错") << false;
    }

    void chargeVerdict()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QFETCH(bool, clears);
        const EvcnCharge::Verdict verdict = EvcnCharge::verdictOf(Values::fromJson(answer));
        QCOMPARE(verdict.message, message);
        QCOMPARE(verdict.clearsNumber, clears);
    }

    void loggedAnswerMasksNumbers()
    {
        // The number appears twice, as text at the top and as a JSON number inside the list; both
        // must be masked while keys such as epkName stay readable.
        const QString line = EvcnCharge::loggedAnswer(
            R"({"msgStatus":3,"evcnId":"880000000101","evcnList":[{"evcnId":880000000001,"epkName":"a"}]})");
        // No run of the numbers' common leading digits may survive in the logged line.
        QVERIFY2(!line.contains("8800000"), qPrintable(line));
        QVERIFY(line.contains("epkName"));
        // Text that is not JSON is masked as well.
        QVERIFY(!EvcnCharge::loggedAnswer("number 880000000101").contains("8800000"));
    }
};

// A main with no GUI application: the model and the charge reading need no widgets.
QTEST_GUILESS_MAIN(TestEvcnModel)
#include "tst_evcnmodel.moc"
