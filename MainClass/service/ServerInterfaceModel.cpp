/*
 * Holds one server action's descriptor: its key string, an optional opt string, the request method
 * and the retry count. onlyReads sorts actions into read-only ones and ones that change server
 * state, by an exact, case-sensitive match of keyString against a fixed list.
 */
#include "service/ServerInterfaceModel.h"

#include <QSet>

ServerInterfaceModel::ServerInterfaceModel(const QString &key, int method, int retry)
    : keyString(key), requestMethod(method), retryNumber(retry)
{
}

// Sets opt and leaves keyString empty, so a model built this way is never counted as read-only.
ServerInterfaceModel ServerInterfaceModel::initWithOpt(const QString &o, int method, int retry)
{
    ServerInterfaceModel model;
    model.opt = o;
    model.requestMethod = method;
    model.retryNumber = retry;
    return model;
}

ServerInterfaceModel::~ServerInterfaceModel() = default;

bool ServerInterfaceModel::onlyReads() const
{
    // Built once, on the first call. Any key missing here, including a misspelled one, counts as a
    // state-changing action. Both getChannelAndCastTime overloads share one entry.
    static const QSet<QString> reads{
        QStringLiteral("UserAction_login"),
        QStringLiteral("UserAction_loginBySina"),
        QStringLiteral("UserAction_loginByQQ"),
        QStringLiteral("UserAction_getIndexImage"),
        QStringLiteral("ProCityAction_listPro"),
        QStringLiteral("ProCityAction_listCity"),
        QStringLiteral("ProgrameAction_selectHot"),
        QStringLiteral("ProgrameAction_selectMovie"),
        QStringLiteral("ProgrameAction_selectPromImgs"),
        QStringLiteral("ProgrameAction_showDetail"),
        QStringLiteral("CommentAction_showComments"),
        QStringLiteral("LoadingPicAction_listOnlinePic"),
        QStringLiteral("CastDetailAction_getCastDate"),
        QStringLiteral("CastDetailAction_getCastNums"),
        QStringLiteral("CastDetailAction_getChannelAndCastTime"),
        QStringLiteral("CastDetailAction_selectPrice"),
        QStringLiteral("ActivityAction_getActivitiesByCityId"),
        QStringLiteral("OrderAction_selectOrderByStatus"),
        QStringLiteral("EpkBatchForApkAction_getEvcnInformationByUserId"),
    };
    return reads.contains(keyString);
}
