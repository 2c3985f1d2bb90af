#pragma once
// The SQL of accounts: users, their passwords and login keys, social ids, avatars, SMS codes.
#include "Db.h"
#include "Json.h"

#include <optional>
#include <string>
#include <vector>

class AccountStore
{
public:
    explicit AccountStore(Db &db) : m_db(db) {}

    static std::string hashPassword(const std::string &salt, const std::string &password); // PBKDF2-SHA256, hex

    // The id of the user a text names, or 0 (not a whole number, or no such user).
    long long userId(const std::string &text);
    std::optional<long long> byPhone(const std::string &phone);
    // The one account whose nickname is this, if exactly one has it.
    std::optional<long long> byUniqueName(const std::string &name);
    std::optional<long long> bySocialId(const char *column, const std::string &socialId); // "qq_id", "sina_id"
    bool hasSocialId(long long user, const char *column);
    void setSocialId(long long user, const char *column, const std::string &socialId);
    // True when the password or the account's login key is right.
    bool passwordMatches(long long user, const std::string &pwd);
    long long create(const std::string &phone, const std::string &password, const Json &userName, const std::string &cityId);
    void setPassword(long long user, const std::string &password); // retires the login key too
    void setName(long long user, const std::string &name);
    void setAvatar(long long user, const std::string &bytes, const std::string &type);
    bool avatar(long long user, long long revision, std::string &bytes, std::string &type);

    struct User
    {
        std::string phone, loginKey, cityId, avatarType, created;
        std::optional<std::string> name;
        long long avatarRevision = 0;
    };
    std::optional<User> user(long long id);

    // SMS codes, by phone and purpose ("register", "reset").
    struct Code
    {
        long long id = 0, issued = 0, wrongTries = 0;
        std::string code;
        bool used = false;
    };
    void addCode(const std::string &phone, const std::string &purpose, const std::string &code);
    std::optional<Code> newestCode(const std::string &phone, const std::string &purpose);
    void useCode(long long id);
    void countWrongTry(long long id);
    std::vector<std::string> codes(const std::string &phone); // of every purpose, oldest first
    // Codes of a phone and purpose issued after a moment (seconds), and the wrong tries of every
    // code of the phone issued after it.
    long long codesIssuedAfter(const std::string &phone, const std::string &purpose, long long since);
    long long wrongTriesAfter(const std::string &phone, long long since);

private:
    Db &m_db;
};
