/*
 * Runs the chooser's state: appear and the choose methods change the choice and call send, which
 * numbers each request and hands it to the Host. takeAnswer routes an answer by its ticket to
 * takeDates, takeShowings or takePrice, which may send the next request. The clear helpers cascade
 * from date to showing to price, zeroing the tickets of what they drop so late answers match
 * nothing.
 */
#include "core/movies/ShowingChoice.h"

#include "core/base/Values.h"
#include "core/cart/CastDetailModel.h"

QString ShowingChoice::networkTroubleText()
{
    return QStringLiteral("网络不给力，请稍候重试");
}

void ShowingChoice::appear(const QList<SmartCardModel> &cards, const QString &currentCityId)
{
    // Read before the cards are replaced, since cardId looks the index up in m_cards.
    const QString chosen = cardId();
    m_cards = cards.mid(0, SmartCardModel::kMaxCards);
    if (m_cards.isEmpty()) {
        m_cardIndex = -1;
        m_cardTapped = false;
        return;
    }
    m_cardIndex = -1;
    // With duplicate ids the last match wins; an empty previous id matches nothing.
    for (int i = 0; i < m_cards.size() && !chosen.isEmpty(); ++i) {
        if (m_cards.at(i).id == chosen)
            m_cardIndex = i;
    }
    if (m_cardIndex < 0) {
        // The chosen card is gone: the first, and nothing chosen for the other card stays.
        if (!chosen.isEmpty())
            clearDate();
        m_cardIndex = 0;
        m_cardTapped = false;
    }
    // A fallback to the first card resets the tap flag above, so it takes the current city.
    m_cityId = m_cardTapped ? m_cards.at(m_cardIndex).cityId : currentCityId;
    // The kept price is asked again with its showing, if that is still listed.
    clearPrice();
    // A pending showings answer is dropped: the coming dates answer asks the showings again for a
    // kept date.
    m_showingsTicket = 0;
    if (m_cityId.isEmpty()) {
        m_datesTicket = 0;
        m_dates.clear();
        m_datesState = ListState::Unasked;
        clearDate();
        m_host.say(QStringLiteral("请选择您的城市"));
        return;
    }
    send(Ask::Dates);
}

void ShowingChoice::chooseDate(int index)
{
    if (index < 0 || index >= m_dates.size())
        return;
    // Cleared first, so the old date's showings, price and pending tickets are gone before the new
    // request.
    clearDate();
    m_date = m_dates.at(index);
    send(Ask::Showings);
}

void ShowingChoice::chooseShowing(int index)
{
    if (index < 0 || index >= m_showings.size())
        return;
    clearShowing();
    m_showing = m_showings.at(index);
    // Without a date or city no price is asked; the showing stays chosen.
    if (!m_date.isEmpty() && !m_cityId.isEmpty())
        send(Ask::Price);
}

void ShowingChoice::chooseCard(int index)
{
    if (index < 0 || index >= m_cards.size())
        return;
    m_cardIndex = index;
    m_cardTapped = true;
    m_cityId = m_cards.at(index).cityId;
    // Dates and showings are the card city's from now on: they are chosen again.
    clearDate();
    // Choosing the same card again still asks its dates again.
    send(Ask::Dates);
}

bool ShowingChoice::takeAnswer(int ticket, const QVariant &answer)
{
    // Ticket 0 means nothing awaited, so it never matches.
    if (ticket <= 0)
        return false;
    const QString failure = CastDetailModel::failureText(answer, networkTroubleText());
    if (ticket == m_datesTicket) {
        // The ticket is zeroed before handling, so awaits turns false and a repeat of this answer
        // returns false.
        m_datesTicket = 0;
        takeDates(answer, !failure.isEmpty());
    } else if (ticket == m_showingsTicket) {
        m_showingsTicket = 0;
        takeShowings(answer, !failure.isEmpty());
    } else if (ticket == m_priceTicket) {
        m_priceTicket = 0;
        // A failed price answer changes no price field.
        if (failure.isEmpty())
            takePrice(answer);
    } else {
        return false;
    }
    if (!failure.isEmpty())
        m_host.say(failure);
    return true;
}

bool ShowingChoice::takeNoAnswer(int ticket)
{
    // An empty QVariant reads as a failed request: an awaited list ends Failed and no price is
    // taken.
    return takeAnswer(ticket, QVariant());
}

