/*
 * Keeps accounts and SMS codes in the users and sms_codes tables, each method being one or two SQL
 * statements run through m_db or a Stmt. A password is stored as a random salt plus a PBKDF2 hash;
 * a separate random login key is also accepted in its place, and create and setPassword both draw
 * a new one, so a password change voids the old key. Avatars carry a revision that each upload
 * raises, and only the current revision is served. Codes are read newest first by id, and the
 * bounds on issuing and trying them are counts over a time window.
 */
#include "AccountStore.h"

#include "Clock.h"
#include "Crypto.h"

#include <openssl/evp.h>

std::string AccountStore::hashPassword(const std::string &salt, const std::string &password)
{
    unsigned char out[32];
    // PBKDF2-HMAC-SHA256, 2000 rounds, 32 bytes out; the salt bytes are used as given, hex text
    // included.
    PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), reinterpret_cast<const unsigned char *>(salt.data()),
                      int(salt.size()), 2000, EVP_sha256(), sizeof out, out);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Each byte becomes two lowercase digits, high nibble first: 0xA5 gives "a5", so the hash is
    // always 64 characters.
    for (unsigned char c : out) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

long long AccountStore::userId(const std::string &text)
{
    // At most 18 digits always fits a long long, so stoll cannot throw here; "12a", "" or a sign
    // gives 0, as does an id with no row.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return m_db.scalarInt("SELECT id FROM users WHERE id = ?", {std::stoll(text)}).value_or(0);
}

std::optional<long long> AccountStore::byPhone(const std::string &phone)
{
    return m_db.scalarInt("SELECT id FROM users WHERE phone = ?", {phone});
}

std::optional<long long> AccountStore::byUniqueName(const std::string &name)
{
    // A name shared by two users finds no one, rather than whichever row comes first.
    if (m_db.scalarInt("SELECT COUNT(*) FROM users WHERE user_name = ?", {name}).value_or(0) != 1)
        return std::nullopt;
    return m_db.scalarInt("SELECT id FROM users WHERE user_name = ?", {name});
}

// column is one of two names written here, never outside input.
std::optional<long long> AccountStore::bySocialId(const char *column, const std::string &socialId)
{
    const std::string sql = std::string("SELECT id FROM users WHERE ") + column + " = ?";
    return m_db.scalarInt(sql.c_str(), {socialId});
}

bool AccountStore::hasSocialId(long long user, const char *column)
{
    const std::string sql = std::string("SELECT ") + column + " FROM users WHERE id = ?";
    return m_db.scalarText(sql.c_str(), {user}).has_value();
}

void AccountStore::setSocialId(long long user, const char *column, const std::string &socialId)
{
    const std::string sql = std::string("UPDATE users SET ") + column + " = ? WHERE id = ?";
    m_db.run(sql.c_str(), {socialId, user});
}

bool AccountStore::passwordMatches(long long user, const std::string &pwd)
{
    Stmt s(m_db.handle(), "SELECT pwd_salt, pwd_hash, login_key FROM users WHERE id = ?");
    s.bind(1, user);
    if (!s.step())
        return false;
    // Either the salted hash matches or the text equals the stored login key, the value answers
    // send back as "pwd".
    return sameSecret(hashPassword(s.text(0), pwd), s.text(1)) || sameSecret(pwd, s.text(2));
}

long long AccountStore::create(const std::string &phone, const std::string &password, const Json &userName,
                               const std::string &cityId)
{
    const std::string salt = randomHex(16);
    m_db.run("INSERT INTO users(phone, user_name, pwd_salt, pwd_hash, login_key, city_id, created) "
             "VALUES(?, ?, ?, ?, ?, ?, ?)",
             {phone, userName.isNull() ? DbValue(nullptr) : DbValue(userName.str()), salt, hashPassword(salt, password),
              randomHex(16), cityId, Clock::nowText()});
    // The new row's id, taken right after its insert.
    return m_db.lastId();
}

void AccountStore::setPassword(long long user, const std::string &password)
{
    const std::string salt = randomHex(16);
    // The new login key means any key handed out before stops logging in.
    m_db.run("UPDATE users SET pwd_salt = ?, pwd_hash = ?, login_key = ? WHERE id = ?",
             {salt, hashPassword(salt, password), randomHex(16), user});
}

