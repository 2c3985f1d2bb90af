/*
 * Writes a request's GET URL in four forms from one writer: plain, wire-escaped, and a logged copy
 * of each with secrets masked.
 */
#include "service/NetworkRequest.h"

#include "core/account/SmartCardModel.h"
#include "core/base/StringUtils.h"

#include <QSet>

#include <algorithm>

NetworkRequest::NetworkRequest(RequestEnvelope params, ServerInterfaceModel interface,
                               std::shared_ptr<BaseParser> parser)
    : m_params(std::move(params)), m_interface(std::move(interface)), m_parser(std::move(parser))
{
}

// A value between double quotes, JSON-escaped so the object stays well-formed: quotes,
// backslashes and the characters below U+0020 (a pasted newline or tab would make the server
// refuse the whole request). Every other character is written exactly as it is.
static QString jsonEscaped(const QString &value)
{
    const auto needsEscape = [](QChar c) { return c == u'"' || c == u'\\' || c.unicode() < 0x20; };
    // Fast path: a value with nothing to escape is returned as it is.
    if (std::none_of(value.begin(), value.end(), needsEscape))
        return value;
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

// Keys match exactly and case-sensitively, which is why both veriCode and vericode are listed.
static bool isSecretKey(const QString &key)
{
    static const QSet<QString> secrets{
        QStringLiteral("crc"), QStringLiteral("pwd"), QStringLiteral("newPwd"), QStringLiteral("oldPwd"),
        QStringLiteral("veriCode"), QStringLiteral("vericode"), QStringLiteral("evcnId"),
        // A social login's id is its credential.
        QStringLiteral("qqId"), QStringLiteral("sinaId")};
    return secrets.contains(key);
}

QByteArray NetworkRequest::write(const QString &baseUrl, bool paymentCall, Form form) const
{
    QByteArray out;
    // Syntax pieces (path, braces, quotes, commas) are escaped as a whole URL in the wire forms.
    const auto structure = [&](const QString &text) {
        if (form == Form::Wire || form == Form::LoggedWire)
            out += StringUtils::escapeUrl(text);
        else
            out += text.toUtf8();
    };
    // Values are JSON-escaped first. In the wire forms they are then escaped so that characters
    // like & or = cannot change the query.
    const auto valueText = [&](const QString &text) {
        const QString escaped = jsonEscaped(text);
        if (form == Form::Wire || form == Form::LoggedWire)
            out += StringUtils::escapeUrlValue(escaped);
        else
            out += escaped.toUtf8();
    };
    const auto pairs = [&](const StringPairs &list) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const auto &[key, value] = list.at(i);
            structure(QStringLiteral("\""));
            valueText(key);
            structure(QStringLiteral("\":\""));
            const bool logged = form == Form::Logged || form == Form::LoggedWire;
            // A secret is masked only when it is non-empty, so an empty one is logged empty. The
            // card-number key is logged through maskedNumber.
            if (logged && isSecretKey(key) && !value.isEmpty())
                valueText(QStringLiteral("***"));
            else if (logged && key == SmartCardModel::kNumberKey)
                valueText(SmartCardModel::maskedNumber(value));
            else
                valueText(value);
            // Every pair but the last is followed by a comma. For example, pairs uid=-1 and os=x
            // give "uid":"-1","os":"x".
            structure(i + 1 < list.size() ? QStringLiteral("\",") : QStringLiteral("\""));
        }
    };

    // A payment call leaves off ".action". For example, base B and key K give "BK.action"
    // otherwise.
    structure(baseUrl + m_interface.keyString + (paymentCall ? QString() : QStringLiteral(".action")));
    structure(QStringLiteral("?auth={"));
    pairs(m_params.auth);
    structure(QStringLiteral("}"));
    // The info object is written only for requestMethod 0, as "&info={}" when the envelope has no
    // info.
    if (m_interface.requestMethod == 0) {
        structure(QStringLiteral("&info={"));
        if (m_params.info)
            pairs(*m_params.info);
        structure(QStringLiteral("}"));
    }
    return out;
}

QString NetworkRequest::urlString(const QString &baseUrl, bool paymentCall) const
{
    return QString::fromUtf8(write(baseUrl, paymentCall, Form::Plain));
}

QByteArray NetworkRequest::encodedUrl(const QString &baseUrl, bool paymentCall) const
{
    return write(baseUrl, paymentCall, Form::Wire);
}

QString NetworkRequest::loggedUrlString(const QString &baseUrl, bool paymentCall) const
{
    return QString::fromUtf8(write(baseUrl, paymentCall, Form::Logged));
}

QByteArray NetworkRequest::loggedEncodedUrl(const QString &baseUrl, bool paymentCall) const
{
    return write(baseUrl, paymentCall, Form::LoggedWire);
}
