#pragma once
// What the two forms that bind a smart card check before they send the add request: the card
// list's add screen and the showing chooser's inline form each have their own checks and texts,
// and both need a logged-in user and a chosen card city to fill the request.
#include <QString>

namespace CardForm {

inline constexpr int kMaxCards = 5;

// Length as the forms count it: UTF-16 code units (a Chinese character counts one).
inline int length(const QString &text)
{
    return int(text.size());
}

// The text of the first failing check of the add screen, empty when all pass.
QString bindScreenProblem(const QString &number, const QString &city, const QString &remark);
// The same for the chooser's inline form, with the number of cards the account holds now.
QString inlineFormProblem(const QString &number, const QString &city, const QString &remark, int boundCards);

// The card city the last card-city choice stored ("OtherCityId"), empty when none.
QString storedCardCityId();
// What the add request cannot be filled without: "请先登录" without a logged-in user with an id,
// noCityText without a stored card city; empty when it can be sent.
QString requestProblem(const QString &noCityText);

} // namespace CardForm