void ShowingChoice::takeDates(const QVariant &answer, bool failed)
{
    m_dates.clear();
    if (failed) {
        m_datesState = ListState::Failed;
        clearDate();
        return;
    }
    for (const QString &date : CastDetailModel::optionTexts(Values::value(answer, QStringLiteral("castDates")))) {
        if (CastDetailModel::readDate(date))
            m_dates.append(date);
    }
    m_datesState = ListState::Listed;
    // The showings of a date are those of the last dates answer: asked again for a kept date.
    m_showings.clear();
    m_showingsState = ListState::Unasked;
    m_showingsTicket = 0;
    if (!m_date.isEmpty() && m_dates.contains(m_date))
        send(Ask::Showings);
    else
        clearDate();
}

void ShowingChoice::takeShowings(const QVariant &answer, bool failed)
{
    m_showings.clear();
    if (failed) {
        m_showingsState = ListState::Failed;
        clearShowing();
        return;
    }
    m_showings = CastDetailModel::optionTexts(Values::value(answer, QStringLiteral("castNums")));
    m_showingsState = ListState::Listed;
    if (!m_showing.isEmpty() && m_showings.contains(m_showing))
        send(Ask::Price);
    else
        clearShowing();
}

void ShowingChoice::takePrice(const QVariant &answer)
{
    // Without a showing that can be bought as given, the price stays unknown.
    const auto detail = CastDetailModel::fromAnswer(answer);
    // A detail whose price does not read as money counts as no detail.
    const std::optional<Money::Cents> cents = detail ? Money::read(detail->price) : std::nullopt;
    if (cents) {
        m_channel = detail->channel;
        m_castdetailId = detail->castdetailId;
        m_price = detail->price;
        m_priceCents = cents;
    }
}

void ShowingChoice::clear()
{
    m_cards.clear();
    m_cardIndex = -1;
    m_cardTapped = false;
    m_cityId.clear();
    m_dates.clear();
    m_datesState = ListState::Unasked;
    // m_lastTicket is not reset, so a ticket sent before clear never equals a later one.
    m_datesTicket = 0;
    clearDate();
}

void ShowingChoice::clearDate()
{
    m_date.clear();
    m_showings.clear();
    m_showingsState = ListState::Unasked;
    m_showingsTicket = 0;
    clearShowing();
}

void ShowingChoice::clearShowing()
{
    m_showing.clear();
    clearPrice();
}

void ShowingChoice::clearPrice()
{
    m_price = QString();
    m_priceCents.reset();
    m_channel.clear();
    m_castdetailId.clear();
    m_priceTicket = 0;
}

int ShowingChoice::send(Ask ask)
{
    // Pre-increment makes the first ticket 1, keeping 0 free to mean none awaited.
    const int ticket = ++m_lastTicket;
    switch (ask) {
    case Ask::Dates:
        m_datesTicket = ticket;
        m_datesState = ListState::Awaited;
        break;
    case Ask::Showings:
        m_showingsTicket = ticket;
        m_showingsState = ListState::Awaited;
        break;
    // A price request has no list state; only its ticket marks it awaited.
    case Ask::Price:
        m_priceTicket = ticket;
        break;
    }
    // The request carries the current city, date and showing, whatever the ask.
    m_host.ask({ask, ticket, m_cityId, m_date, m_showing});
    return ticket;
}

QString ShowingChoice::cardId() const
{
    return m_cardIndex >= 0 && m_cardIndex < m_cards.size() ? m_cards.at(m_cardIndex).id : QString();
}

int ShowingChoice::dateIndex() const
{
    // A date missing from the list also gives -1.
    return m_date.isEmpty() ? -1 : int(m_dates.indexOf(m_date));
}

int ShowingChoice::showingIndex() const
{
    return m_showing.isEmpty() ? -1 : int(m_showings.indexOf(m_showing));
}

bool ShowingChoice::awaits(Ask ask) const
{
    switch (ask) {
    case Ask::Dates:
        return m_datesTicket != 0;
    case Ask::Showings:
        return m_showingsTicket != 0;
    case Ask::Price:
        return m_priceTicket != 0;
    }
    return false;
}

QString ShowingChoice::confirmProblem() const
{
    if (m_date.isEmpty())
        return QStringLiteral("请选择日期...");
    if (m_showing.isEmpty())
        return QStringLiteral("请选择场次...");
    if (cardId().isEmpty())
        return QStringLiteral("请选择客厅...");
    // The check is on the price text, which takePrice sets only together with its money reading.
    if (m_price.isEmpty())
        return QStringLiteral("暂未获取到价格...");
    return {};
}

bool ShowingChoice::listsHoldOptions() const
{
    return !m_dates.isEmpty() && !m_showings.isEmpty() && !m_cards.isEmpty();
}
