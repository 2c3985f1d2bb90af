/*
 * Checks the two card-binding forms, answering the first failing rule as a user-facing text and an
 * empty QString when all pass; requestProblem adds the login and stored-city checks both forms
 * need before the request is sent.
 */
#include "core/cards/CardForm.h"

#include "core/account/AccountModel.h"
#include "core/app/AppDelegateState.h"
#include "core/base/Values.h"
#include "Platform/core/UserDefaults.h"

namespace CardForm {

QString bindScreenProblem(const QString &number, const QString &city, const QString &remark)
{
    if (number.isEmpty())
        return QStringLiteral("请输入机顶盒卡号");
    if (city.isEmpty())
        return QStringLiteral("请选择机顶盒城市");
    if (remark.isEmpty())
        return QStringLiteral("请输入机顶盒备注信息");
    // Twelve characters pass and thirteen fail; an empty remark was reported above first.
    if (length(remark) >= 13)
        return QStringLiteral("请限制在1至12个字以内");
    return {};
}

QString inlineFormProblem(const QString &number, const QString &city, const QString &remark, int boundCards)
{
    // Here the length rule runs first, so an overlong remark is reported even when the number is
    // empty.
    if (length(remark) >= 13)
        return QStringLiteral("请限制在12个字以内");
    if (length(number) != 16)
        return QStringLiteral("请输入16位机顶盒卡号");
    if (city.isEmpty())
        return QStringLiteral("请选择机顶卡所属城市");
    if (remark.isEmpty())
        return QStringLiteral("请输入机顶卡号备注");
    // With five cards bound already (kMaxCards), a sixth is refused.
    if (boundCards >= kMaxCards)
        return QStringLiteral("您最多可以绑定五个机顶盒卡号");
    return {};
}

QString storedCardCityId()
{
    return UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("OtherCityId"));
}

QString requestProblem(const QString &noCityText)
{
    const AppDelegateState &state = AppDelegateState::shared();
    const QVariant userId = Values::value(AccountModel::user(state.userModel), QStringLiteral("userId"));
    // A numeric id such as 0 still passes, since its "%@" text "0" is not empty.
    if (!state.isUserLogin || !Values::isPresent(userId) || Values::describe(userId).isEmpty())
        return QStringLiteral("请先登录");
    if (storedCardCityId().isEmpty())
        return noCityText;
    return {};
}

} // namespace CardForm
