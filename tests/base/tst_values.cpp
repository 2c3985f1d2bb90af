/*
 * Table-driven Qt Test cases pin down how the Values helpers turn loosely typed QVariant values,
 * mostly parsed from JSON answers, into text, integers, doubles and booleans. Each *_data slot
 * builds rows of input and expected output, and the matching slot fetches a row with QFETCH and
 * compares it with what Values returns. Two small helpers build a null variant and parse JSON text
 * so rows can be written inline. The rows keep a missing value (an invalid QVariant) apart from a
 * null one (a variant holding nullptr). Most conversions treat both alike, as zero, false or
 * empty.
 */
#include "core/base/Values.h"

#include <QtTest>

#include <limits>

namespace {

// A variant holding nullptr stands for a JSON null, as distinct from a default QVariant, which the
// rows use for a missing value.
QVariant nullValue() { return QVariant::fromValue(nullptr); }

// Parses text through Values::fromJson; per the fromJson rows, only an object or array gives a
// valid variant, so any other input comes back missing.
QVariant json(const char *text) { return Values::fromJson(QByteArray(text)); }

} // namespace

// Each pair of slots is a data table and its check; QTest runs the check once for every row of the
// table.
class TestValues : public QObject
{
    Q_OBJECT

private slots:
    void describe_data();
    void describe();
    void shownText_data();
    void shownText();
    void integerValue_data();
    void integerValue();
    void doubleValue_data();
    void doubleValue();
    void doubleValueIgnoresLocale();
    void boolValue_data();
    void boolValue();
    void errCodeIsZero_data();
    void errCodeIsZero();
    void fromJson_data();
    void fromJson();
};

void TestValues::describe_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // describe marks a missing value as (null) and a null value as <null>, so the two stay apart
    // when printed.
    QTest::newRow("missing") << QVariant() << "(null)";
    QTest::newRow("null") << nullValue() << "<null>";
    // A JSON null read out of an object must describe the same as a nullptr variant.
    QTest::newRow("json null") << Values::value(json(R"({"a":null})"), "a") << "<null>";
    QTest::newRow("text") << QVariant(QStringLiteral("影院")) << "影院";
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "";
    // Text is returned as it stands, so a price string keeps its trailing zero, unlike the double
    // 12.5 further down.
    QTest::newRow("money text keeps its zeros") << QVariant(QStringLiteral("12.50")) << "12.50";
    QTest::newRow("integer") << QVariant(qlonglong(-7)) << "-7";
    // A 13-digit id must come out in full digits, not in exponent form.
    QTest::newRow("json integer") << Values::value(json(R"({"id":1234567890123})"), "id") << "1234567890123";
    // A double with no fraction prints without a point: 3.0 gives 3 and the JSON 20.0 gives 20.
    QTest::newRow("whole double") << QVariant(3.0) << "3";
    QTest::newRow("json whole double") << Values::value(json(R"({"p":20.0})"), "p") << "20";
    QTest::newRow("fraction") << QVariant(12.5) << "12.5";
    // 0.1 must print as 0.1, not with extra digits from its binary form.
    QTest::newRow("short fraction") << QVariant(0.1) << "0.1";
    // Booleans describe as 1 and 0, not as true and false.
    QTest::newRow("true") << QVariant(true) << "1";
    QTest::newRow("false") << QVariant(false) << "0";
    // A map describes as compact JSON with no blanks.
    QTest::newRow("map") << json(R"({"a":1})") << R"({"a":1})";
}

void TestValues::describe()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(Values::describe(value), expected);
}

void TestValues::shownText_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("expected");

    // A missing key and a JSON null both count as absent, and shownText then returns a null
    // QString, not merely an empty one.
    QTest::newRow("missing shows nothing") << QByteArray(R"({})") << false << "";
    QTest::newRow("null shows nothing") << QByteArray(R"({"v":null})") << false << "";
    QTest::newRow("text") << QByteArray(R"({"v":"影院"})") << true << "影院";
    // An empty string is present, so shownText gives an empty but non-null QString.
    QTest::newRow("empty text") << QByteArray(R"({"v":""})") << true << "";
    QTest::newRow("number") << QByteArray(R"({"v":12})") << true << "12";
    // false shows as 0, as in describe.
    QTest::newRow("false") << QByteArray(R"({"v":false})") << true << "0";
}

void TestValues::shownText()
{
    QFETCH(QByteArray, object);
    QFETCH(bool, present);
    QFETCH(QString, expected);
    const QVariant answer = json(object.constData());
    QCOMPARE(Values::isPresent(Values::value(answer, "v")), present);
    QCOMPARE(Values::shownText(answer, "v"), expected);
    // Whether the returned QString is null carries presence; that is the only thing that tells the
    // empty-text row from the missing one.
    QCOMPARE(Values::shownText(answer, "v").isNull(), !present);
}

