#include "core/cart/CastDetailModel.h"

#include "core/base/Values.h"

#include <cmath>

bool CastDetailModel::isPriceValue(const QVariant &value)
{
    if (!Values::isPresent(value))
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong() >= 0;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::Double:
        return std::isfinite(value.toDouble()) && value.toDouble() >= 0;
    case QMetaType::QString: {
        // A price is a number of yuan, never below nothing.
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(number) && number >= 0;
    }
    default:
        return false;
    }
}

std::optional<CastDetailModel> CastDetailModel::fromAnswer(const QVariant &answer)
{
    const QVariant detail = Values::value(answer, QStringLiteral("castdetail"));
    if (!Values::isMap(detail) || detail.toMap().isEmpty())
        return std::nullopt;
    const QVariant price = Values::value(detail, QStringLiteral("price"));
    const QVariant id = Values::value(detail, QStringLiteral("castdetailId"));
    if (!isPriceValue(price) || !Values::isPresent(id) || Values::describe(id).isEmpty())
        return std::nullopt;
    CastDetailModel model;
    const QVariant channel = Values::value(detail, QStringLiteral("channel"));
    model.channel = Values::isNull(channel) ? QStringLiteral("") : Values::text(detail, QStringLiteral("channel"));
    if (model.channel.isNull())
        model.channel = QStringLiteral("");
    model.castdetailId = Values::describe(id);
    model.price = Values::describe(price);
    return model;
}
