// The showing chooser's choice driven without a screen: a host that records what the choice asks
// for and says, and answers given by hand, in orders a user and a network can produce.
#include "core/base/Money.h"
#include "core/base/Values.h"
#include "core/movies/ShowingChoice.h"

#include <QTest>

namespace {

// Records every request and every text the choice hands to its host, in order, so a row can
// compare them at the end. Answers are never made here; play feeds them back by hand.
struct Host : ShowingChoice::Host
{
    QList<ShowingChoice::Request> requests;
    QStringList said;

    void ask(const ShowingChoice::Request &request) override { requests.append(request); }
    void say(const QString &text) override { said.append(text); }

    // Renders each request as one line holding the kind and only the fields that kind uses, e.g.
    // "price 1 2026-12-02 19:30". Tickets are left out, so rows compare only what was asked.
    QStringList asked() const
    {
        QStringList lines;
        for (const ShowingChoice::Request &r : requests) {
            switch (r.ask) {
            case ShowingChoice::Ask::Dates:
                lines << QStringLiteral("dates %1").arg(r.cityId);
                break;
            case ShowingChoice::Ask::Showings:
                lines << QStringLiteral("showings %1 %2").arg(r.cityId, r.date);
                break;
            case ShowingChoice::Ask::Price:
                lines << QStringLiteral("price %1 %2 %3").arg(r.cityId, r.date, r.time);
                break;
            }
        }
        return lines;
    }
};

// The demo account's two cards: 客厅 in city 1, 卧室 in city 101.
QList<SmartCardModel> twoCards()
{
    // The fourth value of each card is the city id that dates are asked for: "dates 101" follows
    // choosing card 1.
    return {{"11", "8757003000000001", "北京市", "1", "客厅"}, {"12", "8757003000000002", "广州市", "101", "卧室"}};
}

QString listText(const QStringList &list, ShowingChoice::ListState state)
{
    // Indexed by int(state), so the order must match the ListState enumerators. A listed list
    // shows bare brackets, e.g. "?[a b]" while awaited and "[a b]" once listed.
    static const char *marks[] = {"-", "?", "", "!"};   // unasked, awaited, listed, failed
    return QString::fromLatin1(marks[int(state)]) + QLatin1Char('[') + list.join(u' ') + QLatin1Char(']');
}

// What is chosen, in one line: card@city dates date showings showing price, and what is awaited.
QString chosen(const ShowingChoice &c)
{
    // Letters in the fixed order D, S, P, for every kind of request still awaited.
    QString awaited;
    if (c.awaits(ShowingChoice::Ask::Dates))
        awaited += u'D';
    if (c.awaits(ShowingChoice::Ask::Showings))
        awaited += u'S';
    if (c.awaits(ShowingChoice::Ask::Price))
        awaited += u'P';
    // A null price prints "none", otherwise price and castdetailId, e.g. "price=10/3". The
    // multi-argument arg fills %2 to %9 in one pass, so text containing "%" in a value is not
    // substituted again.
    return QStringLiteral("card%1@%2 dates%3 date=%4 showings%5 showing=%6 price=%7/%8 awaits=%9")
        .arg(c.cardIndex())
        .arg(c.cityId(), listText(c.dates(), c.datesState()), c.date(), listText(c.showings(), c.showingsState()), c.showing(),
             c.price().isNull() ? QStringLiteral("none") : c.price(), c.castdetailId(), awaited);
}

// What the screen draws never shows a choice the choice does not hold.
QString brokenRule(const ShowingChoice &c)
{
    using State = ShowingChoice::ListState;
    // Returns the first broken rule's description, or an empty text when none is broken.
    // eventOrders checks it after every event.
    if (!c.showing().isEmpty() && c.date().isEmpty())
        return QStringLiteral("a showing without its date");
    if (!c.price().isEmpty() && c.showing().isEmpty())
        return QStringLiteral("a price without its showing");
    // priceCents must equal Money::read of the price text, and be empty exactly when the price is
    // empty.
    if (c.priceCents() != (c.price().isEmpty() ? std::nullopt : Money::read(c.price())))
        return QStringLiteral("a price held otherwise than it reads as money");
    // A date missing from the list is allowed only while dates are awaited, as when a kept date
    // waits for a fresh list after appearing again.
    if (!c.date().isEmpty() && !c.dates().contains(c.date()) && c.datesState() != State::Awaited)
        return QStringLiteral("a date that is not listed");
    if (!c.showing().isEmpty() && !c.showings().contains(c.showing()) && c.showingsState() != State::Awaited)
        return QStringLiteral("a showing that is not listed");
    // Once a date stands in a listed set of dates, its showings must at least be asked for.
    if (!c.date().isEmpty() && c.datesState() == State::Listed && c.showingsState() == State::Unasked)
        return QStringLiteral("a date whose showings are neither listed nor asked");
    return {};
}

// Events: "appear" (cards, current city 1), "appear nocity", "appear nocards", "appear first"
// (the first card only), "appear second-first" (a new card before the two), "clear", "card N",
// "date N", "showing N", "answer K items" (the K-th request answered: dates or showings listed,
// or the price; "-" none), "fail K" (no answer), "refuse K" (errCode -1 with a msg),
// "refuse-null K" (errCode -1, msg null).
void play(ShowingChoice &choice, Host &host, const QString &event)
{
    // n is the second word as a number; QString::toInt gives 0 when that word is missing or not
    // numeric.
    const QStringList words = event.split(u' ');
    const QString verb = words.first();
    const int n = words.value(1).toInt();
    if (verb == "appear") {
        const QString how = words.value(1);
        // second-first puts a card in city 2 in front, moving the two usual cards to indices 1 and
        // 2. nocity passes a null current city.
        QList<SmartCardModel> cards = twoCards();
        if (how == "nocards")
            cards.clear();
        else if (how == "first")
            cards.removeLast();
        else if (how == "second-first")
            cards.prepend({"13", "8757003000000003", "上海市", "2", "书房"});
        choice.appear(cards, how == "nocity" ? QString() : QStringLiteral("1"));
    } else if (verb == "clear") {
        choice.clear();
    } else if (verb == "card") {
        choice.chooseCard(n);
    } else if (verb == "date") {
        choice.chooseDate(n);
    } else if (verb == "showing") {
        choice.chooseShowing(n);
    } else {
        // Answer events name a request by its 1-based order among all requests so far. An index
        // out of range fails the row here, and eventOrders then stops.
        QVERIFY2(n >= 1 && n <= host.requests.size(), qPrintable(event));
        const ShowingChoice::Request request = host.requests.at(n - 1);
        if (verb == "fail") {
            // Every answer carries the ticket of the request it belongs to; the late-answer rows
            // expect answers to superseded requests to change nothing.
            choice.takeNoAnswer(request.ticket);
        } else if (verb == "refuse") {
            choice.takeAnswer(request.ticket, QVariantMap{{"errCode", -1}, {"msg", QStringLiteral("参数错误")}});
        } else if (verb == "refuse-null") {
            // With a null msg the rows expect the network trouble text to be said instead.
            choice.takeAnswer(request.ticket, QVariantMap{{"errCode", -1}, {"msg", QVariant::fromValue(nullptr)}});
        } else {
            const QString items = words.value(2);
            QVariantMap answer{{"errCode", 0}};
            if (request.ask == ShowingChoice::Ask::Price) {
                // The castdetailId is the request's number, so "price=10/3" shows that the third
                // request's answer was taken. "-" leaves castdetail out.
                if (items != "-")
                    answer["castdetail"] = QVariantMap{{"channel", QStringLiteral("院线一台")}, {"castdetailId", n}, {"price", items}};
            } else if (items != "-") {
                // Comma-separated items become a list of strings under castDates for a dates
                // request and castNums for a showings request; "-" leaves the key out.
                answer[request.ask == ShowingChoice::Ask::Dates ? "castDates" : "castNums"] = QVariant(items.split(u',')).toList();
            }
            choice.takeAnswer(request.ticket, answer);
        }
    }
}

} // namespace

