/*
 * Parses XML text with QXmlStreamReader into nested QVariantMaps. dictionaryForXMLString finds the
 * root start element and hands the reader to readElement. readElement recurses once per child
 * element and folds each result into its parent through add. Any reader error, a second root or no
 * root at all gives no result.
 */
#include "core/payment/XMLReader.h"

#include <QXmlStreamReader>

namespace {

// Stores a child under its name. A second child of the same name turns the entry into a list of
// both, and each further one is appended, so <a><b>1</b><b>2</b><b>3</b></a> gives b = ["1", "2",
// "3"].
void add(QVariantMap &into, const QString &name, const QVariant &value)
{
    auto it = into.find(name);
    if (it == into.end()) {
        into.insert(name, value);
    } else if (it->typeId() == QMetaType::QVariantList) {
        QVariantList list = it->toList();
        list.append(value);
        *it = list;
    } else {
        *it = QVariantList{*it, value};
    }
}

// Reads the element the reader stands on, up to its end.
QVariant readElement(QXmlStreamReader &reader)
{
    QVariantMap children;
    for (const QXmlStreamAttribute &attribute : reader.attributes())
        children.insert(attribute.qualifiedName().toString(), attribute.value().toString());
    bool hasChildren = !children.isEmpty();
    QString text;
    // Each nested start element is consumed whole by the recursive call, so the first end element
    // met here is this element's own end.
    while (reader.readNext() != QXmlStreamReader::Invalid) {
        if (reader.isEndElement())
            break;
        if (reader.isStartElement()) {
            const QString name = reader.qualifiedName().toString();
            add(children, name, readElement(reader));
            hasChildren = true;
        } else if (reader.isCharacters()) {
            text += reader.text();
        }
    }
    if (!hasChildren)
        return text;
    if (!text.trimmed().isEmpty())
        children.insert(QStringLiteral("text"), text);
    return children;
}

} // namespace

std::optional<QVariantMap> XMLReader::dictionaryForXMLString(const QString &xml)
{
    QXmlStreamReader reader(xml);
    QVariantMap document;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (!document.isEmpty())
                return std::nullopt;  // a second root
            const QString name = reader.qualifiedName().toString();
            document.insert(name, readElement(reader));
        }
    }
    if (reader.hasError() || document.isEmpty())
        return std::nullopt;
    return document;
}
