#pragma once
// Money in whole cents (fen): prices, totals, coupon values, amounts due and paid. The server
// sends amounts in yuan, as JSON numbers (19.9) or as text ("20", "12.50"); they are read in this
// one way, added up in cents and written as yuan with two decimals.
#include <QString>
#include <QVariant>
#include <optional>

namespace Money {

using Cents = qint64;

// An amount in yuan: a JSON number, or a text that is a plain decimal: digits, then at most two
// after a point ("20", "19.9", "12.50"), at most nine digits of yuan. None for anything else:
// null, missing, "", "1e1", "-5", " 5", "12.", "12.345", a number below zero or with more places.
std::optional<Cents> read(const QVariant &amount);

// The yuan text of an amount: 1250 -> "12.50", 5 -> "0.05", -5 -> "-0.05".
QString yuan(Cents cents);

} // namespace Money
