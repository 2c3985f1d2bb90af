/*
 * Checks the movie record gadget HomePageModel and ModelMapper, which fills a gadget's properties
 * from a JSON map by property name. The tests cover defaults read through the meta-object, how
 * each JSON value type becomes text, the optional castDetails map, list parsing that drops
 * non-object entries, copying by value, and the mapping from hotImgTag to a badge file. A second
 * gadget, OtherRecord, shows the mapper filling int, bool and list properties. Every input is
 * parsed from JSON through Values::fromJson.
 */
#include "core/base/ModelMapper.h"
#include "core/base/Values.h"
#include "core/movies/HomePageModel.h"

#include <QtTest>

namespace {

// Converts with QVariant::toMap, so JSON that is not an object yields an empty map.
QVariantMap object(const char *json)
{
    return Values::fromJson(QByteArray(json)).toMap();
}

// A record gadget of another shape, to show the mapper is not tied to the movie record.
struct OtherRecord
{
    Q_GADGET
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(bool flag MEMBER flag)
    Q_PROPERTY(QVariantList entries MEMBER entries)
public:
    // Starts at -1, so a skipped key can be told apart from a written zero.
    int count = -1;
    bool flag = false;
    QVariantList entries;
};

} // namespace

class TestHomePageModel : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void textField_data();
    void textField();
    void everyKeyIsItsFieldName();
    void castDetails();
    void listSkipsNonObjects();
    void copyCarriesEveryField();
    void badge_data();
    void badge();
    void otherRecordTypes();
};

void TestHomePageModel::defaults()
{
    const HomePageModel model;
    const QMetaObject &meta = HomePageModel::staticMetaObject;
    // Adding or removing a record property must update both this count and the string count below.
    QCOMPARE(meta.propertyCount(), 28);
    int texts = 0;
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.metaType().id() != QMetaType::QString)
            continue;
        ++texts;
        // readOnGadget goes through the meta-object, so every string property is checked by name
        // without listing fields. Each must start empty.
        QCOMPARE(property.readOnGadget(&model).toString(), QString());
    }
    QCOMPARE(texts, 27);
    QVERIFY(!model.castDetails.has_value());
}

void TestHomePageModel::textField_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("summaryshort");

    // The expected column shows the conversion to text: a whole double loses its ".0", true reads
    // "1", arrays are joined with commas (a null element leaves an empty slot), and an object
    // becomes its compact JSON.
    QTest::newRow("missing key keeps the default") << QByteArray(R"({"name":"a"})") << "";
    QTest::newRow("text") << QByteArray(R"({"summaryshort":"一部电影"})") << "一部电影";
    QTest::newRow("empty text") << QByteArray(R"({"summaryshort":""})") << "";
    QTest::newRow("null keeps the default") << QByteArray(R"({"summaryshort":null})") << "";
    QTest::newRow("integer") << QByteArray(R"({"summaryshort":12})") << "12";
    QTest::newRow("whole double") << QByteArray(R"({"summaryshort":20.0})") << "20";
    QTest::newRow("fraction") << QByteArray(R"({"summaryshort":12.5})") << "12.5";
    QTest::newRow("boolean") << QByteArray(R"({"summaryshort":true})") << "1";
    QTest::newRow("array joined with commas") << QByteArray(R"({"summaryshort":["a","b",3]})") << "a,b,3";
    QTest::newRow("empty array") << QByteArray(R"({"summaryshort":[]})") << "";
    QTest::newRow("null element keeps its place") << QByteArray(R"({"summaryshort":["a",null,"c"]})") << "a,,c";
    QTest::newRow("object as its JSON") << QByteArray(R"({"summaryshort":{"k":1}})") << R"({"k":1})";
}

void TestHomePageModel::textField()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, summaryshort);
    const HomePageModel model = HomePageModel::fromMap(object(json.constData()));
    QCOMPARE(model.summaryshort, summaryshort);
}

void TestHomePageModel::everyKeyIsItsFieldName()
{
    // Every text field is filled from the key of its own name (misspellings included), and an
    // unknown key changes nothing.
    QVariantMap in;
    // Gives each string property a key equal to its own name and a value of "v-" plus that name,
    // e.g. programeid maps to "v-programeid".
    const QMetaObject &meta = HomePageModel::staticMetaObject;
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.metaType().id() == QMetaType::QString)
            in.insert(QString::fromLatin1(property.name()), QStringLiteral("v-") + QString::fromLatin1(property.name()));
    }
    // summaryShort differs from summaryshort only in case, so this checks that keys are matched
    // case-sensitively; pid matches no property.
    in.insert(QStringLiteral("summaryShort"), QStringLiteral("not a field"));
    in.insert(QStringLiteral("pid"), QStringLiteral("not a field"));

    const HomePageModel model = HomePageModel::fromMap(in);
    QCOMPARE(model.programeid, QStringLiteral("v-programeid"));
    QCOMPARE(model.praentid, QStringLiteral("v-praentid"));
    QCOMPARE(model.summeryshort, QStringLiteral("v-summeryshort"));
    QCOMPARE(model.summaryshort, QStringLiteral("v-summaryshort"));
    // Each string property must hold exactly the value under its own key, so no key fills a second
    // field.
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.metaType().id() == QMetaType::QString)
            QCOMPARE(property.readOnGadget(&model).toString(),
                     QStringLiteral("v-") + QString::fromLatin1(property.name()));
    }
}

