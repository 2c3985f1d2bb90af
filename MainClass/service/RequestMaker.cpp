/*
 * Turns each server action into a ready NetworkRequest, one builder per action. Each builder lists
 * its fields as ordered name/value pairs and hands them, with the action name, to make, which
 * wraps them in an envelope carrying a fresh auth block and a descriptor using request method 0.
 * getEvcnInformation is the exception: it builds its own envelope with only the bare fields and
 * method 1. The netWorkState argument each builder receives is dropped before the request is
 * built.
 */
#include "service/RequestMaker.h"

#include "core/base/Values.h"

// A function-local static, so the single instance is built on the first call (thread-safe under
// C++11) and lives until the program exits.
RequestMaker &RequestMaker::sharedInstance()
{
    static RequestMaker maker;
    return maker;
}

// The auth pairs are built anew for every envelope. The params optional is copied as given, so an
// absent list stays absent and an empty list stays present but empty. The second argument is
// ignored.
RequestEnvelope RequestMaker::getDictWithParams(const std::optional<StringPairs> &params, const QString &) const
{
    RequestEnvelope envelope;
    envelope.auth = RequestAuthBlock::make();
    envelope.info = params;
    return envelope;
}

NetworkRequestPtr RequestMaker::make(const QString &action, const std::optional<StringPairs> &fields) const
{
    // Every builder except getEvcnInformation goes through here, so all of them get the default
    // descriptor: request method 0 and retry count 1.
    return std::make_shared<NetworkRequest>(getDictWithParams(fields, {}), ServerInterfaceModel(action));
}

#define S QStringLiteral

NetworkRequestPtr RequestMaker::getUserAction_login(const QString &, const QString &phone, const QString &pwd) const
{
    return make(S("UserAction_login"), StringPairs{{S("phone"), phone}, {S("pwd"), pwd}});
}

NetworkRequestPtr RequestMaker::getUserAction_loginBySina(const QString &, const QString &sinaId) const
{
    return make(S("UserAction_loginBySina"), StringPairs{{S("sinaId"), sinaId}});
}

NetworkRequestPtr RequestMaker::getUserAction_loginByQQ(const QString &, const QString &qqId) const
{
    return make(S("UserAction_loginByQQ"), StringPairs{{S("qqId"), qqId}});
}

// The action sent is "UserAction_addBySinaNew", not the method's name. The ver argument travels
// under the key "veriCode".
NetworkRequestPtr RequestMaker::getUserAction_addBySina(const QString &, const QString &phone, const QString &sinaId, const QString &ver) const
{
    return make(S("UserAction_addBySinaNew"), StringPairs{{S("phone"), phone}, {S("sinaId"), sinaId}, {S("veriCode"), ver}});
}

NetworkRequestPtr RequestMaker::getUserAction_addByQQ(const QString &, const QString &phone, const QString &qqId, const QString &ver) const
{
    // The same three kinds of field as the Sina variant, listed in a different order. StringPairs
    // is a list, so the order written here is the order handed on.
    return make(S("UserAction_addByQQNew"), StringPairs{{S("qqId"), qqId}, {S("phone"), phone}, {S("veriCode"), ver}});
}

NetworkRequestPtr RequestMaker::getVeriCodeByPhone(const QString &, const QString &phone) const
{
    return make(S("UserAction_getVeriCodeByPhone"), StringPairs{{S("phone"), phone}});
}

NetworkRequestPtr RequestMaker::getAddUser(const QString &, const QString &phone, const QString &pwd, const QString &veriCode, const QString &cityId) const
{
    return make(S("UserAction_add"), StringPairs{{S("phone"), phone}, {S("pwd"), pwd}, {S("veriCode"), veriCode}, {S("cityId"), cityId}});
}

NetworkRequestPtr RequestMaker::getLostPwdGetVeriCode(const QString &, const QString &phone) const
{
    return make(S("UserAction_lostPwdGetVeriCode"), StringPairs{{S("phone"), phone}});
}

// The code key here is spelled "vericode", all lower case, while the other builders send
// "veriCode". The server receives exactly this spelling.
NetworkRequestPtr RequestMaker::getUserAction_lostPwd(const QString &, const QString &phone, const QString &vericode, const QString &newPwd) const
{
    return make(S("UserAction_lostPwd"), StringPairs{{S("phone"), phone}, {S("vericode"), vericode}, {S("newPwd"), newPwd}});
}

NetworkRequestPtr RequestMaker::updateUserName(const QString &, const QString &userId, const QString &userName) const
{
    return make(S("UserAction_updateUserNameById"), StringPairs{{S("userId"), userId}, {S("userName"), userName}});
}

