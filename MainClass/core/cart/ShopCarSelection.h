#pragma once
// The cart tab's arithmetic and its ticked rows.
//
// Ticked rows are the cart rows a user chose for purchase. A row in memory is replaced by a new
// object each time the cart is reloaded from the store, so a ticked row is matched with the
// stored row it stands for (its values), not with the object that was ticked.
//
// Money is summed in whole cents (fen), so a total is exact whatever the number of rows.
#include "core/base/CommandModel.h"
#include "core/base/Money.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

namespace ShopCarSelection {

using Rows = QList<QSharedPointer<CommandModel>>;

// Both stand for the same stored row: every column the store keeps is equal.
bool sameStoredRow(const CommandModel &a, const CommandModel &b);

// The ticked rows as objects of rows, in the order they were ticked: each ticked one becomes the
// row that is the same object or stands for the same stored row (each row taken once); a ticked
// row that is no longer in rows is dropped.
Rows rebind(const Rows &ticked, const Rows &rows);

// Whether item is one of list (the same object).
bool containsObject(const Rows &list, const CommandModel *item);

// A stored price as money; text that is no money counts 0.
Money::Cents priceCents(const QString &price);
Money::Cents totalCents(const Rows &rows);

} // namespace ShopCarSelection