void TestHomePageModel::castDetails()
{
    // Only a JSON object fills castDetails. Null, a string or an array leaves it unset in the loop
    // below.
    const HomePageModel withMap = HomePageModel::fromMap(object(R"({"castDetails":{"a":"b"}})"));
    QVERIFY(withMap.castDetails.has_value());
    QCOMPARE(withMap.castDetails->value("a").toString(), QStringLiteral("b"));

    for (const char *json : {R"({"castDetails":null})", R"({"castDetails":"x"})", R"({"castDetails":[1]})"}) {
        const HomePageModel model = HomePageModel::fromMap(object(json));
        QVERIFY2(!model.castDetails.has_value(), json);
    }
}

void TestHomePageModel::listSkipsNonObjects()
{
    const QVariant answer = Values::fromJson(R"({"programes":[{"name":"a"}, 3, null, "x", {"name":"b"}]})");
    // Of the five elements only the two objects become records, kept in their order; the number,
    // null and string are dropped.
    const QList<HomePageModel> list = HomePageModel::listFrom(Values::value(answer, "programes"));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).name, QStringLiteral("a"));
    QCOMPARE(list.at(1).name, QStringLiteral("b"));

    // A missing key, a null and a single object, which is not a list, all give an empty list.
    QVERIFY(HomePageModel::listFrom(Values::value(answer, "missing")).isEmpty());
    QVERIFY(HomePageModel::listFrom(QVariant::fromValue(nullptr)).isEmpty());
    QVERIFY(HomePageModel::listFrom(object(R"({"name":"a"})")).isEmpty());
}

void TestHomePageModel::copyCarriesEveryField()
{
    HomePageModel original = HomePageModel::fromMap(
        object(R"({"programeid":"7","name":"片","hotImgTag":"2","castDetails":{"x":1},"updateTime":"t"})"));
    const HomePageModel copy = original;
    // QCOMPARE on the whole record relies on the record's operator== covering its fields.
    QCOMPARE(copy, original);
    original.name = QStringLiteral("changed");
    // The copy must keep "x" at 1, so the optional map is held by value and a change to the
    // original does not reach it.
    original.castDetails->insert("x", 2);
    QCOMPARE(copy.name, QStringLiteral("片"));
    QCOMPARE(copy.castDetails->value("x").toInt(), 1);
}

void TestHomePageModel::badge_data()
{
    QTest::addColumn<QString>("hotImgTag");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("listBadge");
    QTest::addColumn<QString>("detailBadge");

    // Columns: tag text, the number hotTag reads from its leading digits ("2x" gives 2, "hot"
    // gives 0), and the badge for the list and for the detail page. Only codes 1 and 2 have
    // badges, and only 2 differs by place.
    QTest::newRow("1") << "1" << 1 << "新片.png" << "新片.png";
    QTest::newRow("01") << "01" << 1 << "新片.png" << "新片.png";
    QTest::newRow("2") << "2" << 2 << "热播.png" << "新播.png";
    QTest::newRow("2 with text after") << "2x" << 2 << "热播.png" << "新播.png";
    QTest::newRow("empty") << "" << 0 << "" << "";
    QTest::newRow("3") << "3" << 3 << "" << "";
    QTest::newRow("text") << "hot" << 0 << "" << "";
}

void TestHomePageModel::badge()
{
    QFETCH(QString, hotImgTag);
    QFETCH(int, code);
    QFETCH(QString, listBadge);
    QFETCH(QString, detailBadge);

    QVariantMap in;
    // Only hotImgTag is set, so the badge depends on nothing else in the record.
    in.insert("hotImgTag", hotImgTag);
    const HomePageModel model = HomePageModel::fromMap(in);
    QCOMPARE(model.hotTag(), code);
    QCOMPARE(HomePageModel::badgeImageName(model.hotImgTag), listBadge);
    QCOMPARE(HomePageModel::badgeImageName(model.hotImgTag, HomePageModel::BadgePlace::Detail), detailBadge);
}

void TestHomePageModel::otherRecordTypes()
{
    OtherRecord record;
    // "12abc" fills count with its leading 12, the text "YES" sets the bool, and the unknown
    // "other" is ignored.
    ModelMapper::fill(record, object(R"({"count":"12abc","flag":"YES","entries":[1,2],"other":1})"));
    QCOMPARE(record.count, 12);
    QVERIFY(record.flag);
    QCOMPARE(record.entries.size(), 2);

    OtherRecord untouched;
    // A null value and a string given for a list property leave both fields at their starting
    // values.
    ModelMapper::fill(untouched, object(R"({"count":null,"entries":"not a list"})"));
    QCOMPARE(untouched.count, -1);
    QVERIFY(untouched.entries.isEmpty());
}

QTEST_GUILESS_MAIN(TestHomePageModel)
#include "tst_homepagemodel.moc"
