#pragma once
// The choice of the showing chooser, apart from its screen: the bound cards and the chosen one,
// the city whose showings are offered, the dates and showings listed, the chosen date and
// showing, the showing's price, channel and id, and which answers are still awaited.
//
// What is chosen is what the screen highlights: a chosen date is one of the dates listed, with
// its showings listed, asked for, or a reason why not; a chosen showing is one of those; a price
// belongs to the chosen showing. A choice above another clears what depends on it (a card its
// city's date and showing, a date its showing, a showing its price). When the chooser appears
// again, the chosen card stays chosen while the account still has it (with its city's dates when
// the user chose it, else the current city's); a card no longer there gives way to the first,
// and the date and showing chosen for it go. A kept date that the new dates still list has its
// showings asked again, and a kept showing still listed has its price asked again; anything no
// longer listed is cleared with what depends on it. Only dates that read (year, month and day
// joined by "-") are listed: a showing of any other date could not be told from a past one.
//
// The choice sends nothing itself: its Host sends each request and hands the answer back with
// the request's ticket. An answer that is no longer awaited (the choice it was asked for has
// changed since, or a newer request of its kind went out) changes nothing.
#include "core/account/SmartCardModel.h"
#include "core/base/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class ShowingChoice
{
public:
    enum class Ask { Dates, Showings, Price };
    // Why a list holds what it holds: nothing asked yet, an answer awaited, the answer listed
    // (possibly nothing), or the request failed.
    enum class ListState { Unasked, Awaited, Listed, Failed };

    struct Request
    {
        Ask ask = Ask::Dates;
        int ticket = 0;
        QString cityId;
        QString date;   // showings and price
        QString time;   // price
    };

    class Host
    {
    public:
        virtual ~Host() = default;
        // Sends the request; its answer comes back through takeAnswer or takeNoAnswer with the
        // request's ticket.
        virtual void ask(const Request &request) = 0;
        // A text for the user: a failed request, or no current city to offer dates of.
        virtual void say(const QString &text) = 0;
    };

    explicit ShowingChoice(Host &host) : m_host(host) {}

    // The chooser comes on screen: the account's cards (the chosen one kept, else the first) and
    // the current city ("" when none is stored). Without cards nothing is asked and no card is
    // chosen.
    void appear(const QList<SmartCardModel> &cards, const QString &currentCityId);
    // Everything forgotten, as before the first appearance, and every answer awaited dropped (the
    // account changed).
    void clear();

    // The user's choices, by the index of the option; an index outside the list does nothing.
    void chooseDate(int index);
    void chooseShowing(int index);
    void chooseCard(int index);

    // Answers to the Host's requests. An answer that is no JSON object, or one whose errCode
    // marks a failure, counts as a failed request; so does no answer at all. False when the
    // answer was no longer awaited and changed nothing.
    bool takeAnswer(int ticket, const QVariant &answer);
    bool takeNoAnswer(int ticket);

    const QList<SmartCardModel> &cards() const { return m_cards; }
    const QStringList &dates() const { return m_dates; }
    const QStringList &showings() const { return m_showings; }
    ListState datesState() const { return m_datesState; }
    ListState showingsState() const { return m_showingsState; }

    // The chosen card (-1 none) and its id; the city whose dates are listed.
    int cardIndex() const { return m_cardIndex; }
    QString cardId() const;
    const QString &cityId() const { return m_cityId; }
    // The chosen date and showing ("" none) and their indexes in their lists (-1 none).
    const QString &date() const { return m_date; }
    const QString &showing() const { return m_showing; }
    int dateIndex() const;
    int showingIndex() const;
    // The chosen showing's price as the server gave it (null: none), that price read as money,
    // its channel and id.
    const QString &price() const { return m_price; }
    std::optional<Money::Cents> priceCents() const { return m_priceCents; }
    const QString &channel() const { return m_channel; }
    const QString &castdetailId() const { return m_castdetailId; }

    bool awaits(Ask ask) const;
    bool awaitsAny() const { return m_datesTicket || m_showingsTicket || m_priceTicket; }

    // The first check that a confirm fails, in the order the chooser checks them; "" when the
    // choice is complete.
    QString confirmProblem() const;
    // Dates, showings and cards all offer options.
    bool listsHoldOptions() const;

    static QString networkTroubleText();

private:
    int send(Ask ask);
    void takeDates(const QVariant &answer, bool failed);
    void takeShowings(const QVariant &answer, bool failed);
    void takePrice(const QVariant &answer);
    void clearDate();
    void clearShowing();
    void clearPrice();

    Host &m_host;
    QList<SmartCardModel> m_cards;
    int m_cardIndex = -1;
    bool m_cardTapped = false;   // the user chose the card: its city's dates are offered
    QString m_cityId;
    QStringList m_dates;
    QStringList m_showings;
    ListState m_datesState = ListState::Unasked;
    ListState m_showingsState = ListState::Unasked;
    QString m_date;
    QString m_showing;
    QString m_price;
    std::optional<Money::Cents> m_priceCents;
    QString m_channel;
    QString m_castdetailId;
    int m_datesTicket = 0;
    int m_showingsTicket = 0;
    int m_priceTicket = 0;
    int m_lastTicket = 0;
};
