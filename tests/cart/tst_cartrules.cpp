/*
 * Unit tests for the cart's pure rules, with no network or widgets. CastDetailModel::fromAnswer
 * turns a parsed JSON answer into an optional showing. ShopCarSelection::totalCents sums row
 * prices as integer cents, which Money::yuan formats. ShopCarSelection::rebind maps ticked rows
 * onto the rows of a freshly loaded cart. The helpers build rows that match in every column except
 * the ones a case changes, so each rebind case turns only on content or object identity.
 */
#include "core/base/CommandModel.h"
#include "core/base/Values.h"
#include "core/cart/CastDetailModel.h"
#include "core/cart/ShopCarSelection.h"
#include "core/base/Money.h"

#include <QTest>

namespace {

// The time argument lands in command3 and the price in command5, and every other column is fixed.
// Two calls with equal arguments therefore give rows equal in every column, which the rebind cases
// rely on.
QSharedPointer<CommandModel> row(const QString &time, const QString &price = QStringLiteral("10"))
{
    auto m = QSharedPointer<CommandModel>::create();
    m->userName = QStringLiteral("演示用户");
    m->command9 = QStringLiteral("星河奇遇");
    m->command5 = price;
    m->command11 = QStringLiteral("1");
    m->storedCityId = QStringLiteral("1");
    m->command1 = QStringLiteral("5");
    m->command2 = QStringLiteral("2026-12-14");
    m->command3 = time;
    m->command4 = QStringLiteral("1");
    m->command8 = QStringLiteral("院线一台");
    m->setImageUrlText(QStringLiteral("http://127.0.0.1/pics/poster_5.png"));
    m->command10 = QStringLiteral("77");
    m->hotImgTag = QStringLiteral("1");
    return m;
}

// The same stored row, as a reload of the cart makes it anew.
QSharedPointer<CommandModel> reloaded(const QSharedPointer<CommandModel> &r)
{
    // Copy-constructs a new object from the row's values, so it matches the original column by
    // column but has another address. rebind has to match such objects by content.
    return QSharedPointer<CommandModel>::create(*r);
}

} // namespace

// The showing of a price answer, and the cart tab's total and ticked rows.
class TestCartRules : public QObject
{
    Q_OBJECT

private slots:
    void showingOfAnAnswer_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("castdetailId");
        QTest::addColumn<QString>("channel");

