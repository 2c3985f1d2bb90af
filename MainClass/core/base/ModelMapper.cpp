/*
 * Walks a gadget's writable properties and looks each name up in the JSON object. It writes the
 * value after converting it to the property's type; a missing, null or unconvertible value leaves
 * the property untouched.
 */
#include "core/base/ModelMapper.h"

#include "core/base/Values.h"

#include <QMetaProperty>
#include <QStringList>

namespace ModelMapper {

QString textFor(const QVariant &value)
{
    if (!Values::isPresent(value))
        return {};
    if (Values::isList(value)) {
        QStringList parts;
        const QVariantList items = value.toList();
        for (const QVariant &item : items) {
            // A null element keeps its place as an empty text.
            parts.append(Values::isNull(item) ? QString() : Values::describe(item));
        }
        return parts.join(QLatin1Char(','));
    }
    return Values::describe(value);
}

static QVariant converted(const QVariant &value, QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString: {
        const QString text = textFor(value);
        // A null text becomes an invalid QVariant so fillGadget skips the property, whereas an
        // empty but non-null text is written.
        return text.isNull() ? QVariant() : QVariant(text);
    }
    case QMetaType::Int:
        return Values::intValue(value);
    case QMetaType::LongLong:
        return Values::integerValue(value);
    case QMetaType::Double:
        return Values::doubleValue(value);
    case QMetaType::Bool:
        return Values::boolValue(value);
    case QMetaType::QVariantMap:
        return Values::isMap(value) ? value : QVariant();
    case QMetaType::QVariantList:
        return Values::isList(value) ? value : QVariant();
    case QMetaType::QVariant:
        return value;
    // Property types not listed, such as float or QDateTime, are never filled.
    default:
        return {};
    }
}

void fillGadget(void *gadget, const QMetaObject &meta, const QVariantMap &object)
{
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (!property.isWritable())
            continue;
        const auto it = object.constFind(QString::fromLatin1(property.name()));
        // Null is dropped before conversion so the property keeps its default instead of taking a
        // converted null.
        if (it == object.constEnd() || Values::isNull(*it))
            continue;
        const QVariant value = converted(*it, property.metaType());
        if (!value.isValid())
            continue;
        if (property.metaType().id() == QMetaType::QVariant)
            property.writeOnGadget(gadget, QVariant::fromValue(value));
        else
            property.writeOnGadget(gadget, value);
    }
}

} // namespace ModelMapper
