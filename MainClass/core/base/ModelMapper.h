#pragma once
// Records from the server's JSON objects.
//
// A record is a Q_GADGET whose Q_PROPERTYs carry the JSON keys' names. fill() sets each property
// whose name is a key of the object, converting the value to the property's type; keys without a
// property are dropped and properties without a key keep what they held.
//
// Conversions:
//   text property:    text as is; numbers and booleans as their "%@" text ("12", "12.5", "1");
//                     an array becomes its elements' texts joined with ","; an object becomes
//                     its compact JSON text.
//   integer, double, bool property: the integer / floating / truth reading of the value.
//   map property:     only an object is taken.
//   list property:    only an array is taken.
//   QVariant property: the value as it came.
// JSON null is taken as no value: the property keeps its default, so a row never shows "<null>".
#include <QList>
#include <QMetaObject>
#include <QVariant>
#include <QVariantMap>

namespace ModelMapper {

// The text a text property takes for the value; a null QString when the value gives none
// (missing, null, or nothing convertible).
QString textFor(const QVariant &value);

// Sets the properties of the gadget at `gadget` (described by `meta`) from the object.
void fillGadget(void *gadget, const QMetaObject &meta, const QVariantMap &object);

template <typename T>
void fill(T &record, const QVariantMap &object)
{
    fillGadget(&record, T::staticMetaObject, object);
}

template <typename T>
T make(const QVariantMap &object)
{
    T record;
    fill(record, object);
    return record;
}

// One record per JSON object of the array, in order; elements that are not objects are skipped.
// Anything but an array gives no records.
template <typename T>
QList<T> makeList(const QVariant &array)
{
    QList<T> records;
    if (array.metaType().id() != QMetaType::QVariantList)
        return records;
    const QVariantList items = array.toList();
    for (const QVariant &item : items) {
        if (item.metaType().id() == QMetaType::QVariantMap)
            records.append(make<T>(item.toMap()));
    }
    return records;
}

} // namespace ModelMapper
