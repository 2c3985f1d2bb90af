/*
 * Converts between decimal yuan text and whole cents, and from cents to the yuan numbers of the
 * protocol's JSON.
 */
#include "Money.h"

#include <cstdio>

std::optional<Cents> parseMoney(const std::string &text)
{
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string part = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    auto digits = [](const std::string &s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    if (whole.empty() || whole.size() > 9 || !digits(whole) || part.size() > 2 || !digits(part)
        || (dot != std::string::npos && part.empty()))
        return std::nullopt;
    // "25.5" gives 2500 + 5*10 = 2550 and "25.05" gives 2505. Nine digits of yuan keep the product
    // well inside long long.
    return std::stoll(whole) * 100 + (part.empty() ? 0 : std::stoll(part) * (part.size() == 1 ? 10 : 1));
}

std::string formatMoney(Cents cents)
{
    char buf[32];
    // The sign is written apart from the magnitude, so -5 cents gives "-0.05".
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "", (cents < 0 ? -cents : cents) / 100,
                  (cents < 0 ? -cents : cents) % 100);
    return buf;
}

double yuan(Cents cents) { return double(cents) / 100.0; }
