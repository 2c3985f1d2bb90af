// Accounts, SMS codes, avatar and smart cards.
#include "Demo.h"
#include "Service.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace {

// checkCode tests issued >= now - 600, so a code issued at second 1000 is good through second
// 1600.
constexpr long long kCodeLifetime = 600; // seconds an SMS code stays good
// addSmartCard refuses the insert once a user's card count reaches this.
constexpr int kMaxCards = 5;

// Exactly eleven ASCII digits with a leading '1'.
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
    // Only bytes 0x21 to 0x7E pass, so any blank, control character or non-ASCII byte fails; the
    // length is in bytes, which here equals characters.
    if (p.size() < 8 || p.size() > 16)
        return false;
    for (unsigned char c : p)
        if (c <= 0x20 || c >= 0x7f)
            return false;
    return true;
}

size_t charCount(const std::string &s)
{
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Strips spaces, tabs and line ends from both ends; all-blank text gives "".
std::string trimmed(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// CRYPTO_memcmp takes the same time wherever the bytes differ; only a length mismatch returns
// early.
bool sameText(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

const char *kWrongCode = "验证码错误或已过期";
const char *kBadPassword = "密码须为8到16位字母、数字或符号";

} // namespace

// Returns null when the user is gone. The "pwd" field carries login_key, not the password or its
// hash. findLogin accepts that key in place of the password, and setPassword replaces it.
Json Service::userJson(long long userId, const std::string &base)
{
    Stmt s(m_db.handle(),
           "SELECT phone, user_name, login_key, city_id, avatar_rev, avatar_type, created FROM users WHERE id = ?");
    s.bind(1, userId);
    if (!s.step())
        return Json();
    std::string imageUrl;
    // A picture URL exists only once an upload has raised avatar_rev above 0. User 5 at revision 2
    // with a PNG gets base + "pics/avatar_5_2.png"; each upload changes the URL, because avatar
    // serves only the current revision.
    if (s.integer(4) > 0)
        imageUrl = base + "pics/avatar_" + std::to_string(userId) + "_" + std::to_string(s.integer(4))
                   + (s.text(5) == "image/png" ? ".png" : ".jpg");
    return Json::object({
        {"userId", userId},
        {"userName", s.isNull(1) ? Json() : Json(s.text(1))},
        {"pwd", s.text(2)},
        {"phone", s.text(0)},
        {"imageUrl", imageUrl},
        {"imgUrl", imageUrl},
        {"locationId", s.text(3)},
        {"regeistTime", s.text(6)},
        {"credits", "0"},
        {"rankId", "1"},
        {"type", "0"},
        {"isAccoutChecker", "0"},
        {"app_key", "iOS"},
        {"imeis", ""},
        {"veriCode", ""},
    });
}

Json Service::cardsJson(long long userId)
{
    Json cards = Json::array();
    // The LEFT JOIN keeps cards whose city row is missing, with an empty city name; ordering by id
    // puts the oldest first.
    Stmt s(m_db.handle(), "SELECT c.id, c.number, c.city_id, COALESCE(ci.name, ''), c.describe FROM cards c "
                          "LEFT JOIN cities ci ON ci.id = c.city_id WHERE c.user_id = ? ORDER BY c.id");
    s.bind(1, userId);
    while (s.step())
        cards.push(Json::object({{"id", s.integer(0)},
                                 {"smartCardID", s.text(1)},
                                 {"cityName", s.text(3)},
                                 {"cityId", s.integer(2)},
                                 {"discribe", s.text(4)}}));
    return cards;
}

// The answer shape shared by login, social login, binding and registration: the result fields plus
// the user object and the card list.
Json Service::loginAnswer(long long userId, const std::string &msg, const std::string &base)
{
    Json j = result(0, msg);
    j.set("user", userJson(userId, base));
    j.set("cards", cardsJson(userId));
    return j;
}

std::string Service::issueCode(const std::string &phone)
{
    // In demo mode every code is the fixed demo code. Otherwise four random bytes are reduced to
    // 0..9999 and zero-padded, so 42 becomes "0042".
    std::string code = kDemoSmsCode;
    if (!m_demo) {
        unsigned char b[4];
        RAND_bytes(b, sizeof b);
        const unsigned v = (unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | b[3]) % 10000u;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04u", v);
        code = buf;
    }
    // Each call adds a row, and earlier unused codes for the phone stay valid until their lifetime
    // ends.
    m_db.run("INSERT INTO sms_codes(phone, code, issued) VALUES(?, ?, ?)", {phone, code, nowSeconds()});
    return code;
}

bool Service::checkCode(const std::string &phone, const std::string &code)
{
    // An empty code is refused before any query.
    if (code.empty())
        return false;
    // Picks the newest unused row with this phone and code inside the lifetime. Marking it used
    // makes every code good for one successful check.
    const auto id = m_db.scalarInt(
        "SELECT id FROM sms_codes WHERE phone = ? AND code = ? AND used = 0 AND issued >= ? ORDER BY id DESC LIMIT 1",
        {phone, code, nowSeconds() - kCodeLifetime});
    if (!id)
        return false;
    m_db.run("UPDATE sms_codes SET used = 1 WHERE id = ?", {*id});
    return true;
}

long long Service::findLogin(const std::string &phone, const std::string &pwd)
{
    if (phone.empty() || pwd.empty())
        return 0;
    // A login name is tried as a phone first, then as a user_name held by exactly one account; a
    // nickname shared by two accounts logs into neither.
    auto id = m_db.scalarInt("SELECT id FROM users WHERE phone = ?", {phone});
    if (!id) {
        // Social accounts keep their nickname as the stored login name.
        if (m_db.scalarInt("SELECT COUNT(*) FROM users WHERE user_name = ?", {phone}).value_or(0) == 1)
            id = m_db.scalarInt("SELECT id FROM users WHERE user_name = ?", {phone});
    }
    if (!id)
        return 0;
    Stmt s(m_db.handle(), "SELECT pwd_salt, pwd_hash, login_key FROM users WHERE id = ?");
    s.bind(1, *id);
    if (!s.step())
        return 0;
    // Login succeeds when the salted hash of pwd matches, or when pwd equals the stored login_key.
    if (sameText(hashPassword(s.text(0), pwd), s.text(1)) || sameText(pwd, s.text(2)))
        return *id;
    return 0;
}

static long long createUser(Db &db, const std::string &phone, const std::string &password, const Json &userName,
                            const std::string &cityId)
{
    // Every account gets its own salt and a random login_key when it is created.
    const std::string salt = randomHex(16);
    db.run("INSERT INTO users(phone, user_name, pwd_salt, pwd_hash, login_key, city_id, created) "
           "VALUES(?, ?, ?, ?, ?, ?, ?)",
           {phone, userName.isNull() ? DbValue(nullptr) : DbValue(userName.str()), salt,
            Service::hashPassword(salt, password), randomHex(16), cityId, Service::nowText()});
    return db.lastId();
}

Reply Service::login(const Call &c)
{
    const long long id = findLogin(c.get("phone"), c.get("pwd"));
    if (!id)
        return jsonReply(result(-1, "用户名或密码错误"));
    return jsonReply(loginAnswer(id, "登录成功", c.base()));
}

Reply Service::loginBySina(const Call &c)
{
    const std::string sina = c.get("sinaId");
    const auto id = sina.empty() ? std::nullopt : m_db.scalarInt("SELECT id FROM users WHERE sina_id = ?", {sina});
    // An empty id and an unbound one both answer errCode -2, kept apart from the -1 of other
    // failures.
    if (!id)
        return jsonReply(result(-2, "该微博帐号尚未绑定手机号"));
    return jsonReply(loginAnswer(*id, "登录成功", c.base()));
}

Reply Service::loginByQQ(const Call &c)
{
    const std::string qq = c.get("qqId");
    const auto id = qq.empty() ? std::nullopt : m_db.scalarInt("SELECT id FROM users WHERE qq_id = ?", {qq});
    if (!id)
        return jsonReply(result(-2, "该QQ帐号尚未绑定手机号"));
    return jsonReply(loginAnswer(*id, "登录成功", c.base()));
}

// Ties a social id to a phone number: an existing account takes it, otherwise a new account is made.
static Reply bindSocial(Db &db, const Call &c, const char *column, const std::string &socialId,
                        const std::function<bool(const std::string &, const std::string &)> &checkCode,
                        const std::function<Json(long long)> &answer)
{
    const std::string phone = c.get("phone");
    if (!validPhone(phone))
        return jsonReply(result(-1, "请输入正确的手机号"));
    if (socialId.empty())
        return jsonReply(result(-1, "第三方帐号信息缺失"));
    // column is one of the two literals passed by addBySina and addByQQ, which is why it is pasted
    // into the SQL text.
    const std::string byColumn = std::string("SELECT id FROM users WHERE ") + column + " = ?";
    const auto owner = db.scalarInt(byColumn.c_str(), {socialId});
    const auto byPhone = db.scalarInt("SELECT id FROM users WHERE phone = ?", {phone});
    // The bind is refused when the social id already belongs to an account other than the phone's,
    // including when no account has the phone yet.
    if (owner && owner != byPhone)
        return jsonReply(result(-1, "该第三方帐号已绑定其他手机号"));
    // A phone account that already holds a different id in this column is not rebound.
    if (byPhone && !owner) {
        const std::string current = std::string("SELECT ") + column + " FROM users WHERE id = ?";
        if (db.scalarText(current.c_str(), {*byPhone}))
            return jsonReply(result(-1, "该手机号已绑定其他第三方帐号"));
    }
    // The SMS code is checked, and so spent, only after every other check has passed.
    if (!checkCode(phone, c.get("veriCode")))
        return jsonReply(result(-1, kWrongCode));
    long long id = byPhone.value_or(0);
    // A new account gets a random password that it never reports, and the phone as its user_name.
    if (!id)
        id = createUser(db, phone, randomHex(12), Json(phone), "");
    const std::string set = std::string("UPDATE users SET ") + column + " = ? WHERE id = ?";
    db.run(set.c_str(), {socialId, id});
    return jsonReply(answer(id));
}

Reply Service::addBySina(const Call &c)
{
    return bindSocial(m_db, c, "sina_id", c.get("sinaId"),
                      [this](const std::string &p, const std::string &code) { return checkCode(p, code); },
                      [this, &c](long long id) { return loginAnswer(id, "绑定成功", c.base()); });
}

Reply Service::addByQQ(const Call &c)
{
    return bindSocial(m_db, c, "qq_id", c.get("qqId"),
                      [this](const std::string &p, const std::string &code) { return checkCode(p, code); },
                      [this, &c](long long id) { return loginAnswer(id, "绑定成功", c.base()); });
}

Reply Service::getVeriCode(const Call &c)
{
    const std::string phone = c.get("phone");
    if (!validPhone(phone))
        return jsonReply(result(-1, "请输入正确的手机号"));
    // Any valid phone gets a code, registered or not; the code itself is not in the reply.
    issueCode(phone);
    return jsonReply(result(0, "验证码已发送"));
}

Reply Service::addUser(const Call &c)
{
    const std::string phone = c.get("phone");
    const std::string pwd = c.get("pwd");
    if (!validPhone(phone))
        return jsonReply(result(-1, "请输入正确的手机号"));
    if (!validPassword(pwd))
        return jsonReply(result(-1, kBadPassword));
    // The code is spent last, so a form refused for its phone, its password or a taken number
    // leaves the code usable.
    if (m_db.scalarInt("SELECT id FROM users WHERE phone = ?", {phone}))
        return jsonReply(result(-1, "该手机号已注册"));
    if (!checkCode(phone, c.get("veriCode")))
        return jsonReply(result(-1, kWrongCode));
    // user_name starts null, and cityId is stored as given in the text column city_id.
    const long long id = createUser(m_db, phone, pwd, Json(), c.get("cityId"));
    return jsonReply(loginAnswer(id, "注册成功", c.base()));
}

Reply Service::lostPwdGetVeriCode(const Call &c)
{
    const std::string phone = c.get("phone");
    // Unlike getVeriCode, this issues a code only for a registered phone.
    if (!validPhone(phone) || !m_db.scalarInt("SELECT id FROM users WHERE phone = ?", {phone}))
        return jsonReply(result(-1, "该手机号和帐号不对应"));
    issueCode(phone);
    return jsonReply(result(0, "验证码已发送"));
}

static void setPassword(Db &db, long long id, const std::string &pwd)
{
    // A fresh salt each time, so the same password stored twice gives different hashes.
    const std::string salt = randomHex(16);
    // A new password also retires the login key handed to social logins.
    db.run("UPDATE users SET pwd_salt = ?, pwd_hash = ?, login_key = ? WHERE id = ?",
           {salt, Service::hashPassword(salt, pwd), randomHex(16), id});
}

Reply Service::lostPwd(const Call &c)
{
    const std::string phone = c.get("phone");
    const std::string pwd = c.get("newPwd");
    const auto id = m_db.scalarInt("SELECT id FROM users WHERE phone = ?", {phone});
    if (!id)
        return jsonReply(result(-1, "该手机号和帐号不对应"));
    if (!validPassword(pwd))
        return jsonReply(result(-1, kBadPassword));
    // This action reads the field "vericode" in lower case, unlike addUser and the social binds.
    if (!checkCode(phone, c.get("vericode")))
        return jsonReply(result(-1, kWrongCode));
    setPassword(m_db, *id, pwd);
    return jsonReply(result(0, "成功"));
}

Reply Service::updatePwd(const Call &c)
{
    const std::string phone = c.get("phone");
    const auto byPhone = m_db.scalarInt("SELECT id FROM users WHERE phone = ?", {phone});
    // The old password must log in to the same account that has this phone; findLogin also accepts
    // the login key as oldPwd.
    if (!byPhone || findLogin(phone, c.get("oldPwd")) != *byPhone)
        return jsonReply(result(-1, "原密码错误"));
    if (!validPassword(c.get("newPwd")))
        return jsonReply(result(-1, kBadPassword));
    setPassword(m_db, *byPhone, c.get("newPwd"));
    return jsonReply(result(0, "成功"));
}

Reply Service::updateUserName(const Call &c)
{
    const long long id = userIdFrom(c.get("userId"));
    if (!id)
        return jsonReply(result(-1, "用户不存在"));
    // The limit of 20 counts characters, not bytes: twenty Chinese characters are sixty bytes and
    // pass.
    const std::string name = trimmed(c.get("userName"));
    if (name.empty())
        return jsonReply(result(-1, "昵称不能为空"));
    if (charCount(name) > 20)
        return jsonReply(result(-1, "昵称不能超过20个字"));
    m_db.run("UPDATE users SET user_name = ? WHERE id = ?", {name, id});
    Json j = result(0, "修改成功");
    j.set("user", userJson(id, c.base()));
    return jsonReply(j);
}

Reply Service::saveUpload(const Call &c)
{
    // The form carries {"user_id": ...} as JSON text under "info"; a bare "user_id" field is read too.
    std::string userText = c.get("user_id");
    Json info;
    // When "info" parses as a JSON object, its user_id replaces the bare field's value.
    if (Json::parse(c.get("info"), info) && info.isObject())
        userText = info["user_id"].text();
    const long long id = userIdFrom(userText);
    if (!id)
        return jsonReply(result(-1, "用户不存在"));
    const UploadedFile *file = nullptr;
    // With several parts named "upload", the last one is taken.
    for (const auto &f : c.files)
        if (f.name == "upload")
            file = &f;
    if (!file || file->data.empty())
        return jsonReply(result(-1, "请选择头像图片"));
    // 2 MiB (2097152 bytes) is the largest picture accepted.
    if (file->data.size() > 2 * 1024 * 1024)
        return jsonReply(result(-1, "图片不能超过2MB"));
    std::string type;
    const auto &d = file->data;
    // The type comes from the leading bytes, not the declared content type: FF D8 FF starts a
    // JPEG, and the eight-byte PNG signature starts a PNG.
    if (d.size() > 3 && (unsigned char)d[0] == 0xFF && (unsigned char)d[1] == 0xD8 && (unsigned char)d[2] == 0xFF)
        type = "image/jpeg";
    else if (d.size() > 8 && d.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        type = "image/png";
    else
        return jsonReply(result(-1, "图片格式不支持"));
    // Raising avatar_rev gives the picture a new URL, and the old URL stops resolving in avatar.
    m_db.run("UPDATE users SET avatar = ?, avatar_type = ?, avatar_rev = avatar_rev + 1 WHERE id = ?",
             {file->data, type, id});
    Json j = result(0, "头像上传成功");
    j.set("imageUrl", userJson(id, c.base())["imageUrl"]);
    return jsonReply(j);
}

bool Service::avatar(const std::string &name, std::string &bytes, std::string &contentType)
{
    // name: avatar_<user>_<rev>; only the current revision is served.
    long long user = 0, rev = 0;
    // sscanf ignores trailing text, so a name with an extension after the revision also parses.
    if (std::sscanf(name.c_str(), "avatar_%lld_%lld", &user, &rev) != 2)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A revision other than the current one, or a user without a picture, finds no row.
    Stmt s(m_db.handle(), "SELECT avatar, avatar_type FROM users WHERE id = ? AND avatar_rev = ? AND avatar IS NOT NULL");
    s.bind(1, user).bind(2, rev);
    if (!s.step())
        return false;
    bytes = s.blob(0);
    contentType = s.text(1);
    return true;
}

Reply Service::getIndexImage(const Call &c)
{
    Json j = result(0, "");
    // Takes the first splash by sort, then by id; with no splash rows, imageUrl is empty.
    const auto first = m_db.scalarInt("SELECT id FROM splash ORDER BY sort, id LIMIT 1");
    j.set("imageUrl", first ? c.base() + "pics/splash_" + std::to_string(*first) + ".png" : std::string());
    return jsonReply(j);
}

Reply Service::addSmartCard(const Call &c)
{
    const long long user = userIdFrom(c.get("userId"));
    if (!user)
        return jsonReply(result(-1, "请先登录"));
    const std::string number = c.get("smartCardID");
    bool digits = number.size() == 16;
    for (char ch : number)
        digits = digits && ch >= '0' && ch <= '9';
    if (!digits)
        return jsonReply(result(-1, "请输入16位机顶盒卡号"));
    const std::string describe = c.get("describe");
    if (charCount(describe) > 12)
        return jsonReply(result(-1, "请限制在12个字以内"));
    const std::string cityText = c.get("cityId");
    // Fewer than ten digits keeps stoll in range; an empty or non-numeric cityId becomes 0 and is
    // refused.
    const bool numeric = !cityText.empty() && cityText.size() < 10
                         && cityText.find_first_not_of("0123456789") == std::string::npos;
    const long long city = numeric ? std::stoll(cityText) : 0;
    // When the cities table is empty, any positive city id is accepted.
    const bool anyCities = m_db.scalarInt("SELECT COUNT(*) FROM cities").value_or(0) > 0;
    if (city <= 0 || (anyCities && !m_db.scalarInt("SELECT id FROM cities WHERE id = ?", {city})))
        return jsonReply(result(-1, "请选择机顶卡所属城市"));
    // Five cards is the cap, counted before the insert.
    if (m_db.scalarInt("SELECT COUNT(*) FROM cards WHERE user_id = ?", {user}).value_or(0) >= kMaxCards)
        return jsonReply(result(-1, "您最多可以绑定五个机顶盒卡号"));
    // Different users may bind the same number, but each user only once, as UNIQUE(user_id,
    // number) also requires.
    if (m_db.scalarInt("SELECT id FROM cards WHERE user_id = ? AND number = ?", {user, number}))
        return jsonReply(result(-1, "该卡号已绑定"));
    m_db.run("INSERT INTO cards(user_id, number, city_id, describe) VALUES(?, ?, ?, ?)", {user, number, city, describe});
    return jsonReply(result(0, "添加成功"));
}

// Returns 0 for malformed text or an id with no card; the 18-digit limit, as in idFrom, keeps
// stoll in range.
static long long cardIdFrom(Db &db, const std::string &text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return db.scalarInt("SELECT id FROM cards WHERE id = ?", {std::stoll(text)}).value_or(0);
}

Reply Service::updateSmartCard(const Call &c)
{
    const long long id = cardIdFrom(m_db, c.get("id"));
    if (!id)
        return jsonReply(result(-1, "该卡号不存在"));
    const std::string describe = c.get("describe");
    // A description of blanks only is refused, yet the text is stored untrimmed and its length
    // counts the blanks.
    if (trimmed(describe).empty())
        return jsonReply(result(-1, "请输入机顶卡号备注"));
    if (charCount(describe) > 12)
        return jsonReply(result(-1, "请限制在12个字以内"));
    m_db.run("UPDATE cards SET describe = ? WHERE id = ?", {describe, id});
    return jsonReply(result(0, "修改成功"));
}

Reply Service::deleteSmartCard(const Call &c)
{
    const long long id = cardIdFrom(m_db, c.get("id"));
    if (!id)
        return jsonReply(result(-1, "该卡号不存在"));
    m_db.run("DELETE FROM cards WHERE id = ?", {id});
    return jsonReply(result(0, "删除成功"));
}
