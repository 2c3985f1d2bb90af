#pragma once
#include "service/RequestEnvelope.h"
#include "service/ServerInterfaceModel.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

// Placeholder parser type: answers are never parsed through it.
class BaseParser
{
public:
    virtual ~BaseParser() = default;
    virtual QVariant parse(const QByteArray &) { return {}; }
};

// One builder request: its envelope, its action descriptor and a parser (always none).
class NetworkRequest
{
public:
    NetworkRequest(RequestEnvelope paramsDict, ServerInterfaceModel serverInterface,
                   std::shared_ptr<BaseParser> parser = nullptr);

    const RequestEnvelope &paramsDict() const { return m_params; }
    const ServerInterfaceModel &serverInterfaceModel() const { return m_interface; }
    BaseParser *parser() const { return m_parser.get(); }

    // The URL before escaping: base URL, action path, ".action" unless it is a payment call,
    // then "?auth={...}&info={...}" with the pairs as flat JSON objects.
    QString urlString(const QString &baseUrl, bool paymentCall) const;
    // The wire form: the same text escaped as a whole URL (RFC 2396), with the characters of
    // values that would change the query's structure escaped as well.
    QByteArray encodedUrl(const QString &baseUrl, bool paymentCall) const;
    // The text for the debug log: like urlString, with secrets masked and a card number shown by
    // its last four characters.
    QString loggedUrlString(const QString &baseUrl, bool paymentCall) const;
    // The wire form for the debug log: escaped exactly as sent, with secrets masked.
    QByteArray loggedEncodedUrl(const QString &baseUrl, bool paymentCall) const;

private:
    RequestEnvelope m_params;
    ServerInterfaceModel m_interface;
    std::shared_ptr<BaseParser> m_parser;

    enum class Form { Plain, Wire, Logged, LoggedWire };
    QByteArray write(const QString &baseUrl, bool paymentCall, Form form) const;
};

using NetworkRequestPtr = std::shared_ptr<NetworkRequest>;
