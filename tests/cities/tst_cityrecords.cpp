// What the app takes from the service as a city: the ids and names it accepts, the answers that
// bring cities (province list, city list, id lookup) and what the city store refuses to keep.
#include "core/app/AppDelegateState.h"
#include "core/cities/CityListModel.h"
#include "core/cities/CityStore.h"
#include "Platform/core/UserDefaults.h"

#include <QTest>

namespace {

// Builds one city entry of a service answer. The id and name are QVariant so rows can pass
// numbers, text, fractions or nulls. provinceId is fixed at 11 because no row varies it.
QVariantMap city(const QVariant &id, const QVariant &name)
{
    return {{"id", id}, {"name", name}, {"provinceId", 11}};
}

// Wraps entries in an answer with an empty msg. errCode defaults to 0. Passing an invalid QVariant
// leaves the errCode key out entirely, which is how the "errCode missing" rows are built.
QVariant listAnswer(const QVariantList &list, const QVariant &errCode = 0)
{
    QVariantMap answer{{"msg", ""}, {"list", list}};
    if (errCode.isValid())
        answer.insert("errCode", errCode);
    return answer;
}

// Four hundred copies of one character, well past CityStore::kMaxNameLength as the names table
// shows. It serves as the over-long name in every table.
const QString kLongName = QString(400, QChar(u'城'));

} // namespace

// Data-driven checks of the city rules. Each *_data slot lists rows, and the matching slot fetches
// one row and compares a single CityStore or model call against it.
class TestCityRecords : public QObject
{
    Q_OBJECT

    UserDefaults &defaults = UserDefaults::standardUserDefaults();

private slots:
    void initTestCase() { defaults.setStorageFile({}); }

    void init()
    {
        // Runs before every row. The defaults and the shared state are reset to "请选择" and "1", so
        // storeKeepsOnlyCities can demand exactly these values back whenever a city is refused.
        defaults.clear();
        AppDelegateState::shared().currCity = QStringLiteral("请选择");
        AppDelegateState::shared().currCityID = QStringLiteral("1");
    }