class TestShowingChoice : public QObject
{
    Q_OBJECT

private slots:
    void eventOrders_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("confirm");   // what a confirm says; "" passes

        // Base order: appear, then answer the first request (dates for city 1) with two dates.
        const QStringList dates{"appear", "answer 1 2026-12-01,2026-12-02"};
        // Continues by picking the second date, listing two showings, picking 19:30 and answering
        // the price with 10. asked3 is the request log this produces.
        const QStringList showing = dates + QStringList{"date 1", "answer 2 19:30,21:00", "showing 0", "answer 3 10"};
        const QStringList asked3{"dates 1", "showings 1 2026-12-02", "price 1 2026-12-02 19:30"};
        const QString trouble = ShowingChoice::networkTroubleText();

        QTest::newRow("first appearance") << dates << QStringList{"dates 1"} << QStringList{}
                                          << "card0@1 dates[2026-12-01 2026-12-02] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        QTest::newRow("date, showing, price") << showing << asked3 << QStringList{}
                                              << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-02 showings[19:30 21:00] showing=19:30 price=10/3 awaits="
                                              << "";
        // mid(0, 5) drops the price answer, so the price stays awaited and confirm says so.
        QTest::newRow("price awaited") << showing.mid(0, 5) << asked3 << QStringList{}
                                       << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-02 showings[19:30 21:00] showing=19:30 price=none/ awaits=P"
                                       << "暂未获取到价格...";
        // A new date drops the showing and its price, and asks for that date's showings.
        QTest::newRow("another date: the showing goes with the price")
            << showing + QStringList{"date 0"} << asked3 + QStringList{"showings 1 2026-12-01"} << QStringList{}
            << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-01 showings?[] showing= price=none/ awaits=S" << "请选择场次...";
        // The answer to the 19:30 price arrives after 21:00 is chosen. It is dropped and only the
        // fourth answer counts.
        QTest::newRow("late price of the former showing")
            << showing.mid(0, 5) + QStringList{"showing 1", "answer 3 8", "answer 4 10"}
            << asked3 + QStringList{"price 1 2026-12-02 21:00"} << QStringList{}
            << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-02 showings[19:30 21:00] showing=21:00 price=10/4 awaits=" << "";
        QTest::newRow("late price after another date")
            << showing.mid(0, 5) + QStringList{"date 0", "answer 3 8"} << asked3 + QStringList{"showings 1 2026-12-01"} << QStringList{}
            << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-01 showings?[] showing= price=none/ awaits=S" << "请选择场次...";
        // The 12-02 showings answer comes after 12-01 was picked and is dropped; only the 12-01
        // list is kept.
        QTest::newRow("late showings of the former date")
            << dates + QStringList{"date 1", "date 0", "answer 2 19:30", "answer 3 10:00,12:00"}
            << QStringList{"dates 1", "showings 1 2026-12-02", "showings 1 2026-12-01"} << QStringList{}
            << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-01 showings[10:00 12:00] showing= price=none/ awaits=" << "请选择场次...";
        // A card change asks for its city's dates and clears the date, showing and price.
        QTest::newRow("a card: its city's dates, chosen again")
            << showing + QStringList{"card 1", "answer 4 2026-12-02,2026-12-03"} << asked3 + QStringList{"dates 101"} << QStringList{}
            << "card1@101 dates[2026-12-02 2026-12-03] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        QTest::newRow("late dates of the former card")
            << QStringList{"appear", "card 1", "answer 1 2026-12-01", "answer 2 2026-12-05"} << QStringList{"dates 1", "dates 101"} << QStringList{}
            << "card1@101 dates[2026-12-05] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        QTest::newRow("late price of the former card")
            << showing.mid(0, 5) + QStringList{"card 1", "answer 3 8", "answer 4 2026-12-02"} << asked3 + QStringList{"dates 101"}
            << QStringList{} << "card1@101 dates[2026-12-02] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        // Appearing again keeps the chosen date and showing, and asks dates, showings and price
        // again in that order.
        QTest::newRow("appearing again: kept choice asked again")
            << showing + QStringList{"appear", "answer 4 2026-12-01,2026-12-02", "answer 5 19:30,21:00", "answer 6 12"}
            << asked3 + QStringList{"dates 1", "showings 1 2026-12-02", "price 1 2026-12-02 19:30"} << QStringList{}
            << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-02 showings[19:30 21:00] showing=19:30 price=12/6 awaits=" << "";
        // Until the new dates arrive the old list stays shown as awaited, while the old price is
        // already withdrawn.
        QTest::newRow("appearing again: the price is not shown before it is asked again")
            << showing + QStringList{"appear"} << asked3 + QStringList{"dates 1"} << QStringList{}
            << "card0@1 dates?[2026-12-01 2026-12-02] date=2026-12-02 showings[19:30 21:00] showing=19:30 price=none/ awaits=D" << "暂未获取到价格...";
        // A kept date missing from the new list is dropped together with everything under it.
        QTest::newRow("appearing again: the date no longer listed")
            << showing + QStringList{"appear", "answer 4 2026-12-03"} << asked3 + QStringList{"dates 1"} << QStringList{}
            << "card0@1 dates[2026-12-03] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        QTest::newRow("appearing again: the showing no longer listed")
            << showing + QStringList{"appear", "answer 4 2026-12-01,2026-12-02", "answer 5 21:00"}
            << asked3 + QStringList{"dates 1", "showings 1 2026-12-02"} << QStringList{}
            << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-02 showings[21:00] showing= price=none/ awaits=" << "请选择场次...";
        QTest::newRow("appearing again after a card: the card and its city kept")
            << dates + QStringList{"card 1", "answer 2 2026-12-02", "date 0", "answer 3 20:00", "showing 0", "answer 4 30", "appear",
                                   "answer 5 2026-12-02", "answer 6 20:00", "answer 7 10"}
            << QStringList{"dates 1", "dates 101", "showings 101 2026-12-02", "price 101 2026-12-02 20:00", "dates 101",
                           "showings 101 2026-12-02", "price 101 2026-12-02 20:00"}
            << QStringList{} << "card1@101 dates[2026-12-02] date=2026-12-02 showings[20:00] showing=20:00 price=10/7 awaits=" << "";
        // With the chosen card gone, the choice falls back to the first card and drops what was
        // chosen.
        QTest::newRow("appearing again: the chosen card deleted meanwhile, the first card and nothing chosen")
            << dates + QStringList{"card 1", "answer 2 2026-12-02", "date 0", "answer 3 20:00", "showing 0", "answer 4 30",
                                   "appear first", "answer 5 2026-12-02"}
            << QStringList{"dates 1", "dates 101", "showings 101 2026-12-02", "price 101 2026-12-02 20:00", "dates 1"}
            << QStringList{} << "card0@1 dates[2026-12-02] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        // The expected line holds card1 with city 1, showings awaited again and the showing kept.
        QTest::newRow("appearing again: the first card, not chosen, stays with the current city")
            << showing + QStringList{"appear second-first", "answer 4 2026-12-01,2026-12-02"}
            << asked3 + QStringList{"dates 1", "showings 1 2026-12-02"} << QStringList{}
            << "card1@1 dates[2026-12-01 2026-12-02] date=2026-12-02 showings?[] showing=19:30 price=none/ awaits=S" << "暂未获取到价格...";
        // clear drops everything; the price answered after it changes nothing, and the next
        // appearance starts from scratch.
        QTest::newRow("another account: nothing chosen stays, late answers dropped")
            << showing.mid(0, 5) + QStringList{"clear", "answer 3 10", "appear", "answer 4 2026-12-03"}
            << asked3 + QStringList{"dates 1"} << QStringList{}
            << "card0@1 dates[2026-12-03] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        // Of the six texts only the two in year-month-day order with dashes are offered;
        // 2026-02-30, which is no date, is dropped.
        QTest::newRow("dates that do not read are not offered")
            << QStringList{"appear", "answer 1 2026/12/16,16-12-2026,2026-12-16,2026-02-30,12-16,2026-12-1"} << QStringList{"dates 1"}
            << QStringList{} << "card0@1 dates[2026-12-16 2026-12-1] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        QTest::newRow("appearing again: a late answer of before is dropped")
            << dates + QStringList{"date 1", "appear", "answer 2 19:30", "answer 3 2026-12-02", "answer 4 21:00"}
            << QStringList{"dates 1", "showings 1 2026-12-02", "dates 1", "showings 1 2026-12-02"} << QStringList{}
            << "card0@1 dates[2026-12-02] date=2026-12-02 showings[21:00] showing= price=none/ awaits=" << "请选择场次...";
        // Without a current city nothing is asked, the host is told to pick a city, and every
        // choice is dropped.
        QTest::newRow("appearing again without a current city")
            << showing + QStringList{"appear nocity"} << asked3 << QStringList{"请选择您的城市"}
            << "card0@ dates-[] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        QTest::newRow("no current city: a card's city gives the dates")
            << QStringList{"appear nocity", "card 0", "answer 1 2026-12-01"} << QStringList{"dates 1"} << QStringList{"请选择您的城市"}
            << "card0@1 dates[2026-12-01] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        // With no cards the index is -1 and choosing card 0 is ignored.
        QTest::newRow("no cards") << QStringList{"appear nocards", "card 0"} << QStringList{} << QStringList{}
                                  << "card-1@ dates-[] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        // The chosen date, showing and price stay, but confirm now reports the missing card.
        QTest::newRow("cards gone on appearing again")
            << showing + QStringList{"appear nocards"} << asked3 << QStringList{}
            << "card-1@1 dates[2026-12-01 2026-12-02] date=2026-12-02 showings[19:30 21:00] showing=19:30 price=10/3 awaits=" << "请选择客厅...";
        // A failed or refused request marks its list with "!" and has a text said.
        QTest::newRow("dates fail") << QStringList{"appear", "fail 1"} << QStringList{"dates 1"} << QStringList{trouble}
                                    << "card0@1 dates![] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        QTest::newRow("dates refused") << QStringList{"appear", "refuse 1"} << QStringList{"dates 1"} << QStringList{"参数错误"}
                                       << "card0@1 dates![] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        QTest::newRow("dates refused without a msg") << QStringList{"appear", "refuse-null 1"} << QStringList{"dates 1"}
                                                     << QStringList{trouble}
                                                     << "card0@1 dates![] date= showings-[] showing= price=none/ awaits=" << "请选择日期...";
        QTest::newRow("showings fail: the date says why it has none")
            << dates + QStringList{"date 0", "fail 2"} << QStringList{"dates 1", "showings 1 2026-12-01"} << QStringList{trouble}
            << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-01 showings![] showing= price=none/ awaits=" << "请选择场次...";
        // "-" leaves castNums out, so the showings list is empty but listed rather than failed.
        QTest::newRow("no showings") << dates + QStringList{"date 0", "answer 2 -"} << QStringList{"dates 1", "showings 1 2026-12-01"}
                                     << QStringList{} << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-01 showings[] showing= price=none/ awaits="
                                     << "请选择场次...";
        QTest::newRow("the price fails") << showing.mid(0, 5) + QStringList{"fail 3"} << asked3 << QStringList{trouble}
                                         << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-02 showings[19:30 21:00] showing=19:30 price=none/ awaits="
                                         << "暂未获取到价格...";
        // 12.345 does not read as money, so no price is held.
        QTest::newRow("a price that is no money") << showing.mid(0, 5) + QStringList{"answer 3 12.345"} << asked3 << QStringList{}
                                                  << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-02 showings[19:30 21:00] showing=19:30 price=none/ awaits="
                                                  << "暂未获取到价格...";
        QTest::newRow("no castdetail") << showing.mid(0, 5) + QStringList{"answer 3 -"} << asked3 << QStringList{}
                                       << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-02 showings[19:30 21:00] showing=19:30 price=none/ awaits="
                                       << "暂未获取到价格...";
        // A second answer to an already answered request changes nothing.
        QTest::newRow("an answer given twice counts once")
            << showing + QStringList{"answer 3 99", "answer 1 2026-12-09"} << asked3 << QStringList{}
            << "card0@1 dates[2026-12-01 2026-12-02] date=2026-12-02 showings[19:30 21:00] showing=19:30 price=10/3 awaits=" << "";
        // Indices past the end of the dates, showings or cards change nothing, and nothing new is
        // asked.
        QTest::newRow("options outside the lists") << dates + QStringList{"date 2", "showing 0", "card 2"} << QStringList{"dates 1"}
                                                   << QStringList{} << "card0@1 dates[2026-12-01 2026-12-02] date= showings-[] showing= price=none/ awaits="
                                                   << "请选择日期...";
    }

    // Plays each event in order and checks brokenRule after each one, then compares the request
    // log, the said texts, the final state and what confirm reports.
    void eventOrders()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, said);
        QFETCH(QString, chosen);
        QFETCH(QString, confirm);
        Host host;
        ShowingChoice choice(host);
        for (const QString &event : events) {
            play(choice, host, event);
            // A QVERIFY2 failure inside play only returns from play, so the row must stop here
            // explicitly.
            if (QTest::currentTestFailed())
                return;
            const QString broken = brokenRule(choice);
            // ::chosen names the helper function, because the fetched QString chosen hides it in
            // this scope.
            QVERIFY2(broken.isEmpty(), qPrintable(event + ": " + broken + " in " + ::chosen(choice)));
        }
        QCOMPARE(host.asked(), asked);
        QCOMPARE(host.said, said);
        QCOMPARE(::chosen(choice), chosen);
        // An empty text means confirm is allowed with the current choice.
        QCOMPARE(choice.confirmProblem(), confirm);
    }
};

// No application object is created; the choice runs with no widgets and no event loop.
QTEST_APPLESS_MAIN(TestShowingChoice)
#include "tst_showingchoice.moc"
