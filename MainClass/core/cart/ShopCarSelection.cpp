/*
 * Reconciles the cart tab's ticked rows with a freshly loaded set of cart rows, and sums row
 * prices in cents. rebind pairs each ticked row first with the very same object still present,
 * then pairs the remaining ticked rows by stored values through sameStoredRow. It marks every row
 * it takes so no row is used twice, and totalCents adds priceCents of each row's command5.
 */
#include "core/cart/ShopCarSelection.h"

#include "core/base/Values.h"

namespace ShopCarSelection {

bool sameStoredRow(const CommandModel &a, const CommandModel &b)
{
    // A null text compares equal to the empty text, just as the store writes a null user name as
    // "".
    const auto text = [](const QString &s) { return s.isNull() ? QStringLiteral("") : s; };
    return text(a.userName) == text(b.userName) && a.command9 == b.command9 && a.command5 == b.command5
           && a.cityIdText() == b.cityIdText() && a.command1 == b.command1 && a.command2 == b.command2
           && a.command3 == b.command3 && a.command4 == b.command4 && a.command8 == b.command8
           && a.imageUrlText() == b.imageUrlText() && a.command10 == b.command10 && a.hotImgTag == b.hotImgTag;
}

Rows rebind(const Rows &ticked, const Rows &rows)
{
    Rows result;
    // taken[i] marks rows[i] as already given to a ticked row; both passes share it, so identity
    // matches are reserved before any value match.
    QList<bool> taken(rows.size(), false);
    const auto take = [&](const auto &matches) {
        for (int i = 0; i < rows.size(); ++i) {
            if (!taken[i] && matches(rows[i])) {
                taken[i] = true;
                result.append(rows[i]);
                return true;
            }
        }
        return false;
    };
    // The very objects first, so a row ticked twice in a cart with equal rows keeps its own.
    QList<bool> placed(ticked.size(), false);
    // same[t] holds the row found for ticked[t] by identity; placed[t] tells the second pass
    // whether one was found, so the result keeps the ticked order.
    Rows same(ticked.size());
    for (int t = 0; t < ticked.size(); ++t) {
        for (int i = 0; i < rows.size(); ++i) {
            if (!taken[i] && rows[i] == ticked[t]) {
                taken[i] = true;
                same[t] = rows[i];
                placed[t] = true;
                break;
            }
        }
    }
    for (int t = 0; t < ticked.size(); ++t) {
        if (placed[t]) {
            result.append(same[t]);
            continue;
        }
        const CommandModel &old = *ticked[t];
        // Example: ticked A (its object gone) and B (still in rows, equal in value to A). B claims
        // its own object in the first pass, so A takes the next untaken equal row or is dropped,
        // never B's.
        take([&old](const QSharedPointer<CommandModel> &row) { return sameStoredRow(*row, old); });
    }
    return result;
}

bool containsObject(const Rows &list, const CommandModel *item)
{
    for (const auto &row : list)
        if (row.data() == item)
            return true;
    return false;
}

Money::Cents priceCents(const QString &price)
{
    // A stored price that is no money adds nothing to a total.
    return Money::read(price).value_or(0);
}

Money::Cents totalCents(const Rows &rows)
{
    Money::Cents cents = 0;
    for (const auto &row : rows)
        cents += priceCents(row->command5);
    return cents;
}

} // namespace ShopCarSelection