void TestValues::integerValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<int>("intValue");

    constexpr qint64 big = 5000000000LL;
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr qint64 longMax = std::numeric_limits<qint64>::max();

    QTest::newRow("digits") << QVariant(QStringLiteral("42")) << qint64(42) << 42;
    // Text is read from leading blanks and a sign through the digits up to the first other
    // character, so 12abc gives 12.
    QTest::newRow("leading number") << QVariant(QStringLiteral("12abc")) << qint64(12) << 12;
    QTest::newRow("blanks and sign") << QVariant(QStringLiteral("  -5")) << qint64(-5) << -5;
    QTest::newRow("plus sign") << QVariant(QStringLiteral("+8")) << qint64(8) << 8;
    // Reading stops at the point, so 3.99 gives 3 with no rounding.
    QTest::newRow("decimal text") << QVariant(QStringLiteral("3.99")) << qint64(3) << 3;
    // Hexadecimal is not recognised: 0x10 reads the 0 and stops at the x.
    QTest::newRow("hex text") << QVariant(QStringLiteral("0x10")) << qint64(0) << 0;
    QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << qint64(0) << 0;
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << qint64(0) << 0;
    // Text beyond the qint64 range saturates at the largest qint64, and intValue clamps that to
    // the largest int.
    QTest::newRow("huge text") << QVariant(QStringLiteral("99999999999999999999")) << longMax << intMax;
    // Doubles are cut toward zero: 3.9 gives 3 and -3.9 gives -3.
    QTest::newRow("double") << QVariant(3.9) << qint64(3) << 3;
    QTest::newRow("negative double") << QVariant(-3.9) << qint64(-3) << -3;
    // 5000000000 is beyond int, so intValue must clamp it to the largest int rather than wrap it.
    QTest::newRow("beyond int") << QVariant(qlonglong(big)) << big << intMax;
    QTest::newRow("true") << QVariant(true) << qint64(1) << 1;
    QTest::newRow("null") << nullValue() << qint64(0) << 0;
    QTest::newRow("missing") << QVariant() << qint64(0) << 0;
    // A map holds no single number and reads as 0.
    QTest::newRow("map") << json(R"({"a":1})") << qint64(0) << 0;
}

void TestValues::integerValue()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, integer);
    QFETCH(int, intValue);
    QCOMPARE(Values::integerValue(value), integer);
    // The same row checks the int result next to the 64-bit one, which is where clamping shows.
    QCOMPARE(Values::intValue(value), intValue);
}

void TestValues::doubleValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");

    // Like the integer reader, text is read up to the first character that can't continue a
    // number, so 3.5abc gives 3.5.
    QTest::newRow("price text") << QVariant(QStringLiteral("12.50")) << 12.5;
    QTest::newRow("leading number") << QVariant(QStringLiteral("3.5abc")) << 3.5;
    QTest::newRow("blanks and sign") << QVariant(QStringLiteral("  -2.25")) << -2.25;
    // Exponent form is accepted: 1e3 gives 1000.
    QTest::newRow("exponent") << QVariant(QStringLiteral("1e3")) << 1000.0;
    QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << 0.0;
    // Only a decimal number is read: no hexadecimal, infinity or NaN spellings.
    QTest::newRow("hex text") << QVariant(QStringLiteral("0x10")) << 0.0;
    QTest::newRow("nan text") << QVariant(QStringLiteral("nan")) << 0.0;
    QTest::newRow("inf text") << QVariant(QStringLiteral("inf")) << 0.0;
    QTest::newRow("number") << QVariant(qlonglong(7)) << 7.0;
    QTest::newRow("double") << QVariant(0.25) << 0.25;
    QTest::newRow("true") << QVariant(true) << 1.0;
    QTest::newRow("null") << nullValue() << 0.0;
    QTest::newRow("missing") << QVariant() << 0.0;
}

void TestValues::doubleValue()
{
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    QCOMPARE(Values::doubleValue(value), expected);
    // floatValue must equal the double result narrowed to float, so it is compared with
    // float(expected) rather than with the double.
    QCOMPARE(Values::floatValue(value), float(expected));
}

void TestValues::doubleValueIgnoresLocale()
{
    // The application runs under the user's locale; a decimal comma there must not turn "12.50"
    // into 1250 or cut it at the point.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const double value = Values::doubleValue(QStringLiteral("12.50"));
    const double exponent = Values::doubleValue(QStringLiteral("1.5e3"));
    const double fraction = Values::doubleValue(QStringLiteral("3,5"));
    // Restored before the comparisons so that a failing QCOMPARE, which returns from the slot,
    // cannot leave the German default in place for later tests.
    QLocale::setDefault(saved);
    QCOMPARE(value, 12.5);
    QCOMPARE(exponent, 1500.0);
    // The comma ends the number instead of acting as a decimal separator, so 3,5 gives 3.
    QCOMPARE(fraction, 3.0);
}

