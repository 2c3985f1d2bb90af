#pragma once
// Money in whole cents (fen): prices, amounts due, coupon values, payment amounts.
#include <optional>
#include <string>

using Cents = long long;

// "25", "25.5" or "25.50" (at most two decimals, no sign, at most nine digits of yuan).
std::optional<Cents> parseMoney(const std::string &text);
std::string formatMoney(Cents cents); // "25.00"
// A yuan amount as the protocol's JSON numbers carry it: 25 or 25.5.
double yuan(Cents cents);
