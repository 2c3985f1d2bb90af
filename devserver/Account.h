#pragma once
// Accounts: login (password, QQ, Sina Weibo), registration and binding with SMS codes, passwords,
// nickname and avatar.
#include "AccountStore.h"
#include "CardsStore.h"
#include "Protocol.h"

class Account
{
public:
    Account(Db &db, bool demo) : m_store(db), m_cards(db), m_demo(demo) {}
    void addActions(ActionTable &actions);

    bool avatar(const std::string &name, std::string &bytes, std::string &contentType);

    // The avatar upload's picture decoded, outside the server's lock and a few at a time, before
    // the action takes its turn (it sets the file's pictureType): a picture slow to decode keeps
    // no other client waiting. Other calls are left as they are.
    static void decodeAvatar(Call &call);
    std::vector<std::string> smsCodes(const std::string &phone) { return m_store.codes(phone); }

private:
    Reply login(const Call &);
    Reply loginBySocial(const Call &, const char *column, const std::string &socialId, const char *notBound);
    Reply bindSocial(const Call &, const char *column, const std::string &socialId);
    Reply getVeriCode(const Call &);
    Reply addUser(const Call &);
    Reply lostPwdGetVeriCode(const Call &);
    Reply lostPwd(const Call &);
    Reply updatePwd(const Call &);
    Reply updateUserName(const Call &);
    Reply saveUpload(const Call &);

    Json loginAnswer(long long userId, const std::string &msg, const std::string &base);
    // The login key only in answers to a request that proved who asks (password, code, social id).
    Json userJson(long long userId, const std::string &base, bool withLoginKey);
    bool mayIssueCode(const std::string &phone, const char *purpose); // false past a bound
    std::string issueCode(const std::string &phone, const char *purpose);
    // nullptr when the code is right (it is used up then), else the refusal's message.
    const char *checkCode(const std::string &phone, const char *purpose, const std::string &code);
    long long findLogin(const std::string &phone, const std::string &pwd);

    AccountStore m_store;
    CardsStore m_cards;
    bool m_demo;
};