void TestValues::boolValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    // Words such as YES, yes, true and T count as true.
    QTest::newRow("YES") << QVariant(QStringLiteral("YES")) << true;
    QTest::newRow("yes") << QVariant(QStringLiteral("yes")) << true;
    QTest::newRow("true") << QVariant(QStringLiteral("true")) << true;
    QTest::newRow("T") << QVariant(QStringLiteral("T")) << true;
    QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
    // Text that reads as a nonzero integer after blanks, a sign and leading zeros is true, so
    // +0007 and -01 are both true.
    QTest::newRow("blanks, sign, zeros") << QVariant(QStringLiteral("  +0007")) << true;
    QTest::newRow("minus one") << QVariant(QStringLiteral("-01")) << true;
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
    // Text 0.5 is false, so a nonzero fraction alone does not make text true.
    QTest::newRow("0.5 text") << QVariant(QStringLiteral("0.5")) << false;
    QTest::newRow("no") << QVariant(QStringLiteral("no")) << false;
    QTest::newRow("false") << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("empty") << QVariant(QStringLiteral("")) << false;
    // Numbers are true when nonzero: 2 is true and 0 is false.
    QTest::newRow("number 2") << QVariant(qlonglong(2)) << true;
    QTest::newRow("number 0") << QVariant(qlonglong(0)) << false;
    QTest::newRow("bool") << QVariant(true) << true;
    // Null and missing values are both false.
    QTest::newRow("null") << nullValue() << false;
    QTest::newRow("missing") << QVariant() << false;
}

void TestValues::boolValue()
{
    QFETCH(QVariant, value);
    QFETCH(bool, expected);
    QCOMPARE(Values::boolValue(value), expected);
}

void TestValues::errCodeIsZero_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("expected");

    // True only for a JSON object whose errCode reads as zero, whether it is written as 0, "0" or
    // 0.0.
    QTest::newRow("0") << QByteArray(R"({"errCode":0,"user":{}})") << true;
    QTest::newRow("text 0") << QByteArray(R"({"errCode":"0"})") << true;
    QTest::newRow("0.0") << QByteArray(R"({"errCode":0.0})") << true;
    QTest::newRow("1") << QByteArray(R"({"errCode":1})") << false;
    QTest::newRow("-2") << QByteArray(R"({"errCode":-2})") << false;
    QTest::newRow("text -2") << QByteArray(R"({"errCode":"-2"})") << false;
    // A null or absent errCode is not a success, even though integerValue reads both as 0.
    QTest::newRow("null") << QByteArray(R"({"errCode":null})") << false;
    QTest::newRow("absent") << QByteArray(R"({"errMsg":"x"})") << false;
    // An array answer gives false even when its first element carries errCode 0.
    QTest::newRow("list answer") << QByteArray(R"([{"errCode":0}])") << false;
    // A body that is not JSON parses to missing and gives false.
    QTest::newRow("not json") << QByteArray("<html>502</html>") << false;
}

void TestValues::errCodeIsZero()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, expected);
    QCOMPARE(Values::errCodeIsZero(Values::fromJson(answer)), expected);
}

void TestValues::fromJson_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("type"); // QMetaType id, UnknownType for missing

    // The object row also carries a nested array that the check below looks into.
    QTest::newRow("object") << QByteArray(R"({"a":[1,"x",null]})") << int(QMetaType::QVariantMap);
    QTest::newRow("array") << QByteArray("[1,2]") << int(QMetaType::QVariantList);
    // At top level a bare number, string or null, empty input, broken JSON and HTML all give an
    // invalid QVariant with type id UnknownType.
    QTest::newRow("bare number") << QByteArray("42") << int(QMetaType::UnknownType);
    QTest::newRow("bare text") << QByteArray(R"("ok")") << int(QMetaType::UnknownType);
    QTest::newRow("bare null") << QByteArray("null") << int(QMetaType::UnknownType);
    QTest::newRow("empty") << QByteArray() << int(QMetaType::UnknownType);
    QTest::newRow("broken") << QByteArray(R"({"a":)") << int(QMetaType::UnknownType);
    QTest::newRow("html") << QByteArray("<html></html>") << int(QMetaType::UnknownType);
}

void TestValues::fromJson()
{
    QFETCH(QByteArray, text);
    QFETCH(int, type);
    const QVariant v = Values::fromJson(text);
    QCOMPARE(v.metaType().id(), type);
    // isMissing must agree with the type check: true just for the rows that produced no map or
    // list.
    QCOMPARE(Values::isMissing(v), type == QMetaType::UnknownType);
    if (type == QMetaType::QVariantMap) {
        // Nested nulls survive as null, not as missing or empty text.
        const QVariantList list = Values::value(v, "a").toList();
        QCOMPARE(list.size(), 3);
        QVERIFY(Values::isNull(list.at(2)));
        QCOMPARE(Values::describe(list.at(0)), QStringLiteral("1"));
        // A key that is not in the object reads as missing, unlike the null at index 2.
        QVERIFY(Values::isMissing(Values::value(v, "b")));
    }
}

// The moc include is needed because this .cpp declares a Q_OBJECT class; QTEST_MAIN builds a main
// that runs each private slot.
QTEST_MAIN(TestValues)
#include "tst_values.moc"