        // Numbers in the answer come back as text: 1234 becomes "1234" and 15 becomes "15". An id
        // sent as the string "9" (next row) is accepted just as well.
        QTest::newRow("numbers") << R"({"castdetail":{"channel":"院线二台","castdetailId":1234,"price":15}})" << true << "15" << "1234" << "院线二台";
        QTest::newRow("fraction") << R"({"castdetail":{"channel":"c","castdetailId":"9","price":12.5}})" << true << "12.5" << "9" << "c";
        // A price sent as text is kept exactly as written, "20.00", not reduced to "20".
        QTest::newRow("numeric text") << R"({"castdetail":{"channel":"c","castdetailId":9,"price":"20.00"}})" << true << "20.00" << "9" << "c";
        // Zero is an accepted price; only negative amounts are refused.
        QTest::newRow("free showing") << R"({"castdetail":{"channel":"c","castdetailId":9,"price":0}})" << true << "0" << "9" << "c";
        // A null channel gives an empty channel and does not refuse the showing.
        QTest::newRow("null channel") << R"({"castdetail":{"channel":null,"castdetailId":9,"price":5}})" << true << "5" << "9" << "";
        // A showing that cannot be priced or ordered as given is no showing.
        QTest::newRow("price missing") << R"({"castdetail":{"channel":"c","castdetailId":9}})" << false << "" << "" << "";
        QTest::newRow("price null") << R"({"castdetail":{"channel":"c","castdetailId":9,"price":null}})" << false << "" << "" << "";
        QTest::newRow("price empty") << R"({"castdetail":{"channel":"c","castdetailId":9,"price":""}})" << false << "" << "" << "";
        QTest::newRow("price negative") << R"({"castdetail":{"channel":"c","castdetailId":9,"price":-5}})" << false << "" << "" << "";
        QTest::newRow("price negative text") << R"({"castdetail":{"channel":"c","castdetailId":9,"price":"-0.01"}})" << false << "" << "" << "";
        QTest::newRow("price not a number") << R"({"castdetail":{"channel":"c","castdetailId":9,"price":"abc"}})" << false << "" << "" << "";
        // Refused although the text reads as a number in exponent form, so the price must be plain
        // decimal digits.
        QTest::newRow("price with an exponent") << R"({"castdetail":{"channel":"c","castdetailId":9,"price":"1e1"}})" << false << "" << "" << "";
        QTest::newRow("id missing") << R"({"castdetail":{"channel":"c","price":5}})" << false << "" << "" << "";
        QTest::newRow("id null") << R"({"castdetail":{"channel":"c","castdetailId":null,"price":5}})" << false << "" << "" << "";
        // An answer carrying an error code and an empty castdetail object is refused like any
        // other missing field.
        QTest::newRow("empty castdetail") << R"({"errCode":-1,"castdetail":{}})" << false << "" << "" << "";
        QTest::newRow("null castdetail") << R"({"castdetail":null})" << false << "" << "" << "";
        // castdetail must be a JSON object; a list is refused even when it is not empty.
        QTest::newRow("castdetail a list") << R"({"castdetail":[1]})" << false << "" << "" << "";
        // The same fields placed at the top level are not read; only those inside castdetail
        // count.
        QTest::newRow("no castdetail") << R"({"channel":"c","price":5,"castdetailId":1})" << false << "" << "" << "";
    }

    void showingOfAnAnswer()
    {
        QFETCH(QString, json);
        QFETCH(bool, known);
        QFETCH(QString, price);
        QFETCH(QString, castdetailId);
        QFETCH(QString, channel);
        // An empty std::optional means the answer was refused.
        const auto detail = CastDetailModel::fromAnswer(Values::fromJson(json.toUtf8()));
        QCOMPARE(detail.has_value(), known);
        // The fields are checked only for accepted answers, since dereferencing an empty optional
        // is not allowed.
        if (!known)
            return;
        QCOMPARE(detail->price, price);
        QCOMPARE(detail->castdetailId, castdetailId);
        QCOMPARE(detail->channel, channel);
    }

    void totalInWholeCents_data()
    {
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QString>("total");
        // 1250 cents plus 3000 cents is 4250 cents, which is shown as "42.50".
        QTest::newRow("two rows") << QStringList{"12.5", "30"} << "42.50";
        // An empty list sums to 0 cents, which is still shown with two decimals.
        QTest::newRow("none") << QStringList{} << "0.00";
        // 1999 cents three times is 5997 cents exactly, a sum that summing in floating point would
        // be free to drift on.
        QTest::newRow("cents add up exactly") << QStringList{"19.99", "19.99", "19.99"} << "59.97";
        // 32-bit floats lose the cents of a large amount.
        QTest::newRow("large amount") << QStringList{"262144.01", "0.01"} << "262144.02";
        QTest::newRow("no number counts 0") << QStringList{"abc", "5"} << "5.00";
        QTest::newRow("negative counts 0") << QStringList{"-0.05", "5"} << "5.00";
        // "5abc" counts as 0, not 5, so the whole text must be a number before it is counted.
        QTest::newRow("leading number counts 0") << QStringList{"5abc", "1"} << "1.00";
    }

    void totalInWholeCents()
    {
        QFETCH(QStringList, prices);
        QFETCH(QString, total);
        ShopCarSelection::Rows rows;
        for (const QString &p : prices)
            rows.append(row(QStringLiteral("10:00"), p));
        // Compares the formatted text, so the test covers both the integer sum and its two-decimal
        // rendering.
        QCOMPARE(Money::yuan(ShopCarSelection::totalCents(rows)), total);
    }

    void tickedRowsFollowAReload()
    {
        // Three rows that differ only in the time column.
        const auto a = row("10:00"), b = row("14:30"), c = row("19:30");
        // Ticked in the order c then a, the reverse of the cart's order.
        const ShopCarSelection::Rows ticked{c, a};
        // Reloaded: new objects for the same stored rows, in another order, without b.
        const auto a2 = reloaded(a), c2 = reloaded(c);
        const ShopCarSelection::Rows rows{a2, c2};
        // Returns, for each ticked row in ticking order, the cart object whose content matches it.
        const auto rebound = ShopCarSelection::rebind(ticked, rows);
        QCOMPARE(rebound.size(), 2);
        // Comparing raw pointers proves that the result holds the reloaded objects c2 and a2, not
        // the old ones.
        QCOMPARE(rebound.at(0).data(), c2.data());   // the order of ticking is kept
        QCOMPARE(rebound.at(1).data(), a2.data());

        // A ticked row whose stored row is gone is dropped; so is one that differs in any column.
        auto changed = reloaded(a);
        changed->command5 = QStringLiteral("11");
        // b has no stored counterpart in rows, so nothing comes back.
        QVERIFY(ShopCarSelection::rebind({b}, rows).isEmpty());
        // changed differs from a2 only in command5 ("11" against "10"), and that alone makes it
        // unmatched.
        QVERIFY(ShopCarSelection::rebind({changed}, {a2}).isEmpty());

        // Two equal stored rows: two ticks take both, one tick takes one.
        const auto twin1 = reloaded(a), twin2 = reloaded(a);
        // Two ticks with equal content both find a match among the two equal stored rows.
        QCOMPARE(ShopCarSelection::rebind({a, reloaded(a)}, {twin1, twin2}).size(), 2);
        // A single tick yields a single row, even though two stored rows match it.
        QCOMPARE(ShopCarSelection::rebind({a}, {twin1, twin2}).size(), 1);
        // Objects still in the cart stay as they are.
        QCOMPARE(ShopCarSelection::rebind({twin2}, {twin1, twin2}).at(0).data(), twin2.data());
    }
};

QTEST_GUILESS_MAIN(TestCartRules)
#include "tst_cartrules.moc"