    void ids_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accepted");
        // Accepted ids are plain ASCII decimal integers from 1 up to nine digits. They may have no
        // leading zero, sign, fraction, exponent, whitespace or extra characters. For example,
        // "123456789" passes but "1234567890" fails.
        QTest::newRow("1") << "1" << true;
        QTest::newRow("101") << "101" << true;
        QTest::newRow("nine digits") << "123456789" << true;
        QTest::newRow("none") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("fraction") << "101.7" << false;
        QTest::newRow("query marks") << "7&x=1=2#frag" << false;
        QTest::newRow("blank before") << " 101" << false;
        QTest::newRow("line end after") << "101\n" << false;
        QTest::newRow("leading zero") << "007" << false;
        QTest::newRow("ten digits") << "1234567890" << false;
        QTest::newRow("full-width digits") << QString::fromUtf8("１０１") << false;
        QTest::newRow("exponent") << "1e3" << false;
    }

    void ids()
    {
        QFETCH(QString, id);
        QFETCH(bool, accepted);
        QCOMPARE(CityStore::isCityId(id), accepted);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("city") << QString::fromUtf8("深圳市") << true;
        QTest::newRow("long prefecture") << QString::fromUtf8("克孜勒苏柯尔克孜自治州") << true;
        // A character outside the basic plane arrives as a valid surrogate pair and is accepted. A
        // lone high surrogate, as in the row below, is refused.
        QTest::newRow("beyond the basic plane") << QString::fromUtf8("𠀀城") << true;
        // The bound is inclusive: kMaxNameLength characters pass and one more fails.
        QTest::newRow("at the length bound") << QString(CityStore::kMaxNameLength, QChar(u'城')) << true;
        QTest::newRow("one past the bound") << QString(CityStore::kMaxNameLength + 1, QChar(u'城')) << false;
        QTest::newRow("400 characters") << kLongName << false;
        QTest::newRow("markup") << QString::fromUtf8("<b>北京</b>") << false;
        // The explicit byte count keeps the embedded NUL. "北京" is 6 UTF-8 bytes, NUL is 1 and "市"
        // is 3, giving 10.
        QTest::newRow("NUL") << QString::fromUtf8("北京\0市", 10) << false;
        QTest::newRow("line break") << QString::fromUtf8("北京\n市") << false;
        QTest::newRow("direction override") << QString::fromUtf8("\u202e市京北") << false;
        QTest::newRow("lone surrogate") << (QString::fromUtf8("北京") + QChar(0xd800)) << false;
        // A null string and one made only of spaces are both refused.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks") << "   " << false;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(CityStore::isCityName(name), accepted);
    }

    void cityListAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("ids");
        const QString gz = QString::fromUtf8("广州市"), sz = QString::fromUtf8("深圳市");
        // Ids may come as numbers or as text and always come back as text, so 101 reads as "101".
        QTest::newRow("ids as numbers and as text") << listAnswer({city(101, gz), city("102", sz)}) << false
                                                     << QStringList{gz, sz} << QStringList{"101", "102"};
        // A nameless entry is dropped while the rest of the list survives. A bad id or a bad
        // non-empty name instead fails the whole answer, as the rows below show.
        QTest::newRow("a city without a name is left out") << listAnswer({city(101, gz), city(103, "")}) << false
                                                            << QStringList{gz} << QStringList{"101"};
        QTest::newRow("errCode missing reads as 0") << listAnswer({city(101, gz)}, QVariant()) << false
                                                    << QStringList{gz} << QStringList{"101"};
        // An answer with errCode 0 but no list is not a failure; it yields no cities.
        QTest::newRow("no list") << QVariant(QVariantMap{{"errCode", 0}}) << false << QStringList{} << QStringList{};
        QTest::newRow("errCode 1") << listAnswer({city(101, gz)}, 1) << true << QStringList{} << QStringList{};
        QTest::newRow("not JSON") << QVariant() << true << QStringList{} << QStringList{};
        QTest::newRow("id with query marks") << listAnswer({city(101, gz), city("7&x=1=2#", sz)}) << true << QStringList{} << QStringList{};
        QTest::newRow("id with a fraction") << listAnswer({city(101.7, gz)}) << true << QStringList{} << QStringList{};
        QTest::newRow("negative id") << listAnswer({city(-5, gz)}) << true << QStringList{} << QStringList{};
        QTest::newRow("no id") << listAnswer({QVariantMap{{"name", gz}}}) << true << QStringList{} << QStringList{};
        QTest::newRow("name with markup") << listAnswer({city(101, "<img src=x>")}) << true << QStringList{} << QStringList{};
        QTest::newRow("name with NUL") << listAnswer({city(101, QString::fromUtf8("广州\0市", 10))}) << true << QStringList{} << QStringList{};
        QTest::newRow("name of 400 characters") << listAnswer({city(101, gz), city(102, kLongName)}) << true << QStringList{} << QStringList{};
    }

    void cityListAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, failed);
        QFETCH(QStringList, names);
        QFETCH(QStringList, ids);
        // A nullopt result means the answer failed. value_or turns it into an empty list, so
        // failed rows are also checked to expect empty names and ids.
        const std::optional<QList<CitySubListModel>> cities = CitySubListModel::citiesOf(answer);
        QCOMPARE(!cities, failed);
        QStringList seenNames, seenIds;
        for (const CitySubListModel &c : cities.value_or(QList<CitySubListModel>{})) {
            seenNames << c.name;
            seenIds << c.id;
        }
        QCOMPARE(seenNames, names);
        QCOMPARE(seenIds, ids);
    }

    void provinceListAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        // Used as the expected count; -1 stands for a nullopt result.
        QTest::addColumn<int>("provinces");   // -1: a failed answer
        const QString bj = QString::fromUtf8("北京市"), gd = QString::fromUtf8("广东省");
        QTest::newRow("provinces") << listAnswer({city(1, bj), city(11, gd)}) << 2;
        // Unlike a bad id or an empty name, an element that is not a map is skipped and only
        // reduces the count.
        QTest::newRow("an element that is no object is left out") << listAnswer({city(1, bj), "x"}) << 1;
        // Here a missing errCode fails the answer, whereas the city list reads it as 0.
        QTest::newRow("errCode missing") << listAnswer({city(1, bj)}, QVariant()) << -1;
        QTest::newRow("municipality id with a fraction") << listAnswer({city(1.5, bj), city(11, gd)}) << -1;
        QTest::newRow("province id with query marks") << listAnswer({city(1, bj), city("11&x=1", gd)}) << -1;
        // An empty province name fails the whole answer, while the city list only leaves such an
        // entry out.
        QTest::newRow("province without a name") << listAnswer({city(1, bj), city(11, "")}) << -1;
        QTest::newRow("name of 400 characters") << listAnswer({city(1, kLongName)}) << -1;
    }

    void provinceListAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, provinces);
        const std::optional<QList<CityListModel>> read = CityListModel::provincesOf(answer);
        QCOMPARE(read ? int(read->size()) : -1, provinces);
    }

    void idLookupAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("id");
        // cityIdOfLookup returns "0" for every refused answer, including an invalid QVariant, a
        // null id and a nonzero errCode. Blanks around a text id are trimmed first, so " 101 "
        // gives "101".
        QTest::newRow("number") << QVariant(QVariantMap{{"errCode", 0}, {"cityId", 101}}) << "101";
        QTest::newRow("text with blanks") << QVariant(QVariantMap{{"errCode", 0}, {"cityId", " 101 "}}) << "101";
        QTest::newRow("query marks") << QVariant(QVariantMap{{"errCode", 0}, {"cityId", "7&x=1=2#frag"}}) << "0";
        QTest::newRow("fraction") << QVariant(QVariantMap{{"errCode", 0}, {"cityId", 101.7}}) << "0";
        QTest::newRow("negative") << QVariant(QVariantMap{{"errCode", 0}, {"cityId", "-5"}}) << "0";
        QTest::newRow("null") << QVariant(QVariantMap{{"errCode", 0}, {"cityId", QVariant::fromValue(nullptr)}}) << "0";
        QTest::newRow("errCode 1") << QVariant(QVariantMap{{"errCode", 1}, {"cityId", 101}}) << "0";
        QTest::newRow("not JSON") << QVariant() << "0";
    }

    void idLookupAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, id);
        QCOMPARE(cityIdOfLookup(answer), id);
    }

    void storeKeepsOnlyCities_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("kept");
        QTest::newRow("city") << QString::fromUtf8("深圳市") << "102" << true;
        QTest::newRow("id with query marks") << QString::fromUtf8("深圳市") << "7&x=1=2#" << false;
        QTest::newRow("id with a fraction") << QString::fromUtf8("深圳市") << "101.7" << false;
        QTest::newRow("negative id") << QString::fromUtf8("深圳市") << "-5" << false;
        QTest::newRow("name with markup") << "<b>x</b>" << "102" << false;
        QTest::newRow("name of 400 characters") << kLongName << "102" << false;
    }

    // Whichever road a city takes to be kept (chosen, card city, located, first current city),
    // one that is not a city is not kept, and nothing stands in for it.
    void storeKeepsOnlyCities()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(bool, kept);
        AppDelegateState &state = AppDelegateState::shared();
        // Only the currentCityId key is checked here. The defaults are then cleared so later
        // checks cannot pass on keys this call wrote.
        QCOMPARE(CityStore::storeFirstCurrentCity(name, id), kept);
        QCOMPARE(defaults.contains("currentCityId"), kept);
        defaults.clear();
        QCOMPARE(CityStore::chooseCurrentCity(name, id), kept);
        // A refused city leaves the shared state exactly as init set it.
        QCOMPARE(state.currCity, kept ? name : QStringLiteral("请选择"));
        QCOMPARE(state.currCityID, kept ? id : QStringLiteral("1"));
        QCOMPARE(defaults.stringForKey("currentCity"), kept ? name : QString());
        QCOMPARE(defaults.stringForKey("currentCityId"), kept ? id : QString());
        QCOMPARE(CityStore::chooseCardCity(name, id), kept);
        // The card city is written under its own keys and does not touch currentCity or
        // currentCityId.
        QCOMPARE(defaults.stringForKey("OtherCityId"), kept ? id : QString());
        QCOMPARE(defaults.stringForKey("OtherCity"), kept ? name : QString());
        // Its result is not used. After a refused city both location keys read "0", and
        // locatedCity then has no value.
        CityStore::storeLocatedCity(name, id);
        QCOMPARE(defaults.stringForKey("locationCity"), kept ? name : QStringLiteral("0"));
        QCOMPARE(defaults.stringForKey("locationCityId"), kept ? id : QStringLiteral("0"));
        QCOMPARE(CityStore::locatedCity().has_value(), kept);
    }
};

// Supplies main with a QCoreApplication, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCityRecords)
#include "tst_cityrecords.moc"
