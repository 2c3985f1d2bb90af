#include "Account.h"

#include "Clock.h"
#include "Crypto.h"
#include "Demo.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <openssl/rand.h>

#include <cstdio>
#include <semaphore>

namespace {

constexpr long long kCodeLifetime = 600; // seconds an SMS code stays good
constexpr long long kCodeTries = 5;      // wrong tries that void a code
// Codes cannot be asked for without end (a new code after every few guesses would try four digits
// through): per phone and purpose one a minute (the app counts down as long) and five a day, and
// per phone ten wrong tries a day, whatever the codes. Not with the demo's public code.
constexpr long long kCodeSpacing = 60;
constexpr long long kCodeDay = 24 * 60 * 60;
constexpr long long kCodesPerDay = 5;
constexpr long long kWrongTriesPerDay = 10;
// Not -1: the account settings read -1 as "not the account's phone"; every code screen shows the
// message of any other refusal.
constexpr int kTooOftenErrCode = -2;
const char *kTooOften = "获取验证码过于频繁，请稍后再试";
// What a code was issued for: a code of one purpose does not serve the other.
const char *kRegisterCode = "register"; // registration and social binding
const char *kResetCode = "reset";       // a new password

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

const char *kUploadAction = "UserAction_saveUpload";

const char *kWrongCode = "验证码错误或已过期";
const char *kCodeTriedOut = "验证码错误次数过多，请重新获取";
const char *kPhoneTriedOut = "验证码错误次数过多，请稍后再试";
const char *kBadPassword = "密码须为8到16位字母、数字或符号";

constexpr size_t kMaxAvatarBytes = 2 * 1024 * 1024;
// What an avatar never needs, refused before decoding: a side past this, and a JPEG of more scans
// than a camera writes (a progressive one has about ten; each scan is another pass over the
// picture, and a small file may hold thousands).
constexpr int kMaxAvatarSide = 4096;
constexpr qsizetype kMaxJpegScans = 32;

// Pictures decoded at once, by all clients together.
std::counting_semaphore<2> &decodeTurns()
{
    static std::counting_semaphore<2> turns(2);
    return turns;
}

// A decode turn held while it lives: one that throws still gives its turn back.
struct DecodeTurn
{
    DecodeTurn() { decodeTurns().acquire(); }
    ~DecodeTurn() { decodeTurns().release(); }
    DecodeTurn(const DecodeTurn &) = delete;
    DecodeTurn &operator=(const DecodeTurn &) = delete;
};

// "image/jpeg" or "image/png" for bytes that decode as such a picture, else "". Only what decodes
// is stored and served under that type.
std::string pictureType(const std::string &bytes)
{
    const bool jpeg = bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
    const bool png = bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
    if (!jpeg && !png)
        return {};
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    // Every scan starts with this marker, which the coded data never holds: more of them than
    // scans, never fewer.
    if (jpeg && data.count(QByteArrayView("\xFF\xDA", 2)) > kMaxJpegScans)
        return {};
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, jpeg ? "jpeg" : "png");
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size(); // from the header
    if (!size.isValid() || size.width() > kMaxAvatarSide || size.height() > kMaxAvatarSide)
        return {};
    const DecodeTurn turn;
    if (reader.read().isNull())
        return {};
    return jpeg ? "image/jpeg" : "image/png";
}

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
    actions[kUploadAction] = [this](const Call &c) { return saveUpload(c); };
}

Json Account::userJson(long long userId, const std::string &base, bool withLoginKey)
{
    const auto u = m_store.user(userId);
    if (!u)
        return Json();
    std::string imageUrl;
    if (u->avatarRevision > 0)
        imageUrl = base + "pics/avatar_" + std::to_string(userId) + "_" + std::to_string(u->avatarRevision)
                   + (u->avatarType == "image/png" ? ".png" : ".jpg");
    std::vector<Json::Member> fields{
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
    };
    if (!withLoginKey)
        std::erase_if(fields, [](const Json::Member &m) { return m.first == "pwd"; });
    return Json::fromMembers(std::move(fields));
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
    j.set("user", userJson(userId, base, true));
    j.set("cards", cards);
    return j;
}

bool Account::mayIssueCode(const std::string &phone, const char *purpose)
{
    if (m_demo)
        return true;
    const long long now = Clock::nowSeconds();
    const auto newest = m_store.newestCode(phone, purpose);
    return (!newest || newest->issued <= now - kCodeSpacing)
           && m_store.codesIssuedAfter(phone, purpose, now - kCodeDay) < kCodesPerDay
           && m_store.wrongTriesAfter(phone, now - kCodeDay) < kWrongTriesPerDay;
}

