/*
 * Reads the answer to an electronic coupon charge into a Verdict, and renders answers for the log
 * with every evcnId masked. verdictOf maps msgStatus to a message and to whether the entered
 * number is cleared. masked walks maps and lists recursively.
 */
#include "core/coupons/EvcnCharge.h"

#include "core/base/Values.h"

#include <QJsonDocument>

namespace EvcnCharge {

Verdict verdictOf(const QVariant &answer)
{
    Verdict verdict;
    const QVariant status = Values::value(answer, QStringLiteral("msgStatus"));
    // Without msgStatus, readable stays false and the status is set to -1.
    if (!Values::isPresent(status)) {
        verdict.msgStatus = -1;
        verdict.message = QStringLiteral("请求出错");
        return verdict;
    }
    verdict.readable = true;
    verdict.msgStatus = Values::intValue(status);
    switch (verdict.msgStatus) {
    case -1: verdict.message = QStringLiteral("请求出错"); break;
    case 3: verdict.message = QStringLiteral("电子券充入成功"); verdict.clearsNumber = true; break;
    case 2: verdict.message = QStringLiteral("电子券不存在"); break;
    case 1: verdict.message = QStringLiteral("电子券已被使用"); verdict.clearsNumber = true; break;
    case 0: verdict.message = QStringLiteral("电子券已作废或已过期"); verdict.clearsNumber = true; break;
    // An unknown status is still readable, but message and clearsNumber keep the values the
    // Verdict started with.
    default: break;
    }
    return verdict;
}

namespace {

QVariant masked(const QVariant &value)
{
    if (Values::isMap(value)) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // The value under any key named evcnId is replaced at any depth, whatever its type;
            // all other values are walked further.
            if (it.key() == QLatin1String("evcnId"))
                it.value() = QStringLiteral("***");
            else
                it.value() = masked(it.value());
        }
        return map;
    }
    if (Values::isList(value)) {
        QVariantList list = value.toList();
        for (QVariant &item : list)
            item = masked(item);
        return list;
    }
    return value;
}

} // namespace

QString loggedAnswer(const QByteArray &text)
{
    const QVariant answer = Values::fromJson(text);
    // Text that does not parse as JSON is logged by its size only, so none of its content reaches
    // the log.
    if (!Values::isPresent(answer))
        return QStringLiteral("(%1 bytes, not JSON)").arg(text.size());
    return QString::fromUtf8(QJsonDocument::fromVariant(masked(answer)).toJson(QJsonDocument::Compact));
}

} // namespace EvcnCharge
