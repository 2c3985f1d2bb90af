/*
 * Declares the single request builder, which cannot be copied and is reached only through
 * sharedInstance. Each public builder returns a NetworkRequestPtr for one server action, grouped
 * by area: account, cities, catalogue, showings, smart cards, activities, orders and payment, and
 * coupons. All builders are const and hold no state, so calls may come in any order. The private
 * make is the common path that attaches the auth block to a builder's fields.
 */
#pragma once
// The one request builder: one method per server action. The first argument of every builder is
// the calling screen's network-state text, which the request does not use.
#include "service/NetworkRequest.h"

#include <QStringList>
#include <optional>

class RequestMaker
{
public:
    // Returns the one instance. The private constructor and the deleted copy operations make this
    // the only way to get it.
    static RequestMaker &sharedInstance();
    RequestMaker(const RequestMaker &) = delete;
    RequestMaker &operator=(const RequestMaker &) = delete;

    // Builds an envelope holding fresh auth pairs and params unchanged. netWorkState is accepted
    // but not read.
    RequestEnvelope getDictWithParams(const std::optional<StringPairs> &params, const QString &netWorkState) const;

    // Account
    NetworkRequestPtr getUserAction_login(const QString &netWorkState, const QString &phone, const QString &pwd) const;
    NetworkRequestPtr getUserAction_loginBySina(const QString &netWorkState, const QString &sinaId) const;
    NetworkRequestPtr getUserAction_loginByQQ(const QString &netWorkState, const QString &qqId) const;
    // Sends the action "UserAction_addBySinaNew". ver is the verification code.
    NetworkRequestPtr getUserAction_addBySina(const QString &netWorkState, const QString &phone, const QString &sinaId, const QString &ver) const;
    // Sends the action "UserAction_addByQQNew".
    NetworkRequestPtr getUserAction_addByQQ(const QString &netWorkState, const QString &phone, const QString &qqId, const QString &ver) const;
    NetworkRequestPtr getVeriCodeByPhone(const QString &netWorkState, const QString &phone) const;
    NetworkRequestPtr getAddUser(const QString &netWorkState, const QString &phone, const QString &pwd, const QString &veriCode, const QString &cityId) const;
    NetworkRequestPtr getLostPwdGetVeriCode(const QString &netWorkState, const QString &phone) const;
    NetworkRequestPtr getUserAction_lostPwd(const QString &netWorkState, const QString &phone, const QString &vericode, const QString &newPwd) const;
    NetworkRequestPtr updateUserName(const QString &netWorkState, const QString &userId, const QString &userName) const;
    NetworkRequestPtr getUserAction_updatePwd(const QString &netWorkState, const QString &phone, const QString &oldPwd, const QString &newPwd) const;
    NetworkRequestPtr getUserAction_saveUpload(const QString &netWorkState, const QString &userId, const QString &upload) const;
    NetworkRequestPtr getUserAction_getIndexImage(const QString &netWorkState) const;

    // Cities
    NetworkRequestPtr getCityActionListPro(const QString &netWorkState) const;
    NetworkRequestPtr getCityForListCity(const QString &netWorkState, const QString &provinceId) const;

    // Catalogue
    NetworkRequestPtr getProgrameAction_selectHot(const QString &netWorkState, const QString &version) const;
    // pageNum is text and goes to the server unchanged.
    NetworkRequestPtr getProgrameAction_SelectMovie(const QString &netWorkState, const QString &pageNum) const;
    NetworkRequestPtr getProgrameAction_selectPromImgs(const QString &netWorkState) const;
    NetworkRequestPtr getProgrameAction_SelectDetail(const QString &netWorkState, const QString &pid, const QString &cityId) const;
    NetworkRequestPtr getCommentAction_showComments(const QString &netWorkState, const QString &pid) const;
    NetworkRequestPtr getloddingImages(const QString &netWorkState) const;

    // Showings
    NetworkRequestPtr getCastDetailAction_getCastDate(const QString &netWorkState, const QString &pid, const QString &cityId) const;
    NetworkRequestPtr getCastDetailAction_getCastNums(const QString &netWorkState, const QString &date, const QString &pid, const QString &cityId) const;
    // Overload chosen by argument count: five strings select this one, which includes the city.
    NetworkRequestPtr getCastDetailAction_getChannelAndCastTime(const QString &netWorkState, const QString &date, const QString &pid, const QString &cityId, const QString &castNum) const;
    // The older variant without a city.
    NetworkRequestPtr getCastDetailAction_getChannelAndCastTime(const QString &netWorkState, const QString &date, const QString &castNum, const QString &pid) const;
    // Needs only the programme id.
    NetworkRequestPtr getCastDetailAction_selectPrice(const QString &netWorkState, const QString &pid) const;

    // Smart cards
    NetworkRequestPtr getSmartCardAction_addSmartCard(const QString &netWorkState, const QString &smartCardID, const QString &cityId, const QString &describe, const QString &userId) const;
    // strid is the card's id, sent as "id".
    NetworkRequestPtr getSmartCardAction_updateSmartCard(const QString &netWorkState, const QString &strid, const QString &describe) const;
    NetworkRequestPtr getSmartCardAction_deleteSmartCard(const QString &netWorkState, const QString &strid) const;

    // Activities
    NetworkRequestPtr getActivityList(const QString &netWorkState, const QString &cityId) const;

    // Orders and payment
    NetworkRequestPtr getOrderAction_addOrder(const QString &netWorkState, const QString &price, const QStringList &castDetailIds, const QString &userId, const QString &num, bool isForce) const;
    // status is forwarded as text, with no check in the builder.
    NetworkRequestPtr getOrderAction_selectOrderByStatus(const QString &netWorkState, const QString &userId, const QString &status) const;
    NetworkRequestPtr empowerPayZero(const QString &netWorkState, const QString &orderId, const QString &userId) const;
    // The programeId argument is not sent; the request carries an empty programme id instead.
    NetworkRequestPtr getAliPayRSATrade(const QString &netWorkState, const QString &indenteId, const QString &userId, const QString &programeId) const;
    // Null (not merely empty) values stand for missing ones: then there is nothing to send.
    NetworkRequestPtr getUnionPayPurchaseReceiver(const QString &netWorkState, const QString &indenteId, const QString &userId, const QString &totalFee) const;
    // Sends no fields of its own, only the auth block.
    NetworkRequestPtr getServletCallback(const QString &netWorkState) const;

    // Coupons
    NetworkRequestPtr getEvcnInformation(const QString &netWorkState, const QString &userId) const;
    // Goes through the normal envelope, unlike getEvcnInformation.
    NetworkRequestPtr evcnRecharge(const QString &netWorkState, const QString &userId, const QString &evcnId) const;

private:
    // Private, so only sharedInstance can create the instance.
    RequestMaker() = default;
    // Common path for builders that use the default descriptor. fields becomes the envelope's info
    // as given.
    NetworkRequestPtr make(const QString &action, const std::optional<StringPairs> &fields) const;
};