void AccountStore::setName(long long user, const std::string &name)
{
    m_db.run("UPDATE users SET user_name = ? WHERE id = ?", {name, user});
}

void AccountStore::setAvatar(long long user, const std::string &bytes, const std::string &type)
{
    // Raising the revision changes the avatar's URL: after an upload takes revision 2 to 3, a
    // request for revision 2 finds no row in avatar().
    m_db.run("UPDATE users SET avatar = ?, avatar_type = ?, avatar_rev = avatar_rev + 1 WHERE id = ?", {bytes, type, user});
}

bool AccountStore::avatar(long long user, long long revision, std::string &bytes, std::string &type)
{
    Stmt s(m_db.handle(), "SELECT avatar, avatar_type FROM users WHERE id = ? AND avatar_rev = ? AND avatar IS NOT NULL");
    s.bind(1, user).bind(2, revision);
    if (!s.step())
        return false;
    bytes = s.blob(0);
    type = s.text(1);
    return true;
}

std::optional<AccountStore::User> AccountStore::user(long long id)
{
    Stmt s(m_db.handle(),
           "SELECT phone, user_name, login_key, city_id, avatar_rev, avatar_type, created FROM users WHERE id = ?");
    s.bind(1, id);
    if (!s.step())
        return std::nullopt;
    User u;
    u.phone = s.text(0);
    // The name stays empty only for NULL, so an empty-string name still comes back set.
    if (!s.isNull(1))
        u.name = s.text(1);
    u.loginKey = s.text(2);
    u.cityId = s.text(3);
    u.avatarRevision = s.integer(4);
    u.avatarType = s.text(5);
    u.created = s.text(6);
    return u;
}

void AccountStore::addCode(const std::string &phone, const std::string &purpose, const std::string &code)
{
    m_db.run("INSERT INTO sms_codes(phone, purpose, code, issued) VALUES(?, ?, ?, ?)",
             {phone, purpose, code, Clock::nowSeconds()});
}

std::optional<AccountStore::Code> AccountStore::newestCode(const std::string &phone, const std::string &purpose)
{
    // The highest id is the last issued, whether used or not; callers refuse a used one rather
    // than look past it.
    Stmt s(m_db.handle(), "SELECT id, code, issued, used, wrong_tries FROM sms_codes WHERE phone = ? AND purpose = ? "
                          "ORDER BY id DESC LIMIT 1");
    s.bind(1, phone).bind(2, purpose);
    if (!s.step())
        return std::nullopt;
    Code c;
    c.id = s.integer(0);
    c.code = s.text(1);
    c.issued = s.integer(2);
    c.used = s.integer(3) != 0;
    c.wrongTries = s.integer(4);
    return c;
}

void AccountStore::useCode(long long id) { m_db.run("UPDATE sms_codes SET used = 1 WHERE id = ?", {id}); }

void AccountStore::countWrongTry(long long id)
{
    m_db.run("UPDATE sms_codes SET wrong_tries = wrong_tries + 1 WHERE id = ?", {id});
}

std::vector<std::string> AccountStore::codes(const std::string &phone)
{
    std::vector<std::string> codes;
    Stmt s(m_db.handle(), "SELECT code FROM sms_codes WHERE phone = ? ORDER BY id");
    s.bind(1, phone);
    while (s.step())
        codes.push_back(s.text(0));
    return codes;
}

long long AccountStore::codesIssuedAfter(const std::string &phone, const std::string &purpose, long long since)
{
    // Strictly after since: a code issued exactly one day ago no longer counts.
    return m_db.scalarInt("SELECT COUNT(*) FROM sms_codes WHERE phone = ? AND purpose = ? AND issued > ?", {phone, purpose, since})
        .value_or(0);
}

long long AccountStore::wrongTriesAfter(const std::string &phone, long long since)
{
    // Sums wrong tries of every purpose, windowed by when each code was issued; no rows gives 0
    // through COALESCE.
    return m_db.scalarInt("SELECT COALESCE(SUM(wrong_tries), 0) FROM sms_codes WHERE phone = ? AND issued > ?", {phone, since})
        .value_or(0);
}