NetworkRequestPtr RequestMaker::getUserAction_updatePwd(const QString &, const QString &phone, const QString &oldPwd, const QString &newPwd) const
{
    return make(S("UserAction_updatePwd"), StringPairs{{S("phone"), phone}, {S("oldPwd"), oldPwd}, {S("newPwd"), newPwd}});
}

NetworkRequestPtr RequestMaker::getUserAction_saveUpload(const QString &, const QString &userId, const QString &upload) const
{
    // The user id goes under the snake-case key "user_id", unlike the "userId" key of the other
    // builders.
    return make(S("UserAction_saveUpload"), StringPairs{{S("user_id"), userId}, {S("upload"), upload}});
}

NetworkRequestPtr RequestMaker::getUserAction_getIndexImage(const QString &) const
{
    // std::nullopt leaves the envelope's info absent. The builders below that pass StringPairs{}
    // give a present but empty info instead, and the envelope keeps the two apart.
    return make(S("UserAction_getIndexImage"), std::nullopt);
}

NetworkRequestPtr RequestMaker::getCityActionListPro(const QString &) const
{
    return make(S("ProCityAction_listPro"), std::nullopt);
}

NetworkRequestPtr RequestMaker::getCityForListCity(const QString &, const QString &provinceId) const
{
    return make(S("ProCityAction_listCity"), StringPairs{{S("province_id"), provinceId}});
}

NetworkRequestPtr RequestMaker::getProgrameAction_selectHot(const QString &, const QString &version) const
{
    return make(S("ProgrameAction_selectHot"), StringPairs{{S("version"), version}});
}

// pageNum is passed through as text, so this code does no numeric check on it.
NetworkRequestPtr RequestMaker::getProgrameAction_SelectMovie(const QString &, const QString &pageNum) const
{
    return make(S("ProgrameAction_selectMovie"), StringPairs{{S("pageNum"), pageNum}});
}

NetworkRequestPtr RequestMaker::getProgrameAction_selectPromImgs(const QString &) const
{
    // An empty but present field list, unlike the nullopt of getUserAction_getIndexImage.
    return make(S("ProgrameAction_selectPromImgs"), StringPairs{});
}

NetworkRequestPtr RequestMaker::getProgrameAction_SelectDetail(const QString &, const QString &pid, const QString &cityId) const
{
    return make(S("ProgrameAction_showDetail"), StringPairs{{S("pid"), pid}, {S("cityId"), cityId}});
}

NetworkRequestPtr RequestMaker::getCommentAction_showComments(const QString &, const QString &pid) const
{
    return make(S("CommentAction_showComments"), StringPairs{{S("pid"), pid}});
}

NetworkRequestPtr RequestMaker::getloddingImages(const QString &) const
{
    return make(S("LoadingPicAction_listOnlinePic"), StringPairs{});
}

NetworkRequestPtr RequestMaker::getCastDetailAction_getCastDate(const QString &, const QString &pid, const QString &cityId) const
{
    return make(S("CastDetailAction_getCastDate"), StringPairs{{S("pid"), pid}, {S("cityId"), cityId}});
}

NetworkRequestPtr RequestMaker::getCastDetailAction_getCastNums(const QString &, const QString &date, const QString &pid, const QString &cityId) const
{
    return make(S("CastDetailAction_getCastNums"), StringPairs{{S("pid"), pid}, {S("date"), date}, {S("cityId"), cityId}});
}

// The two overloads send the same action. This one takes the city and has five string parameters,
// while the one below has four and no city. Its parameters come in the order date, castNum, pid,
// so a caller that swaps them sends wrong values without any compile error.
NetworkRequestPtr RequestMaker::getCastDetailAction_getChannelAndCastTime(const QString &, const QString &date, const QString &pid, const QString &cityId, const QString &castNum) const
{
    return make(S("CastDetailAction_getChannelAndCastTime"),
                StringPairs{{S("date"), date}, {S("pid"), pid}, {S("cityId"), cityId}, {S("castNum"), castNum}});
}

NetworkRequestPtr RequestMaker::getCastDetailAction_getChannelAndCastTime(const QString &, const QString &date, const QString &castNum, const QString &pid) const
{
    return make(S("CastDetailAction_getChannelAndCastTime"), StringPairs{{S("pid"), pid}, {S("date"), date}, {S("castNum"), castNum}});
}

NetworkRequestPtr RequestMaker::getCastDetailAction_selectPrice(const QString &, const QString &pid) const
{
    return make(S("CastDetailAction_selectPrice"), StringPairs{{S("pid"), pid}});
}

// The parameter order (smartCardID, cityId, describe, userId) differs from the order of the fields
// sent, so callers must go by the parameter names.
NetworkRequestPtr RequestMaker::getSmartCardAction_addSmartCard(const QString &, const QString &smartCardID, const QString &cityId, const QString &describe, const QString &userId) const
{
    return make(S("SmartCardAction_addSmartCard"),
                StringPairs{{S("smartCardID"), smartCardID}, {S("userId"), userId}, {S("cityId"), cityId}, {S("describe"), describe}});
}

