/*
 * Registers three smart-card actions in an action table and answers each with a JSON result: code
 * 0 on success, or -1 with a message. Each handler checks the Call's fields in a fixed order,
 * returns at the first failure, and only then writes through CardsStore. Adding also resolves the
 * caller through AccountStore.userId, so an unknown or non-numeric userId stops the call before
 * any card check. Rename and remove get their card id from CardsStore.cardId, which gives 0 for
 * text that names no card.
 */
#include "Cards.h"

namespace {

// Compared with the user's current count before the insert, so a user holding five cards is
// refused a sixth.
constexpr int kMaxCards = 5;
// Shared by add and rename when the remark is not valid UTF-8.
const char *kUnreadableRemark = "备注含有无法识别的字符";

} // namespace

void Cards::addActions(ActionTable &actions)
{
    actions["SmartCardAction_addSmartCard"] = [this](const Call &c) { return addSmartCard(c); };
    actions["SmartCardAction_updateSmartCard"] = [this](const Call &c) { return updateSmartCard(c); };
    actions["SmartCardAction_deleteSmartCard"] = [this](const Call &c) { return deleteSmartCard(c); };
}

Reply Cards::addSmartCard(const Call &c)
{
    const long long user = m_accounts.userId(c.get("userId"));
    if (!user)
        return jsonReply(result(-1, "请先登录"));
    const std::string number = c.get("smartCardID");
    // The size test seeds the flag and the loop clears it on any non-digit. A 17-digit number, or
    // 16 characters with a letter among them, fails.
    bool digits = number.size() == 16;
    for (char ch : number)
        digits = digits && ch >= '0' && ch <= '9';
    if (!digits)
        return jsonReply(result(-1, "请输入16位机顶盒卡号"));
    const std::string describe = c.get("describe");
    if (!isUtf8(describe))
        return jsonReply(result(-1, kUnreadableRemark));
    // Runs after isUtf8, so charCount always sees well-formed text.
    if (charCount(describe) > 12)
        return jsonReply(result(-1, "请限制在12个字以内"));
    const std::string cityText = c.get("cityId");
    // Fewer than 10 digits keeps std::stoll in range, so it cannot throw. Empty, signed or longer
    // text becomes city 0, which cityAllowed always refuses.
    const bool numeric = !cityText.empty() && cityText.size() < 10
                         && cityText.find_first_not_of("0123456789") == std::string::npos;
    const long long city = numeric ? std::stoll(cityText) : 0;
    if (!m_store.cityAllowed(city))
        return jsonReply(result(-1, "请选择机顶卡所属城市"));
    // The count is checked before the duplicate test, so a user at five cards gets the limit
    // message even for a number already bound.
    if (m_store.count(user) >= kMaxCards)
        return jsonReply(result(-1, "您最多可以绑定五个机顶盒卡号"));
    if (m_store.has(user, number))
        return jsonReply(result(-1, "该卡号已绑定"));
    m_store.add(user, number, city, describe);
    return jsonReply(result(0, "添加成功"));
}

Reply Cards::updateSmartCard(const Call &c)
{
    const long long id = m_store.cardId(c.get("id"));
    if (!id)
        return jsonReply(result(-1, "该卡号不存在"));
    const std::string describe = c.get("describe");
    if (!isUtf8(describe))
        return jsonReply(result(-1, kUnreadableRemark));
    // Rename refuses a remark that is only whitespace; add has no such check and accepts an empty
    // describe.
    if (trim(describe, " \t\r\n").empty())
        return jsonReply(result(-1, "请输入机顶卡号备注"));
    if (charCount(describe) > 12)
        return jsonReply(result(-1, "请限制在12个字以内"));
    m_store.setDescribe(id, describe);
    return jsonReply(result(0, "修改成功"));
}

Reply Cards::deleteSmartCard(const Call &c)
{
    const long long id = m_store.cardId(c.get("id"));
    if (!id)
        return jsonReply(result(-1, "该卡号不存在"));
    m_store.remove(id);
    return jsonReply(result(0, "删除成功"));
}
