#pragma once
// XML text to a dictionary of its elements: the root element under its name; an element holding
// only text is that text (an empty element is the empty text); an element with child elements
// or attributes is a dictionary of them (a child name met again gives a list, in order; text
// beside children or attributes goes under "text").
#include <QString>
#include <QVariantMap>
#include <optional>

namespace XMLReader {

// None when the text is not well-formed XML.
std::optional<QVariantMap> dictionaryForXMLString(const QString &xml);

} // namespace XMLReader