NetworkRequestPtr RequestMaker::getSmartCardAction_updateSmartCard(const QString &, const QString &strid, const QString &describe) const
{
    // strid is sent under the key "id".
    return make(S("SmartCardAction_updateSmartCard"), StringPairs{{S("id"), strid}, {S("describe"), describe}});
}

NetworkRequestPtr RequestMaker::getSmartCardAction_deleteSmartCard(const QString &, const QString &strid) const
{
    return make(S("SmartCardAction_deleteSmartCard"), StringPairs{{S("id"), strid}});
}

NetworkRequestPtr RequestMaker::getActivityList(const QString &, const QString &cityId) const
{
    return make(S("ActivityAction_getActivitiesByCityId"), StringPairs{{S("cityId"), cityId}});
}

NetworkRequestPtr RequestMaker::getOrderAction_addOrder(const QString &, const QString &price, const QStringList &castDetailIds,
                                                        const QString &userId, const QString &num, bool isForce) const
{
    // Worked example: num "3" with castDetailIds ["a","b"]. This gives userId, num, price, then
    // castdetail1=a and castdetail2=b. The loop stops at the list's size, and "num" itself is
    // still sent as "3". When the count comes out as zero or less, no castdetail fields are added.
    StringPairs fields{{S("userId"), userId}, {S("num"), num}, {S("price"), price}};
    // Never read past the list, whatever "num" claims.
    const int count = Values::intValue(num);
    for (int i = 1; i <= count && i <= castDetailIds.size(); ++i)
        fields.append({QStringLiteral("castdetail%1").arg(i), castDetailIds.at(i - 1)});
    // The flag is only added when isForce is true. Otherwise the key is left out entirely rather
    // than sent as "0".
    if (isForce)
        fields.append({S("createStatus"), S("1")});
    return make(S("OrderAction_addOrder"), fields);
}

NetworkRequestPtr RequestMaker::getOrderAction_selectOrderByStatus(const QString &, const QString &userId, const QString &status) const
{
    return make(S("OrderAction_selectOrderByStatus"), StringPairs{{S("userId"), userId}, {S("status"), status}});
}

NetworkRequestPtr RequestMaker::empowerPayZero(const QString &, const QString &orderId, const QString &userId) const
{
    return make(S("OrderAction_empowerPayZero"), StringPairs{{S("orderId"), orderId}, {S("userId"), userId}});
}

// The last parameter is ignored, and the list gets a "programeId" pair whose value is a null
// QString.
NetworkRequestPtr RequestMaker::getAliPayRSATrade(const QString &, const QString &indenteId, const QString &userId, const QString &) const
{
    // The programme id travels empty: the server finds it from the order.
    return make(S("PayAction_alipay"), StringPairs{{S("orderId"), indenteId}, {S("programeId"), QString()}, {S("userId"), userId}});
}

NetworkRequestPtr RequestMaker::getUnionPayPurchaseReceiver(const QString &, const QString &indenteId, const QString &userId, const QString &totalFee) const
{
    // The test uses isNull, not isEmpty. A default-constructed QString stops the request and
    // returns nullptr, while "" still builds it. Callers must therefore check the returned
    // pointer.
    if (indenteId.isNull() || userId.isNull() || totalFee.isNull())
        return nullptr;
    // The indenteId parameter travels under the key "indentId".
    return make(S("servlet/PurchaseReceiver"), StringPairs{{S("indentId"), indenteId}, {S("userId"), userId}, {S("totalFee"), totalFee}});
}

NetworkRequestPtr RequestMaker::getServletCallback(const QString &) const
{
    return make(S("servlet/callback"), StringPairs{});
}

NetworkRequestPtr RequestMaker::getEvcnInformation(const QString &, const QString &userId) const
{
    // This one sends its field as the bare parameter dictionary, without the envelope.
    RequestEnvelope bare;
    // Only bare is filled, so this envelope has no auth pairs and no info.
    bare.bare = StringPairs{{S("userId"), userId}};
    // Method 1 instead of the 0 that make uses. The request is built here directly because make
    // cannot pass a method.
    return std::make_shared<NetworkRequest>(bare, ServerInterfaceModel(S("EpkBatchForApkAction_getEvcnInformationByUserId"), 1));
}

NetworkRequestPtr RequestMaker::evcnRecharge(const QString &, const QString &userId, const QString &evcnId) const
{
    return make(S("EpkBatchForApkAction_evcnRecharge"), StringPairs{{S("userId"), userId}, {S("evcnId"), evcnId}});
}

#undef S
