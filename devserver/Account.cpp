#include "Account.h"

#include "Clock.h"
#include "Crypto.h"
#include "Demo.h"

#include <openssl/rand.h>

#include <cstdio>

namespace {

constexpr long long kCodeLifetime = 600; // seconds an SMS code stays good

bool validPhone(const std::string &p)
{
    if (p.size() != 11 || p[0] != '1')
        return false;
    for (char c : p)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// 8 to 16 printable ASCII characters without blanks, as the app's own check allows.
bool validPassword(const std::string &p)
{
    if (p.size() < 8 || p.size() > 16)
        return false;
    for (unsigned char c : p)
        if (c <= 0x20 || c >= 0x7f)
            return false;
    return true;
}

const char *kWrongCode = "验证码错误或已过期";
const char *kBadPassword = "密码须为8到16位字母、数字或符号";

} // namespace

void Account::addActions(ActionTable &actions)
{
    actions["UserAction_login"] = [this](const Call &c) { return login(c); };
    actions["UserAction_loginBySina"] = [this](const Call &c) {
        return loginBySocial(c, "sina_id", c.get("sinaId"), "该微博帐号尚未绑定手机号");
    };
    actions["UserAction_loginByQQ"] = [this](const Call &c) {
        return loginBySocial(c, "qq_id", c.get("qqId"), "该QQ帐号尚未绑定手机号");
    };
    actions["UserAction_addBySinaNew"] = [this](const Call &c) { return bindSocial(c, "sina_id", c.get("sinaId")); };
    actions["UserAction_addByQQNew"] = [this](const Call &c) { return bindSocial(c, "qq_id", c.get("qqId")); };
    actions["UserAction_getVeriCodeByPhone"] = [this](const Call &c) { return getVeriCode(c); };
    actions["UserAction_add"] = [this](const Call &c) { return addUser(c); };
    actions["UserAction_lostPwdGetVeriCode"] = [this](const Call &c) { return lostPwdGetVeriCode(c); };
    actions["UserAction_lostPwd"] = [this](const Call &c) { return lostPwd(c); };
    actions["UserAction_updatePwd"] = [this](const Call &c) { return updatePwd(c); };
    actions["UserAction_updateUserNameById"] = [this](const Call &c) { return updateUserName(c); };
    actions["UserAction_saveUpload"] = [this](const Call &c) { return saveUpload(c); };
}

Json Account::userJson(long long userId, const std::string &base)
{
    const auto u = m_store.user(userId);
    if (!u)
        return Json();
    std::string imageUrl;
    if (u->avatarRevision > 0)
        imageUrl = base + "pics/avatar_" + std::to_string(userId) + "_" + std::to_string(u->avatarRevision)
                   + (u->avatarType == "image/png" ? ".png" : ".jpg");
    return Json::object({
        {"userId", userId},
        {"userName", u->name ? Json(*u->name) : Json()},
        {"pwd", u->loginKey},
        {"phone", u->phone},
        {"imageUrl", imageUrl},
        {"imgUrl", imageUrl},
        {"locationId", u->cityId},
        {"regeistTime", u->created},
        {"credits", "0"},
        {"rankId", "1"},
        {"type", "0"},
        {"isAccoutChecker", "0"},
        {"app_key", "iOS"},
        {"imeis", ""},
        {"veriCode", ""},
    });
}

Json Account::loginAnswer(long long userId, const std::string &msg, const std::string &base)
{
    Json cards = Json::array();
    for (const auto &card : m_cards.ofUser(userId))
        cards.push(Json::object({{"id", card.id},
                                 {"smartCardID", card.number},
                                 {"cityName", card.cityName},
                                 {"cityId", card.cityId},
                                 {"discribe", card.describe}}));
    Json j = result(0, msg);
    j.set("user", userJson(userId, base));
    j.set("cards", cards);
    return j;
}

std::string Account::issueCode(const std::string &phone)
{
    std::string code = kDemoSmsCode;
    if (!m_demo) {
        unsigned char b[4];
        RAND_bytes(b, sizeof b);
        const unsigned v = (unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | b[3]) % 10000u;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04u", v);
        code = buf;
    }
    m_store.addCode(phone, code);
    return code;
}

bool Account::checkCode(const std::string &phone, const std::string &code)
{
    if (code.empty())
        return false;
    const auto id = m_store.liveCode(phone, code, Clock::nowSeconds() - kCodeLifetime);
    if (!id)
        return false;
    m_store.useCode(*id);
    return true;
}

long long Account::findLogin(const std::string &phone, const std::string &pwd)
{
    if (phone.empty() || pwd.empty())
        return 0;
    // Social accounts keep their nickname as the stored login name.
    auto id = m_store.byPhone(phone);
    if (!id)
        id = m_store.byUniqueName(phone);
    return id && m_store.passwordMatches(*id, pwd) ? *id : 0;
}

Reply Account::login(const Call &c)
{
    const long long id = findLogin(c.get("phone"), c.get("pwd"));
    if (!id)
        return jsonReply(result(-1, "用户名或密码错误"));
    return jsonReply(loginAnswer(id, "登录成功", c.base()));
}

Reply Account::loginBySocial(const Call &c, const char *column, const std::string &socialId, const char *notBound)
{
    const auto id = socialId.empty() ? std::nullopt : m_store.bySocialId(column, socialId);
    if (!id)
        return jsonReply(result(-2, notBound));
    return jsonReply(loginAnswer(*id, "登录成功", c.base()));
}

// Ties a social id to a phone number: an existing account takes it, otherwise a new account is made.
Reply Account::bindSocial(const Call &c, const char *column, const std::string &socialId)
{
    const std::string phone = c.get("phone");
    if (!validPhone(phone))
        return jsonReply(result(-1, "请输入正确的手机号"));
    if (socialId.empty())
        return jsonReply(result(-1, "第三方帐号信息缺失"));
    const auto owner = m_store.bySocialId(column, socialId);
    const auto byPhone = m_store.byPhone(phone);
    if (owner && owner != byPhone)
        return jsonReply(result(-1, "该第三方帐号已绑定其他手机号"));
    if (byPhone && !owner && m_store.hasSocialId(*byPhone, column))
        return jsonReply(result(-1, "该手机号已绑定其他第三方帐号"));
    if (!checkCode(phone, c.get("veriCode")))
        return jsonReply(result(-1, kWrongCode));
    long long id = byPhone.value_or(0);
    if (!id)
        id = m_store.create(phone, randomHex(12), Json(phone), "");
    m_store.setSocialId(id, column, socialId);
    return jsonReply(loginAnswer(id, "绑定成功", c.base()));
}

Reply Account::getVeriCode(const Call &c)
{
    const std::string phone = c.get("phone");
    if (!validPhone(phone))
        return jsonReply(result(-1, "请输入正确的手机号"));
    issueCode(phone);
    return jsonReply(result(0, "验证码已发送"));
}

Reply Account::addUser(const Call &c)
{
    const std::string phone = c.get("phone");
    const std::string pwd = c.get("pwd");
    if (!validPhone(phone))
        return jsonReply(result(-1, "请输入正确的手机号"));
    if (!validPassword(pwd))
        return jsonReply(result(-1, kBadPassword));
    if (m_store.byPhone(phone))
        return jsonReply(result(-1, "该手机号已注册"));
    if (!checkCode(phone, c.get("veriCode")))
        return jsonReply(result(-1, kWrongCode));
    const long long id = m_store.create(phone, pwd, Json(), c.get("cityId"));
    return jsonReply(loginAnswer(id, "注册成功", c.base()));
}

Reply Account::lostPwdGetVeriCode(const Call &c)
{
    const std::string phone = c.get("phone");
    if (!validPhone(phone) || !m_store.byPhone(phone))
        return jsonReply(result(-1, "该手机号和帐号不对应"));
    issueCode(phone);
    return jsonReply(result(0, "验证码已发送"));
}

Reply Account::lostPwd(const Call &c)
{
    const std::string phone = c.get("phone");
    const std::string pwd = c.get("newPwd");
    const auto id = m_store.byPhone(phone);
    if (!id)
        return jsonReply(result(-1, "该手机号和帐号不对应"));
    if (!validPassword(pwd))
        return jsonReply(result(-1, kBadPassword));
    if (!checkCode(phone, c.get("vericode")))
        return jsonReply(result(-1, kWrongCode));
    m_store.setPassword(*id, pwd);
    return jsonReply(result(0, "成功"));
}

Reply Account::updatePwd(const Call &c)
{
    const std::string phone = c.get("phone");
    const auto byPhone = m_store.byPhone(phone);
    if (!byPhone || findLogin(phone, c.get("oldPwd")) != *byPhone)
        return jsonReply(result(-1, "原密码错误"));
    if (!validPassword(c.get("newPwd")))
        return jsonReply(result(-1, kBadPassword));
    m_store.setPassword(*byPhone, c.get("newPwd"));
    return jsonReply(result(0, "成功"));
}

Reply Account::updateUserName(const Call &c)
{
    const long long id = m_store.userId(c.get("userId"));
    if (!id)
        return jsonReply(result(-1, "用户不存在"));
    const std::string name = trim(c.get("userName"), " \t\r\n");
    if (name.empty())
        return jsonReply(result(-1, "昵称不能为空"));
    if (charCount(name) > 20)
        return jsonReply(result(-1, "昵称不能超过20个字"));
    m_store.setName(id, name);
    Json j = result(0, "修改成功");
    j.set("user", userJson(id, c.base()));
    return jsonReply(j);
}

Reply Account::saveUpload(const Call &c)
{
    // The form carries {"user_id": ...} as JSON text under "info"; a bare "user_id" field is read too.
    std::string userText = c.get("user_id");
    Json info;
    if (Json::parse(c.get("info"), info) && info.isObject())
        userText = info["user_id"].text();
    const long long id = m_store.userId(userText);
    if (!id)
        return jsonReply(result(-1, "用户不存在"));
    const UploadedFile *file = nullptr;
    for (const auto &f : c.files)
        if (f.name == "upload")
            file = &f;
    if (!file || file->data.empty())
        return jsonReply(result(-1, "请选择头像图片"));
    if (file->data.size() > 2 * 1024 * 1024)
        return jsonReply(result(-1, "图片不能超过2MB"));
    std::string type;
    const auto &d = file->data;
    if (d.size() > 3 && (unsigned char)d[0] == 0xFF && (unsigned char)d[1] == 0xD8 && (unsigned char)d[2] == 0xFF)
        type = "image/jpeg";
    else if (d.size() > 8 && d.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        type = "image/png";
    else
        return jsonReply(result(-1, "图片格式不支持"));
    m_store.setAvatar(id, file->data, type);
    Json j = result(0, "头像上传成功");
    j.set("imageUrl", userJson(id, c.base())["imageUrl"]);
    return jsonReply(j);
}

bool Account::avatar(const std::string &name, std::string &bytes, std::string &contentType)
{
    // name: avatar_<user>_<rev>; only the current revision is served.
    long long user = 0, rev = 0;
    if (std::sscanf(name.c_str(), "avatar_%lld_%lld", &user, &rev) != 2)
        return false;
    return m_store.avatar(user, rev, bytes, contentType);
}