std::string Account::issueCode(const std::string &phone, const char *purpose)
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
    m_store.addCode(phone, purpose, code);
    return code;
}

// Only the newest code of a phone and purpose holds, and only until it has been tried wrongly
// five times, or the phone ten times a day: four digits cannot be guessed by trying them all.
const char *Account::checkCode(const std::string &phone, const char *purpose, const std::string &code)
{
    const long long now = Clock::nowSeconds();
    const auto newest = m_store.newestCode(phone, purpose);
    if (!newest || newest->used || newest->issued < now - kCodeLifetime)
        return kWrongCode;
    const long long phoneTries = m_demo ? 0 : m_store.wrongTriesAfter(phone, now - kCodeDay);
    if (phoneTries >= kWrongTriesPerDay)
        return kPhoneTriedOut;
    if (newest->wrongTries >= kCodeTries)
        return kCodeTriedOut;
    if (code.empty() || !sameSecret(code, newest->code)) {
        m_store.countWrongTry(newest->id);
        // The newest code is younger than a day: the phone's day counts this try too.
        return phoneTries + 1 >= kWrongTriesPerDay ? kPhoneTriedOut
               : newest->wrongTries + 1 >= kCodeTries ? kCodeTriedOut
                                                      : kWrongCode;
    }
    m_store.useCode(newest->id);
    return nullptr;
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
    if (const char *refusal = checkCode(phone, kRegisterCode, c.get("veriCode")))
        return jsonReply(result(-1, refusal));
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
    if (!mayIssueCode(phone, kRegisterCode))
        return jsonReply(result(kTooOftenErrCode, kTooOften));
    issueCode(phone, kRegisterCode);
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
    if (const char *refusal = checkCode(phone, kRegisterCode, c.get("veriCode")))
        return jsonReply(result(-1, refusal));
    const long long id = m_store.create(phone, pwd, Json(), c.get("cityId"));
    return jsonReply(loginAnswer(id, "注册成功", c.base()));
}

Reply Account::lostPwdGetVeriCode(const Call &c)
{
    const std::string phone = c.get("phone");
    if (!validPhone(phone) || !m_store.byPhone(phone))
        return jsonReply(result(-1, "该手机号和帐号不对应"));
    if (!mayIssueCode(phone, kResetCode))
        return jsonReply(result(kTooOftenErrCode, kTooOften));
    issueCode(phone, kResetCode);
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
    if (const char *refusal = checkCode(phone, kResetCode, c.get("vericode")))
        return jsonReply(result(-1, refusal));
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
    if (!isUtf8(name))
        return jsonReply(result(-1, "昵称含有无法识别的字符"));
    if (name.empty())
        return jsonReply(result(-1, "昵称不能为空"));
    if (charCount(name) > 20)
        return jsonReply(result(-1, "昵称不能超过20个字"));
    m_store.setName(id, name);
    // The user id proves nothing about who asks: the answer carries no login key.
    Json j = result(0, "修改成功");
    j.set("user", userJson(id, c.base(), false));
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
    if (file->data.size() > kMaxAvatarBytes)
        return jsonReply(result(-1, "图片不能超过2MB"));
    if (file->pictureType.empty())
        return jsonReply(result(-1, "图片格式不支持"));
    m_store.setAvatar(id, file->data, file->pictureType);
    Json j = result(0, "头像上传成功");
    j.set("imageUrl", userJson(id, c.base(), false)["imageUrl"]);
    return jsonReply(j);
}

void Account::decodeAvatar(Call &call)
{
    if (call.action != kUploadAction)
        return;
    // Only the last "upload" part is saved; the others are not worth a decode.
    for (auto file = call.files.rbegin(); file != call.files.rend(); ++file) {
        if (file->name != "upload")
            continue;
        if (!file->data.empty() && file->data.size() <= kMaxAvatarBytes)
            file->pictureType = pictureType(file->data);
        return;
    }
}

bool Account::avatar(const std::string &name, std::string &bytes, std::string &contentType)
{
    // name: avatar_<user>_<rev>; only the current revision is served.
    long long user = 0, rev = 0;
    if (std::sscanf(name.c_str(), "avatar_%lld_%lld", &user, &rev) != 2)
        return false;
    return m_store.avatar(user, rev, bytes, contentType);
}
