#include "Service.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>

bool Call::has(const std::string &key) const
{
    for (const auto &f : fields)
        if (f.first == key)
            return true;
    return false;
}

std::string Call::get(const std::string &key) const
{
    for (const auto &f : fields)
        if (f.first == key)
            return f.second;
    return {};
}

Reply jsonReply(const Json &j)
{
    Reply r;
    r.body = j.dump();
    return r;
}

Reply textReply(std::string text)
{
    Reply r;
    r.body = std::move(text);
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

Json result(int errCode, const std::string &msg)
{
    return Json::object({{"errCode", errCode}, {"msg", msg}});
}

std::string percentDecode(const std::string &s, bool *ok)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    bool good = true;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            const int hi = i + 1 < s.size() ? hex(s[i + 1]) : -1;
            const int lo = i + 2 < s.size() ? hex(s[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
            good = false;
        }
        out += s[i];
    }
    if (ok)
        *ok = good;
    return out;
}

std::string percentEncode(const std::string &s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

Service::Service(Db &db, bool demo) : m_db(db), m_demo(demo)
{
    add("UserAction_login", &Service::login);
    add("UserAction_loginBySina", &Service::loginBySina);
    add("UserAction_loginByQQ", &Service::loginByQQ);
    add("UserAction_addBySinaNew", &Service::addBySina);
    add("UserAction_addByQQNew", &Service::addByQQ);
    add("UserAction_getVeriCodeByPhone", &Service::getVeriCode);
    add("UserAction_add", &Service::addUser);
    add("UserAction_lostPwdGetVeriCode", &Service::lostPwdGetVeriCode);
    add("UserAction_lostPwd", &Service::lostPwd);
    add("UserAction_updatePwd", &Service::updatePwd);
    add("UserAction_updateUserNameById", &Service::updateUserName);
    add("UserAction_saveUpload", &Service::saveUpload);
    add("UserAction_getIndexImage", &Service::getIndexImage);
    add("SmartCardAction_addSmartCard", &Service::addSmartCard);
    add("SmartCardAction_updateSmartCard", &Service::updateSmartCard);
    add("SmartCardAction_deleteSmartCard", &Service::deleteSmartCard);

    add("ProCityAction_listPro", &Service::listPro);
    add("ProCityAction_listCity", &Service::listCity);
    add("OrderAction_getCityIdByName", &Service::cityIdByName);
    add("ProgrameAction_selectHot", &Service::selectHot);
    add("ProgrameAction_selectMovie", &Service::selectMovie);
    add("ProgrameAction_selectPromImgs", &Service::selectPromImgs);
    add("ProgrameAction_showDetail", &Service::showDetail);
    add("CastDetailAction_selectPrice", &Service::selectPrice);
    add("CommentAction_showComments", &Service::showComments);
    add("CastDetailAction_getCastDate", &Service::castDate);
    add("CastDetailAction_getCastNums", &Service::castNums);
    add("CastDetailAction_getChannelAndCastTime", &Service::channelAndCastTime);
    add("ActivityAction_getActivitiesByCityId", &Service::activities);
    add("LoadingPicAction_listOnlinePic", &Service::loadingPics);

    add("OrderAction_addOrder", &Service::addOrder);
    add("OrderAction_selectOrderByStatus", &Service::ordersByStatus);
    add("OrderAction_empowerPayZero", &Service::empowerPayZero);
    add("PayAction_alipay", &Service::alipayTrade);
    add("servlet/PurchaseReceiver", &Service::purchaseReceiver);
    add("servlet/callback", &Service::servletCallback);
    add("EpkBatchForApkAction_getEvcnInformationByUserId", &Service::evcnList);
    add("EpkBatchForApkAction_evcnRecharge", &Service::evcnRecharge);
    add("EpkBatchForApkAction_getProgrameInformation", &Service::evcnSpend);
    add("EpkBatchForApkAction_orderCancelForEvcn", &Service::orderCancel);
}

Reply Service::handle(const Call &call)
{
    const auto it = m_actions.find(call.action);
    if (it == m_actions.end())
        return jsonReply(result(-1, "未知的接口"));
    std::lock_guard<std::mutex> lock(m_mutex);
    try {
        return (this->*(it->second))(call);
    } catch (const std::exception &e) {
        std::cerr << "corvina-devserver: " << call.action << ": " << e.what() << std::endl;
        Reply r = jsonReply(result(-1, "服务器内部错误"));
        r.status = 500;
        return r;
    }
}

std::string Service::hashPassword(const std::string &salt, const std::string &password)
{
    unsigned char out[32];
    PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), reinterpret_cast<const unsigned char *>(salt.data()),
                      int(salt.size()), 2000, EVP_sha256(), sizeof out, out);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : out) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

namespace {
// Set once at start, before any thread serves.
std::optional<long long> &fixedNow()
{
    static std::optional<long long> fixed;
    return fixed;
}
} // namespace

bool Service::fixNow(const std::string &localTime)
{
    const char *format = localTime.size() == 19 ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%dT%H:%M";
    std::tm tm{};
    const char *end = strptime(localTime.c_str(), format, &tm);
    if (!end || *end)
        return false;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime moves an impossible date (02-30) on to a real one: written back it is not what was asked.
    char back[24];
    if (t == std::time_t(-1) || !std::strftime(back, sizeof back, format, &tm) || localTime != back)
        return false;
    fixedNow() = t;
    return true;
}

long long Service::nowSeconds()
{
    if (fixedNow())
        return *fixedNow();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string Service::today(int offsetDays)
{
    std::time_t t = std::time_t(nowSeconds()) + std::time_t(offsetDays) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::string Service::nowText()
{
    std::time_t t = std::time_t(nowSeconds());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

long long Service::userIdFrom(const std::string &text)
{
    if (text.empty() || text.size() > 18)
        return 0;
    for (char c : text)
        if (c < '0' || c > '9')
            return 0;
    const long long id = std::stoll(text);
    return m_db.scalarInt("SELECT id FROM users WHERE id = ?", {id}).value_or(0);
}

std::vector<std::string> Service::smsCodes(const std::string &phone)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> codes;
    Stmt s(m_db.handle(), "SELECT code FROM sms_codes WHERE phone = ? ORDER BY id");
    s.bind(1, phone);
    while (s.step())
        codes.push_back(s.text(0));
    return codes;
}

std::string Service::orderNumber(long long orderId)
{
    std::string date = today();
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%06lld", date.c_str(), orderId % 1000000);
    return buf;
}
