/*
 * Table-driven checks for Money. read() turns a server amount, given as text or as a JSON number,
 * into whole cents or no value, and yuan() writes cents back as a yuan string with two decimal
 * places. read() results are compared through value_or(-1), so the rejecting rows expect -1.
 */
#include "core/base/Money.h"
#include "core/base/Values.h"

#include <QTest>

// Money read from the server's amounts and written as yuan.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<qint64>("cents");   // -1: none
        QTest::newRow("plain") << QVariant("20") << qint64(2000);
        QTest::newRow("one place") << QVariant("19.9") << qint64(1990);
        QTest::newRow("two places") << QVariant("12.50") << qint64(1250);
        QTest::newRow("zero") << QVariant("0") << qint64(0);
        QTest::newRow("JSON number") << Values::fromJson("[19.9]").toList().value(0) << qint64(1990);
        QTest::newRow("JSON whole number") << Values::fromJson("[20]").toList().value(0) << qint64(2000);
        // 0.29 as a double is not exact in binary, yet it is expected to read as 29 cents.
        QTest::newRow("JSON 0.29") << QVariant(0.29) << qint64(29);
        // The largest accepted amount: 999999999.99 yuan is 99999999999 cents. The "very large"
        // row below rejects 1000000000.
        QTest::newRow("nine digits of yuan") << QVariant("999999999.99") << qint64(99999999999);
        QTest::newRow("1e1") << QVariant("1e1") << qint64(-1);
        QTest::newRow("-5") << QVariant("-5") << qint64(-1);
        QTest::newRow("JSON -5") << QVariant(-5) << qint64(-1);
        QTest::newRow("empty") << QVariant("") << qint64(-1);
        QTest::newRow("abc") << QVariant("abc") << qint64(-1);
        QTest::newRow("12.345") << QVariant("12.345") << qint64(-1);
        // Three decimal places are rejected whether the amount comes as text or as a number.
        QTest::newRow("JSON 12.345") << QVariant(12.345) << qint64(-1);
        QTest::newRow("number then text") << QVariant("12abc") << qint64(-1);
        QTest::newRow("blanks") << QVariant(" 5.5") << qint64(-1);
        QTest::newRow("no places after the point") << QVariant("12.") << qint64(-1);
        QTest::newRow("very large") << QVariant("1000000000") << qint64(-1);
        QTest::newRow("very large JSON number") << QVariant(1e20) << qint64(-1);
        QTest::newRow("JSON null") << QVariant::fromValue(nullptr) << qint64(-1);
        QTest::newRow("missing") << QVariant() << qint64(-1);
        QTest::newRow("true") << QVariant(true) << qint64(-1);
    }

    void read()
    {
        QFETCH(QVariant, amount);
        QTEST(Money::read(amount).value_or(-1), "cents");
    }

    void yuan_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0.00";
        QTest::newRow("cents only") << qint64(5) << "0.05";
        QTest::newRow("yuan and cents") << qint64(1250) << "12.50";
        // The minus sign goes before the whole amount, including when there are no whole yuan.
        QTest::newRow("negative") << qint64(-5) << "-0.05";
        QTest::newRow("thousands") << qint64(123456) << "1234.56";
    }

    void yuan()
    {
        QFETCH(qint64, cents);
        QTEST(Money::yuan(cents), "text");
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
