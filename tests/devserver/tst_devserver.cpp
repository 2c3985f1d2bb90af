// The stand-in server as the app and the screen tests use it.
#include "DevServer.h"
#include "FixedNow.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <vector>

namespace {

// Drives a running development server over real HTTP and checks its answers, its limits and its
// payment flows. The Client helper writes requests the way the app does: GET actions carry
// hand-built JSON in auth and info query parameters, and posts are multipart or url-encoded forms.
// Client::send blocks on a local event loop until the reply finishes, and Answer parses the body.
// Trades and notifications are signed with RSA-SHA1 through OpenSSL. LaterServer restarts a server
// on one temporary database at a moved clock, and rawStatus and answered talk raw TCP to probe
// protocol limits. TestDevServer's slots run in declaration order against one m_server started in
// initTestCase, so orders, coupons, cards and logs carry over from one test to the next.
const QString kDemoPhone = QStringLiteral("13800138000");
const QString kDemoPassword = QStringLiteral("demo1234abc");
// Sent as the crc member of every auth object Client::get builds; requestLogMasksSecrets checks
// that this exact text never shows up anywhere in the request log.
const QString kCrc = QStringLiteral("b80d2fe7a1c63954e07ab1f2c8d6e135");

// One finished reply as Client::send collects it: HTTP status, Qt network error and raw body
// bytes. The accessors parse the body anew on each call.
struct Answer
{
    int status = 0;          // 0: no HTTP answer at all
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // Keeps arrays and objects apart for callers that accept either. A body that is not JSON
    // yields a null document, which is not an array, so it comes back as an empty object.
    QJsonValue json() const
    {
        const auto doc = QJsonDocument::fromJson(body);
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
    // An array body, or one that is not JSON, gives an empty object here, so a following lookup
    // such as ["errCode"].toInt() reads 0.
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    // Orders answer an array; its element carries errCode.
    QJsonObject first() const { return QJsonDocument::fromJson(body).array().first().toObject(); }
};

// A JSON text of string pairs as the app writes it: values with " and \ escaped.
QByteArray flatJson(const QList<QPair<QString, QString>> &pairs)
{
    // Written by hand rather than with QJsonDocument so that pairs keep the caller's order and
    // only the app's two escapes apply. Keys are not escaped, and control characters pass through
    // raw. Example: {{"phone","a\"b"}} becomes {"phone":"a\"b"}.
    QString out = QStringLiteral("{");
    for (int i = 0; i < pairs.size(); ++i) {
        QString value = pairs[i].second;
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        // A comma goes in only before the second and later pairs. An empty list yields "{}".
        out += (i ? QStringLiteral(",") : QString()) + QLatin1Char('"') + pairs[i].first + QStringLiteral("\":\"") + value
               + QLatin1Char('"');
    }
    return (out + QLatin1Char('}')).toUtf8();
}

// The app's escaping: reserved marks stay, "&", "+", "=", "#", "%" and the rest are escaped.
QByteArray escaped(const QByteArray &json) { return json.toPercentEncoding(":,/?@!$'()*;"); }

// Ids arrive as JSON numbers or as strings. Numbers are printed with zero decimals, so 42 gives
// "42". A missing or null member reads as 0 and gives "0", not an empty string.
QString text(const QJsonValue &v) { return v.isString() ? v.toString() : QString::number(v.toDouble(), 'f', 0); }

// A path that cannot be opened gives an empty array. signSha1 then finds no key and returns an
// empty signature.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// RSA-SHA1 over data with a PEM private key, Base64.
QByteArray signSha1(const QByteArray &privatePem, const QByteArray &data)
{
    // A read-only memory BIO over the PEM bytes. It is only needed while the key is parsed, so it
    // is freed right away.
    BIO *bio = BIO_new_mem_buf(privatePem.constData(), int(privatePem.size()));
    // Null when the PEM text holds no readable private key. The if below then skips signing, and
    // the result is the Base64 of nothing.
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    QByteArray signature;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t length = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    // The usual two-call pattern: the first EVP_DigestSign, given a null buffer, only reports the
    // largest signature length, which sizes the array for the second call.
    if (key && EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1
        && EVP_DigestSign(ctx, nullptr, &length, bytes, size_t(data.size())) == 1) {
        signature.resize(qsizetype(length));
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length, bytes, size_t(data.size()));
        // Trimmed again to the length the second call actually wrote, which may be below the
        // reported maximum.
        signature.resize(qsizetype(length));
    }
    // Both frees run on every path; EVP_MD_CTX_free and EVP_PKEY_free do nothing with a null
    // pointer, as OpenSSL documents.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return signature.toBase64();
}

using FormFields = QList<QPair<QString, QString>>;

// Encodes keys and values with QUrl::toPercentEncoding, which keeps only unreserved characters.
// Example: {{"a b","x&y"}} gives a%20b=x%26y. Base64 signatures survive the trip because +, / and
// = are escaped too.
QByteArray formBody(const FormFields &fields)
{
    QByteArray body;
    for (const auto &[key, value] : fields)
        body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    return body;
}

// The fields signed anew as Alipay signs a notification (every other non-empty pair, sorted,
// "k=v" joined by "&"), with the key file named; unsigned for "".
FormFields signedAnew(FormFields fields, const QString &keyFile)
{
    // Old sign and sign_type pairs are dropped first, so a re-signed form never carries two
    // signatures and the unsigned case carries none.
    fields.removeIf([](const auto &f) { return f.first == "sign" || f.first == "sign_type"; });
    // An empty key file name returns the fields unsigned, and with any earlier signature already
    // removed.
    if (keyFile.isEmpty())
        return fields;
    FormFields sorted = fields;
    // Empty values are left out of the signed text only; they stay in the returned fields. The
    // "twice" row of alipayNotifications depends on this.
    sorted.removeIf([](const auto &f) { return f.second.isEmpty(); });
    // Sorted by key and then by value, compared as UTF-8 bytes, so a key given twice still has a
    // fixed place in the text.
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return std::pair(a.first.toUtf8(), a.second.toUtf8()) < std::pair(b.first.toUtf8(), b.second.toUtf8());
    });
    QByteArray signedText;
    // Example: {total_fee=15.00, notify_id=1} is signed as "notify_id=1&total_fee=15.00", with no
    // quotes and no escaping.
    for (const auto &[key, value] : sorted)
        signedText += (signedText.isEmpty() ? "" : "&") + key.toUtf8() + '=' + value.toUtf8();
    // The signature goes after the original pairs, which keep their order, and it is raw Base64
    // here; formBody escapes it when the form is posted.
    fields.append(qMakePair(QStringLiteral("sign"), QString::fromLatin1(signSha1(readFile(DevServer::demoKey(keyFile)), signedText))));
    fields.append(qMakePair(QStringLiteral("sign_type"), QStringLiteral("RSA")));
    return fields;
}

// An Alipay trade notification of an order, signed with the key file named (unsigned for "").
FormFields notification(const QString &orderNumber, const QString &fee, const QString &keyFile)
{
    // The trade number and notify_id are fixed. The fields are put in key order, though signedAnew
    // sorts its own copy anyway.
    return signedAnew({{"notify_id", "1"}, {"out_trade_no", orderNumber}, {"total_fee", fee},
                       {"trade_no", "2026121300000001"}, {"trade_status", "TRADE_SUCCESS"}},
                      keyFile);
}

// Every pair with that key gets the value. A key that is absent is not added, so the fields stay
// as they were.
void setField(FormFields &fields, const QString &key, const QString &value)
{
    for (auto &f : fields)
        if (f.first == key)
            f.second = value;
}

// Blocking HTTP helper in the app's wire formats, with one QNetworkAccessManager per Client. It
// holds the server by reference and reads baseUrl and root at each call, so a LaterServer restart
// on the same port is picked up without a new Client. It must not outlive that server.
class Client
{
public:
    explicit Client(DevServer &server) : m_server(server) {}

    // Spins a local event loop until the reply finishes. Callers set a 15 s transfer timeout, so a
    // hung server ends in an error rather than a hang.
    Answer send(QNetworkReply *reply)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer a;
        // The status attribute is missing when no HTTP answer came, as with a dropped connection,
        // and toInt then gives 0.
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.error = reply->error();
        a.body = reply->readAll();
        // The body is already copied out, so the reply is only handed to the event loop for
        // deletion.
        reply->deleteLater();
        return a;
    }

    // An action call as the app sends it, with a fixed auth block. suffix=false serves paths such
    // as servlet/PurchaseReceiver and PayAction_alipay that take no ".action".
    Answer get(const QString &action, const QList<QPair<QString, QString>> &info, bool suffix = true)
    {
        const QList<QPair<QString, QString>> auth = {{"app_key", "iOS"}, {"imei", "123456"}, {"uid", "-1"}, {"crc", kCrc}};
        // Built as raw bytes and parsed with QUrl::fromEncoded, so escaped()'s encoding reaches
        // the server as it stands. Example: info {"phone":"1"} travels as
        // info=%7B%22phone%22:%221%22%7D, with the ":" kept.
        const QByteArray url = m_server.baseUrl().toUtf8() + action.toUtf8() + (suffix ? ".action" : "") + "?auth="
                               + escaped(flatJson(auth)) + "&info=" + escaped(flatJson(info));
        QNetworkRequest request(QUrl::fromEncoded(url));
        // 15 s is far above any delay a test injects here except
        // unionPaySettlesAgainWithoutAnAnswer's 9 s hold, which still fits.
        request.setTransferTimeout(15000);
        return send(m_manager.get(request));
    }

    // A builder GET whose info is the JSON text given, bytes as they are (not UTF-8 perhaps).
    Answer getRaw(const QString &action, const QByteArray &info)
    {
        // The auth block is an empty object. info is percent-encoded from the given bytes without
        // passing through QString, so invalid UTF-8 reaches the server byte for byte.
        const QByteArray url = m_server.baseUrl().toUtf8() + action.toUtf8() + ".action?auth=" + escaped("{}") + "&info="
                               + escaped(info);
        QNetworkRequest request(QUrl::fromEncoded(url));
        request.setTransferTimeout(15000);
        return send(m_manager.get(request));
    }

    // An avatar upload as the app posts it, to the double-slash path.
    Answer upload(const QString &userId, const QByteArray &picture) { return send(startUpload(userId, picture)); }
    // Returns the reply unfinished, so a caller can issue other requests while the server is still
    // working on the upload, and hand the reply to send later.
    QNetworkReply *startUpload(const QString &userId, const QByteArray &picture)
    {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart info;
        info.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"info\""));
        // The info part is pretty-printed JSON with a newline and a two-space indent, not the
        // compact text flatJson writes.
        info.setBody("{\n  \"user_id\" : \"" + userId.toUtf8() + "\"\n}");
        QHttpPart upload;
        upload.setHeader(QNetworkRequest::ContentDispositionHeader,
                         QStringLiteral("form-data; name=\"upload\"; filename=\"100.jpg\""));
        upload.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
        upload.setBody(picture);
        multi->append(info);
        multi->append(upload);
        // baseUrl is followed by "/UserAction_saveUpload", which gives the double-slash path that
        // avatarUploadOnTheDoubleSlashPath finds in the logged target.
        QNetworkRequest request(QUrl(m_server.baseUrl() + "/UserAction_saveUpload"));
        request.setTransferTimeout(15000);
        QNetworkReply *reply = m_manager.post(request, multi);
        // The multipart object is parented to the reply so it stays alive while the body streams
        // and is deleted along with the reply.
        multi->setParent(reply);
        return reply;
    }

    // A new account of the phone, registered with the demo's SMS code: its user id.
    QString newUser(const QString &phone)
    {
        get("UserAction_getVeriCodeByPhone", {{"phone", phone}});
        // Relies on the server issuing the demo code "1234". Where registration fails, userId is
        // missing and text() turns it into "0", not an empty string.
        return text(get("UserAction_add", {{"phone", phone}, {"pwd", "newuser123"}, {"veriCode", "1234"}, {"cityId", "1"}})
                        .object()["user"].toObject()["userId"]);
    }

    // Each field becomes its own form-data part, in list order; formPostsAreRecordedInOrder checks
    // that order in the log. Field names are put into the header unescaped, so a name such as "in
    // fo" passes with its space.
    Answer post(const QString &path, const QList<QPair<QString, QString>> &fields)
    {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &f : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(f.first));
            part.setBody(f.second.toUtf8());
            multi->append(part);
        }
        QNetworkRequest request(QUrl(m_server.baseUrl() + path));
        request.setTransferTimeout(15000);
        QNetworkReply *reply = m_manager.post(request, multi);
        multi->setParent(reply);
        return send(reply);
    }

    QJsonObject login(const QString &phone, const QString &pwd)
    {
        return get("UserAction_login", {{"phone", phone}, {"pwd", pwd}}).object();
    }

    // The first upcoming showing of a movie in a city: {castdetailId, price}.
    QJsonObject showing(int movie, int city, int index = 0)
    {
        const QString pid = QString::number(movie), cityId = QString::number(city);
        const auto dates = get("CastDetailAction_getCastDate", {{"pid", pid}, {"cityId", cityId}}).object()["castDates"].toArray();
        if (dates.size() < 2)
            return {};
        const QString date = dates.at(1).toString(); // tomorrow: every showing still to come
        // index picks one of that day's times. newOrder passes 1 to take a later showing than
        // other tests use.
        const auto nums = get("CastDetailAction_getCastNums", {{"pid", pid}, {"date", date}, {"cityId", cityId}})
                              .object()["castNums"].toArray();
        if (nums.size() <= index)
            return {};
        return get("CastDetailAction_getChannelAndCastTime",
                   {{"date", date}, {"pid", pid}, {"cityId", cityId}, {"castNum", nums.at(index).toString()}})
            .object()["castdetail"].toObject();
    }

    // The castdetailId of a movie's showing at a time of a date in a city, or "" when there is none.
    QString showingAt(int movie, int city, const QString &date, const QString &time)
    {
        const QString pid = QString::number(movie), cityId = QString::number(city);
        const auto nums = get("CastDetailAction_getCastNums", {{"pid", pid}, {"date", date}, {"cityId", cityId}})
                              .object()["castNums"].toArray();
        // QJsonArray::contains compares the time as a JSON string, so "19:30" must match exactly
        // as the server writes it.
        if (!nums.contains(time))
            return {};
        return text(get("CastDetailAction_getChannelAndCastTime",
                        {{"date", date}, {"pid", pid}, {"cityId", cityId}, {"castNum", time}})
                        .object()["castdetailId"]);
    }

    // Each entry is the text "[castdetailId, cityId, cardId]", numbered castdetail1 and up, and
    // num counts them. createStatus=1 forces an order that would otherwise get -3 for a close
    // showing. The price sent is not what the order costs; ordersCouponsAndZeroPrice checks that
    // the server prices the order itself.
    Answer order(const QString &userId, const QStringList &entries, const QString &price, bool force = false)
    {
        QList<QPair<QString, QString>> info = {{"userId", userId}, {"num", QString::number(entries.size())}, {"price", price}};
        if (force)
            info.append(qMakePair(QStringLiteral("createStatus"), QStringLiteral("1")));
        for (int i = 0; i < entries.size(); ++i)
            info.append(qMakePair(QStringLiteral("castdetail%1").arg(i + 1), entries[i]));
        return get("OrderAction_addOrder", info);
    }

    // A url-encoded form post to a path under the server's root.
    Answer form(const QString &path, const FormFields &fields)
    {
        // Relative to root rather than baseUrl, so the path names its prefix, as in
        // "epg/alipay/notify" or "services/alipay/trade".
        QNetworkRequest request(QUrl(m_server.root() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        request.setTransferTimeout(15000);
        return send(m_manager.post(request, formBody(fields)));
    }

    Answer plainGet(const QString &path)
    {
        QNetworkRequest request(QUrl(m_server.root() + path));
        request.setTransferTimeout(15000);
        return send(m_manager.get(request));
    }

    // A new unpaid order of the demo account for a showing of a movie in 广州市 (card 卧室):
    // {userId, orderId, orderNum, price}.
    QStringList newOrder(int movie, int index = 0)
    {
        // Logs in as the demo account and orders one showing on the last card of the login answer,
        // in city 101, forced. Forcing lets repeated calls on the same showing succeed. The price
        // is formatted with two decimals, so 15 gives "15.00", the text total_fee comparisons
        // expect.
        const QJsonObject login = this->login(kDemoPhone, kDemoPassword);
        const QString user = text(login["user"].toObject()["userId"]);
        const QString card = text(login["cards"].toArray().last().toObject()["id"]);
        const QJsonObject showing = this->showing(movie, 101, index);
        const QJsonObject created =
            order(user, {QStringLiteral("[%1, 101, %2]").arg(text(showing["castdetailId"]), card)}, "0", true).first();
        const QString orderId = text(created["orderId"]);
        return {user, orderId, created["orderNum"].toString(), QString::number(created["price"].toDouble(), 'f', 2)};
    }

    // The order as the user's list of that status ("0" unpaid, "1" paid) holds it; empty when it
    // is not on that list.
    QJsonObject listed(const QString &user, const QString &orderId, const QString &status)
    {
        // The list answer is an array whose first element holds "orders". The match is on orderid
        // printed as text, so numeric and string ids compare alike.
        const QJsonArray orders = get("OrderAction_selectOrderByStatus", {{"userId", user}, {"status", status}}).first()["orders"].toArray();
        for (const auto &o : orders)
            if (text(o.toObject()["orderid"]) == orderId)
                return o.toObject();
        return {};
    }

    // Whether the order is on the user's paid list.
    bool paid(const QString &user, const QString &orderId) { return !listed(user, orderId, "1").isEmpty(); }

    // The first movie whose showing in 广州市 costs more than the demo's 10-yuan coupon, so that a
    // rest remains to pay once the coupon is spent on it.
    int movieAboveTenYuan()
    {
        // Checks movies 1 to 29 at three GETs each. A movie without a showing reads as price 0 and
        // is skipped. When none costs more than 10, the loop stops at 30 without checking it, and
        // 30 is returned.
        int movie = 1;
        while (movie < 30 && showing(movie, 101)["price"].toDouble() <= 10)
            ++movie;
        return movie;
    }

    // The coupon spent on the order, a rest left to pay (zeroStatus 1): the merchant's answer.
    QJsonObject spendCoupon(const QString &coupon, const QString &orderId)
    {
        // zeroStatus "1" tells the merchant that a rest remains after the coupon; the answer
        // carries msgStatus and, when charged, the rest as text.
        return post("EpkBatchForApkAction_getProgrameInformation", {{"evcnId", coupon}, {"orderId", orderId}, {"zeroStatus", "1"}})
            .object();
    }

    // When the showing of the user's unpaid order begins; invalid when the order is not on the
    // unpaid list.
    QDateTime showingStart(const QString &user, const QString &orderId)
    {
        // Joins the first detail's castdate and castnum as "YYYY-MM-DDTHH:mm" for Qt::ISODate. An
        // order missing from the unpaid list leaves both empty, which parses as an invalid
        // QDateTime.
        const QJsonObject detail = listed(user, orderId, "0")["orderDetails"].toArray().first().toObject();
        return QDateTime::fromString(detail["castdate"].toString() + "T" + detail["castnum"].toString(), Qt::ISODate);
    }

    // A UnionPay number request. The answer's tn is the transaction number that
    // services/unionpay/pay and the trade query take; a wrong totalFee gets errCode -1 instead.
    QJsonObject receiver(const QString &user, const QString &orderId, const QString &fee)
    {
        return QJsonDocument::fromJson(
                   get("servlet/PurchaseReceiver", {{"indentId", orderId}, {"userId", user}, {"totalFee", fee}}, false).body)
            .object();
    }

    // The order's Alipay trade as the app signs it with the merchant key (or with another file),
    // with another subject when one is given.
    QString signedTrade(const QString &user, const QString &orderId, const QString &keyFile = "merchant_private.pem",
                        const QString &subject = {})
    {
        // Takes the order string out of PayAction_alipay's result, between <content> and
        // </content>, and decodes only %3D, %22 and %26 back to =, " and &. It adds payment_type,
        // swaps the subject when one is given, and signs the text as the app would.
        const QJsonObject trade = QJsonDocument::fromJson(
                                      get("PayAction_alipay", {{"orderId", orderId}, {"programeId", "1"}, {"userId", user}}, false).body)
                                      .object();
        QString content = trade["result"].toString();
        // 9 is the length of "<content>", so mid starts right after the opening tag.
        content = content.mid(content.indexOf("<content>") + 9);
        content = content.left(content.indexOf("</content>"));
        content.replace("%3D", "=").replace("%22", "\"").replace("%26", "&");
        content += "&payment_type=\"1\"";
        if (!subject.isEmpty())
            content.replace(QRegularExpression("subject=\"[^\"]*\""), "subject=\"" + subject + "\"");
        const QByteArray signature = signSha1(readFile(DevServer::demoKey(keyFile)), content.toUtf8());
        // The Base64 signature is percent-encoded, since its +, / and = would otherwise read as
        // separators inside the order string.
        return content + "&sign=\"" + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(signature)))
               + "\"&sign_type=\"RSA\"";
    }

    // Alipay's answer to a new trade of the order string paid: {resultStatus, memo}.
    QStringList payAlipay(const QString &orderString)
    {
        // Two steps: the trade service answers a trade id for an order string it accepts, then
        // paying that id with choice "pay" gives the final status. A refused order string has no
        // trade id, so its own resultStatus and memo are returned; "9000" marks a paid trade in
        // these tests.
        const QJsonObject made = form("services/alipay/trade", {{"order", orderString}}).object();
        const QString trade = made["trade"].toString();
        const QJsonObject told = trade.isEmpty() ? made : form("services/alipay/pay", {{"trade", trade}, {"choice", "pay"}}).object();
        return {told["resultStatus"].toString(), told["memo"].toString()};
    }

    // A new order that Alipay charged while its notification to the merchant was lost (the
    // connection dropped): the order as newOrder gives it, and the notification as signed.
    QPair<QStringList, FormFields> chargedUnheard(int movie)
    {
        // Index 1 takes the second showing time of tomorrow, apart from the showings other tests
        // order. An empty pair comes back when Alipay refused the charge.
        const QStringList order = newOrder(movie, 1);
        const FormFields notified = chargeUnheard(order);
        return notified.isEmpty() ? QPair<QStringList, FormFields>() : qMakePair(order, notified);
    }
    // The order (as newOrder gives it) charged by Alipay, its notification lost: the notification
    // as signed, nothing when the charge was refused.
    FormFields chargeUnheard(const QStringList &order)
    {
        // Drops the next request of the alipay/notify path once (ms 0, times 1): Alipay charges,
        // and the merchant never gets the notification.
        m_server.injectFault("alipay/notify", "drop", 0, 1);
        if (payAlipay(signedTrade(order[0], order[1])).value(0) != "9000")
            return {};
        // The dropped notification is still in the request log, and rebuilding it from fieldOrder
        // keeps the pair order and the signature exactly as Alipay sent them.
        const QJsonObject logged = m_server.lastRequestOf("alipay/notify");
        FormFields fields;
        for (const auto &key : logged["fieldOrder"].toArray())
            fields.append(qMakePair(key.toString(), logged["fields"].toObject()[key.toString()].toString()));
        return fields;
    }

private:
    // A reference, so LaterServer restarts of the same DevServer object are seen. m_manager is
    // created and destroyed with the Client.
    DevServer &m_server;
    QNetworkAccessManager m_manager;
};

// The next day's date as FixedNow gives it; it is the date the showing queries compare against
// castDates.
QString tomorrow() { return FixedNow::day(1); }

// Encodes in memory through QImageWriter. A failed write leaves the array empty. progressive only
// affects formats that support progressive scans, which is JPEG here.
QByteArray encodedPicture(const QImage &picture, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return bytes;
}

// A progressive JPEG of the picture whose last scan is repeated until it holds that many scans
// (the decoder takes the repeats as further passes).
QByteArray jpegOfScans(const QImage &picture, int scans)
{
    // The JPEG start-of-scan marker FF DA opens each scan. In entropy-coded data a literal FF is
    // followed by a stuffed 00, so counting the marker counts the scans.
    QByteArray jpeg = encodedPicture(picture, "JPG", true);
    const QByteArray marker("\xFF\xDA", 2);
    const qsizetype last = jpeg.lastIndexOf(marker);
    // The copied scan runs from its marker up to the final two bytes, the end-of-image marker.
    const QByteArray scan = jpeg.mid(last, jpeg.size() - 2 - last); // up to the end-of-image marker
    // Copies are inserted just before the end-of-image marker until the count reaches scans. A
    // JPEG that already has that many is returned unchanged; with 200 and an encoder that wrote n
    // scans, 200 − n copies are added.
    for (qsizetype n = jpeg.count(marker); n < scans; ++n)
        jpeg.insert(jpeg.size() - 2, scan);
    return jpeg;
}

// A server on a database of its own whose clock stands still: at(minutes) starts it anew on the
// same database and port (addresses it handed out still hold) at that many minutes after the
// fixed moment, when it stands elsewhere.
class LaterServer
{
public:
    // m_args go before the database and clock options on every start. --demo, for one, is passed
    // this way.
    explicit LaterServer(const QStringList &args = {}) : m_args(args) {}

    DevServer &server() { return m_server; }
    DevServer &at(int minutes)
    {
        // Restarts when the minute changes or when nothing runs yet; port 0 means not started, so
        // the first at(0) starts the server even though m_minutes is already 0.
        if (minutes != m_minutes || !m_server.port()) {
            // The old port is read before stop so that the new process listens where clients and
            // handed-out addresses still point. The first start passes no --port.
            const quint16 port = m_server.port();
            m_server.stop();
            m_minutes = minutes;
            // Minute precision: the fixed moment plus minutes × 60 s, as "yyyy-MM-ddTHH:mm".
            const QString moment = FixedNow::moment().addSecs(60LL * minutes).toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
            // The same state.db in m_dir each time, so codes, orders and trades outlive the
            // restart. m_dir is declared before m_server, so the server object is destroyed first.
            QStringList args = m_args + QStringList{"--db", m_dir.filePath("state.db"), "--today", moment};
            if (port)
                args << "--port" << QString::number(port);
            m_server.start(args);
        }
        return m_server;
    }

private:
    QStringList m_args;
    QTemporaryDir m_dir;
    DevServer m_server;
    int m_minutes = 0;
};

// Sends raw bytes on a connection of its own and waits up to four seconds for the status line of
// the answer; with drip, one more byte follows every 100 ms meanwhile, so the server never runs
// out of body to wait for. 0: no answer.
int rawStatus(quint16 port, const QByteArray &bytes, bool drip)
{
    // Returns -1 when no connection is made within 5 s, which no expected status in answeredAtOnce
    // equals.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return -1;
    QByteArray got;
    QEventLoop loop;
    // Quits at the first CRLF, since only the status line matters, and the answer's body is never
    // awaited.
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        got += socket.readAll();
        if (got.contains("\r\n"))
            loop.quit();
    });
    // A server that closes without answering ends the wait at once; got then lacks a status line
    // and the result is 0.
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer dripTimer;
    // Drip bytes stretch the announced body, so a server that waited for the whole body would wait
    // past the 4 s cap, and the status could not arrive in time.
    QObject::connect(&dripTimer, &QTimer::timeout, &socket, [&] { socket.write("a"); });
    if (drip)
        dripTimer.start(100);
    // The cap on the whole wait. The loop stops at whichever comes first: a status line, a
    // disconnect or this timer.
    QTimer::singleShot(4000, &loop, &QEventLoop::quit);
    socket.write(bytes);
    loop.exec();
    // Example: "HTTP/1.1 413 Payload Too Large" splits into words, and the second, "413", gives
    // 413. A line that does not start with HTTP/1. gives 0.
    const QList<QByteArray> words = got.left(got.indexOf("\r\n")).split(' ');
    return words.size() >= 2 && words.first().startsWith("HTTP/1.") ? words.at(1).toInt() : 0;
}

// Writes a request on an open connection and reads its whole answer (up to five seconds).
bool answered(QTcpSocket &socket, const QByteArray &request)
{
    socket.write(request);
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    // Each wait gets only what is left of the 5 s, so many partial reads cannot stretch past it.
    while (timer.elapsed() < 5000) {
        if (!socket.waitForReadyRead(int(5000 - timer.elapsed())))
            return false;
        got += socket.readAll();
        // Nothing can be judged before the blank line that ends the headers.
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        // Case-insensitive, and the leading CRLF makes it match a whole header name. It is matched
        // against the headers only, up to the CRLF of the last header line.
        static const QRegularExpression length(QStringLiteral("\r\nContent-Length: *(\\d+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const auto match = length.match(QString::fromLatin1(got.left(end + 2)));
        // Complete once the headers, the blank line and Content-Length body bytes are in. Example:
        // end 100 and length 20 need 124 bytes. An answer without Content-Length never completes
        // here and ends false after 5 s.
        if (match.hasMatch() && got.size() >= end + 4 + match.captured(1).toInt())
            return true;
    }
    return false;
}

} // namespace

// Slots run in declaration order and share m_server, so a test may see orders, cards, coupons and
// codes left by those before it. Tests that need untouched state start a DevServer of their own.
class TestDevServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QtTest skips every later slot when initTestCase fails, so nothing runs against an
        // unstarted server.
        QVERIFY2(m_server.start(), "corvina-devserver did not start (CORVINA_DEVSERVER set?)");
    }

    // Scales the hot picture as the pager does, to fill the width and height with the excess cut
    // off around the centre. It then looks for near-white label pixels where the page dots sit.
    void hotPictureKeepsItsLabelOffThePageDots()
    {
        // The home tab's hot pager fills 320 x 405 with the picture (320 x 317 on the smaller
        // screen) and draws its page dots over the bottom 15 points.
        Client client(m_server);
        QNetworkAccessManager manager;
        const Answer answer = client.send(manager.get(QNetworkRequest(QUrl(m_server.root() + "pics/hot_1.png"))));
        QImage picture;
        QVERIFY(picture.loadFromData(answer.body));
        for (const int height : {405, 317}) {
            // KeepAspectRatioByExpanding covers the whole 320 × height box, and the copy below
            // crops the centre, as the pager shows it.
            const QImage filled = picture.scaled(320, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QImage shown = filled.copy((filled.width() - 320) / 2, (filled.height() - height) / 2, 320, height);
            int labelPixels = 0;
            // The bottom 18 rows, three more than the 15-point dot band, between x 100 and 219
            // around the centre. A pixel counts when all three channels exceed 170.
            for (int y = height - 18; y < height; ++y) {
                for (int x = 100; x < 220; ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    labelPixels += c.red() > 170 && c.green() > 170 && c.blue() > 170;
                }
            }
            QCOMPARE(labelPixels, 0);
        }
    }

    // Each value goes through flatJson escaping and percent-encoding; the last row holds "&info="
    // to check that a value cannot start a second parameter.
    void queryValuesArriveIntact_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("13800138000");
        QTest::newRow("empty") << QString();
        QTest::newRow("reserved") << QStringLiteral("a\"b\\c&d+e=f#g%h");
        QTest::newRow("escape-looking") << QStringLiteral("%41%2B\\u0041\\\"");
        QTest::newRow("json-breaking") << QStringLiteral("\"},\"x\":{\"");
        QTest::newRow("chinese") << QStringLiteral("北京市 朝阳区");
        QTest::newRow("info-marker") << QStringLiteral("x&info={\"a\":\"b\"}");
    }
    void queryValuesArriveIntact()
    {
        QFETCH(QString, value);
        Client client(m_server);
        // With the log cleared, the single entry checked below is this request's.
        QVERIFY(m_server.clearRequests());
        const Answer a = client.get("UserAction_login", {{"phone", value}, {"pwd", "x"}});
        QCOMPARE(a.status, 200);
        // The demo account's password is not "x", so a -1 here shows the query was parsed and
        // answered, not refused as broken.
        QCOMPARE(a.object()["errCode"].toInt(), -1); // answered, not broken
        const QJsonArray log = m_server.requests();
        QCOMPARE(log.size(), 1);
        const QJsonObject entry = log.first().toObject();
        QCOMPARE(entry["action"].toString(), QStringLiteral("UserAction_login"));
        QCOMPARE(entry["suffix"].toBool(), true);
        // The logged info equals the sent value exactly, which shows that the escaping in flatJson
        // and escaped() round-trips through the server's decoding.
        QCOMPARE(entry["info"].toObject()["phone"].toString(), value);
        QCOMPARE(entry["auth"].toObject()["imei"].toString(), QStringLiteral("123456"));
    }

    // Queries that are missing, cut off, nested or badly escaped; each should get errCode -1 in a
    // 200 answer rather than an HTTP error.
    void badQueriesGetAnErrCode_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("none") << QByteArray();
        QTest::newRow("broken auth") << QByteArray("auth=%7B%22a%22:&info=%7B%7D");
        QTest::newRow("broken info") << QByteArray("auth=%7B%7D&info=%7B%22a%22");
        QTest::newRow("nested info") << QByteArray("auth=%7B%7D&info=%7B%22a%22:%7B%7D%7D");
        QTest::newRow("bad escape") << QByteArray("auth=%7B%7D&info=%7B%22a%22:%22%zz%22%7D");
    }
    void badQueriesGetAnErrCode()
    {
        QFETCH(QByteArray, query);
        Client client(m_server);
        QNetworkAccessManager manager;
        // Built from encoded bytes so that the broken escapes in each row are not encoded again by
        // QUrl.
        QNetworkRequest request(QUrl::fromEncoded(m_server.baseUrl().toUtf8() + "ProgrameAction_selectMovie.action"
                                                  + (query.isEmpty() ? QByteArray() : "?" + query)));
        const Answer a = client.send(manager.get(request));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.object()["errCode"].toInt(), -1);
    }

    // One row per fault kind: http500 answers 500 with a JSON error, nonjson answers 200 with
    // HTML, and drop closes the connection without an answer, so status 0 and an empty body.
    void faults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("http500") << "http500" << 500 << QByteArray(R"({"errCode":-1,"msg":"server error"})");
        QTest::newRow("nonjson") << "nonjson" << 200 << QByteArray("<html>oops</html>");
        QTest::newRow("drop") << "drop" << 0 << QByteArray();
    }
    void faults()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Client client(m_server);
        // No count is given, so the fault holds until clearFaults; the loop checks that it hits
        // twice.
        QVERIFY(m_server.injectFault("ProCityAction_listPro", kind));
        for (int i = 0; i < 2; ++i) { // until cleared
            const Answer a = client.get("ProCityAction_listPro", {});
            QCOMPARE(a.status, status);
            QCOMPARE(a.body, body);
            if (kind == QLatin1String("drop"))
                QVERIFY(a.error != QNetworkReply::NoError);
        }
        // Other actions are untouched, and clearing ends the fault.
        QCOMPARE(client.get("ProgrameAction_selectHot", {{"version", "new"}}).object()["errCode"].toInt(), 0);
        // After clearing, the same action answers normally again.
        QVERIFY(m_server.clearFaults());
        const Answer a = client.get("ProCityAction_listPro", {});
        QCOMPARE(a.status, 200);
        QCOMPARE(a.object()["errCode"].toInt(), 0);
    }

    // injectFault(action, kind, ms, times): a times of 1 limits the fault to the next request of
    // that action.
    void faultCountAndDelay()
    {
        Client client(m_server);
        QVERIFY(m_server.injectFault("LoadingPicAction_listOnlinePic", "http500", 0, 1));
        // The field name "in fo" is sent as given. The second post gets the real answer, which
        // shows the fault was used up by one request.
        QCOMPARE(client.post("LoadingPicAction_listOnlinePic", {{"in fo", "{\n  \"user_id\" : \"\"\n}"}}).status, 500);
        const Answer again = client.post("LoadingPicAction_listOnlinePic", {{"in fo", "{}"}});
        QCOMPARE(again.status, 200);
        QCOMPARE(again.object()["num"].toInt(), 2);

        QVERIFY(m_server.injectFault("ProgrameAction_selectPromImgs", "delay", 400, 1));
        QElapsedTimer timer;
        timer.start();
        const Answer late = client.get("ProgrameAction_selectPromImgs", {});
        // 380 rather than 400 allows for timer slack in the measurement of the 400 ms delay.
        QVERIFY(timer.elapsed() >= 380);
        QCOMPARE(late.object()["errCode"].toInt(), 0);
        QVERIFY(!late.object()["programes"].toArray().isEmpty());
    }

    // A trickled answer is the action's own answer: its status and headers at once, its body a
    // byte at a time.
    void trickleSendsTheAnswerAByteAtATime()
    {
        Client client(m_server);
        // The untrickled answer, which the trickled body must equal byte for byte.
        const Answer plain = client.get("ProCityAction_listPro", {});
        QVERIFY(plain.body.size() > 100);
        // Trickle with pace argument 2, once. The header the server may use internally for it must
        // not reach the client.
        QVERIFY(m_server.injectFault("ProCityAction_listPro", "trickle", 2, 1));
        QNetworkAccessManager manager;
        // A raw GET with auth only, so that readyRead and metaDataChanged can be watched on the
        // reply.
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(m_server.baseUrl() + "ProCityAction_listPro.action?auth=%7B%7D")));
        qint64 bodyWithHeaders = -1;
        int pieces = 0;
        QByteArray body;
        // When the headers arrive, bytesAvailable counts the body bytes already there; it must be
        // less than the whole body, so the body came later.
        connect(reply, &QNetworkReply::metaDataChanged, reply, [&] { bodyWithHeaders = reply->bytesAvailable(); });
        connect(reply, &QNetworkReply::readyRead, reply, [&] {
            ++pieces;
            body += reply->readAll();
        });
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // 20 s, because a byte at a time over a body of more than 100 bytes takes a while.
        QVERIFY(finished.wait(20000));
        body += reply->readAll();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("application/json; charset=utf-8"));
        QVERIFY(!reply->hasRawHeader("X-Corvina-Trickle-Ms"));
        QCOMPARE(body, plain.body);
        QVERIFY(bodyWithHeaders >= 0 && bodyWithHeaders < plain.body.size());
        // More than ten reads shows that the body came in pieces, not in one write.
        QVERIFY2(pieces > 10, qPrintable(QString::number(pieces)));
        reply->deleteLater();
    }

    void formPostsAreRecordedInOrder()
    {
        Client client(m_server);
        QVERIFY(m_server.clearRequests());
        // A multipart post carries no .action suffix, and the fields are logged with their order.
        client.post("EpkBatchForApkAction_getEvcnInformationByUserId", {{"userId", "1"}, {"evcnId", "880000000001"}});
        const QJsonObject entry = m_server.requests().first().toObject();
        QCOMPARE(entry["method"].toString(), QStringLiteral("POST"));
        QCOMPARE(entry["suffix"].toBool(), false);
        QCOMPARE(entry["fieldOrder"].toArray(), QJsonArray({"userId", "evcnId"}));
        QCOMPARE(entry["fields"].toObject()["evcnId"].toString(), QStringLiteral("880000000001"));
        QVERIFY(entry["contentType"].toString().startsWith(QLatin1String("multipart/form-data")));
    }

    void avatarUploadOnTheDoubleSlashPath()
    {
        Client client(m_server);
        QVERIFY(m_server.clearRequests());
        // Base64 of the test's picture bytes; the same bytes are compared when the picture is
        // served again.
        const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
        const QJsonObject answer = client.upload("1", png).object();
        QCOMPARE(answer["errCode"].toInt(), 0);

        const QJsonObject entry = m_server.requests().first().toObject();
        QCOMPARE(entry["action"].toString(), QStringLiteral("UserAction_saveUpload"));
        // The logged target keeps the double slash of the upload path.
        QVERIFY(entry["target"].toString().startsWith(QLatin1String("/epg//")));
        QCOMPARE(entry["fieldOrder"].toArray(), QJsonArray({"info"}));
        const QJsonObject file = entry["files"].toArray().first().toObject();
        QCOMPARE(file["name"].toString(), QStringLiteral("upload"));
        QCOMPARE(file["filename"].toString(), QStringLiteral("100.jpg"));
        // The logged size is the length of the uploaded bytes.
        QCOMPARE(file["size"].toInt(), png.size());

        // The next login carries the address, which serves the picture.
        const QString url = client.login(kDemoPhone, kDemoPassword)["user"].toObject()["imageUrl"].toString();
        QCOMPARE(url, answer["imageUrl"].toString());
        QNetworkAccessManager manager;
        const Answer picture = client.send(manager.get(QNetworkRequest(QUrl(url))));
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.body, png);
    }

    // Only what decodes as a JPEG or PNG picture is stored and served as one.
    void avatarsMustDecode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("msg");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // 4097 is one pixel past the 4096 width limit the rows name.
        QImage wide(4097, 2, QImage::Format_RGB32);
        wide.fill(Qt::darkCyan);
        const QString taken = QStringLiteral("头像上传成功"), refused = QStringLiteral("图片格式不支持");
        QTest::newRow("a JPEG") << encodedPicture(picture, "JPG") << taken;
        QTest::newRow("a progressive JPEG") << encodedPicture(picture, "JPG", true) << taken;
        QTest::newRow("a PNG") << encodedPicture(picture, "PNG") << taken;
        // The length is given explicitly: four JPEG-looking header bytes plus 14 bytes of text
        // make 18.
        QTest::newRow("junk that starts like a JPEG") << QByteArray("\xFF\xD8\xFF\xE0junk-not-a-pic", 18) << refused;
        // An eight-byte PNG signature and 15 bytes of text make 23.
        QTest::newRow("a PNG signature, then junk") << QByteArray("\x89PNG\r\n\x1a\n-junk-junk-junk", 23) << refused;
        // A real JPEG cut to its first 40 bytes, so it begins right and cannot decode.
        QTest::newRow("a JPEG cut short") << encodedPicture(picture, "JPG").left(40) << refused;
        // What an avatar never needs is refused before it is decoded.
        QTest::newRow("a JPEG of more scans than a camera writes") << jpegOfScans(picture, 200) << refused;
        QTest::newRow("a PNG wider than 4096") << encodedPicture(wide, "PNG") << refused;
        QTest::newRow("a JPEG wider than 4096") << encodedPicture(wide, "JPG") << refused;
    }
    void avatarsMustDecode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, msg);
        Client client(m_server);
        const QString before = client.login(kDemoPhone, kDemoPassword)["user"].toObject()["imageUrl"].toString();
        const QJsonObject answer = client.upload("1", bytes).object();
        QCOMPARE(answer["msg"].toString(), msg);
        const QString after = client.login(kDemoPhone, kDemoPassword)["user"].toObject()["imageUrl"].toString();
        // The address changes exactly when the upload is taken, with errCode 0, and stays when it
        // is refused.
        QCOMPARE(after == before, answer["errCode"].toInt() != 0);
        if (after != before)
            QCOMPARE(client.plainGet(QUrl(after).path().mid(1)).body, bytes);
    }

    // A picture is decoded outside the server's lock: one slow to decode (as large as an avatar
    // may be, of as many scans) keeps no other client waiting.
    void othersAreServedWhileAPictureDecodes()
    {
        QImage large(4096, 4096, QImage::Format_RGB32);
        // A gradient rather than a flat fill, so the 4096 × 4096 JPEG has enough detail to be slow
        // to decode.
        for (int y = 0; y < large.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(large.scanLine(y));
            for (int x = 0; x < large.width(); ++x)
                line[x] = qRgb(x / 16, y / 16, (x + y) / 32);
        }
        // 32 scans, few enough to pass the scan limit yet many enough to decode slowly.
        const QByteArray jpeg = jpegOfScans(large, 32);
        // Must fit in the 2 MB room an avatar body has, or the server would refuse the upload
        // before decoding.
        QVERIFY(jpeg.size() < 2 * 1024 * 1024);
        QVERIFY(m_server.clearRequests());
        Client uploader(m_server), other(m_server);
        QNetworkReply *upload = uploader.startUpload("1", jpeg);
        // Waits until the server has logged the upload, so the next request arrives while the
        // decode is under way.
        QTRY_VERIFY(!m_server.requestsOf("UserAction_saveUpload").isEmpty());
        const Answer provinces = other.get("ProCityAction_listPro", {});
        QCOMPARE(provinces.object()["errCode"].toInt(), 0);
        // The upload is still unanswered after the other client's answer came, which shows the
        // decode did not block it.
        QVERIFY(!upload->isFinished()); // answered meanwhile
        QCOMPARE(uploader.send(upload).object()["msg"].toString(), QStringLiteral("头像上传成功"));
    }

    // Text that is not UTF-8 is refused, not stored: answers and the request log stay JSON.
    void textMustBeUtf8_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("msg");
        // These four bytes are not valid UTF-8, so they cannot be stored in text that must stay
        // JSON.
        const QByteArray bad = "\xE5\x90\xFF\xFE";
        QTest::newRow("nickname") << "UserAction_updateUserNameById" << "{\"userId\":\"1\",\"userName\":\"a" + bad + "\"}"
                                  << QStringLiteral("昵称含有无法识别的字符");
        QTest::newRow("remark of a new card") << "SmartCardAction_addSmartCard"
                                              << "{\"smartCardID\":\"8757003099990001\",\"userId\":\"1\",\"cityId\":\"1\","
                                                 "\"describe\":\"" + bad + "\"}"
                                              << QStringLiteral("备注含有无法识别的字符");
        QTest::newRow("remark of a card") << "SmartCardAction_updateSmartCard" << "{\"id\":\"1\",\"describe\":\"" + bad + "\"}"
                                          << QStringLiteral("备注含有无法识别的字符");
    }
    void textMustBeUtf8()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, info);
        QFETCH(QString, msg);
        Client client(m_server);
        QVERIFY(m_server.clearRequests());
        // getRaw keeps the bad bytes as they are; get would have turned them into UTF-8 first.
        const QJsonObject answer = client.getRaw(action, info).object();
        QCOMPARE(answer["errCode"].toInt(), -1);
        QCOMPARE(answer["msg"].toString(), msg);
        const QJsonArray log = m_server.requests();
        // The refused request is still logged once, so the log itself stays readable JSON.
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().toObject()["action"].toString(), action);
        // The demo account's name, card count and first remark are unchanged, so nothing was
        // stored by the refused request.
        const QJsonObject login = client.login(kDemoPhone, kDemoPassword);
        QCOMPARE(login["errCode"].toInt(), 0);
        QCOMPARE(login["user"].toObject()["userName"].toString(), QStringLiteral("演示用户"));
        QCOMPARE(login["cards"].toArray().size(), 2);
        QCOMPARE(login["cards"].toArray().first().toObject()["discribe"].toString(), QStringLiteral("客厅"));
    }

    void loginAndSmsCodes()
    {
        Client client(m_server);
        const QJsonObject demo = client.login(kDemoPhone, kDemoPassword);
        QCOMPARE(demo["errCode"].toInt(), 0);
        QCOMPARE(demo["user"].toObject()["phone"].toString(), kDemoPhone);
        QCOMPARE(demo["cards"].toArray().size(), 2);
        QCOMPARE(client.login(kDemoPhone, "wrong-password")["errCode"].toInt(), -1);

        const QString phone = QStringLiteral("13900000001");
        const QString pwd = QStringLiteral("new+pass&1");
        auto add = [&](const QString &code) {
            // The password holds + and &, to check that they survive the query escaping.
            return client.get("UserAction_add", {{"phone", phone}, {"pwd", pwd}, {"veriCode", code}, {"cityId", "1"}}).object();
        };
        // No code has been issued for this phone yet, so even the demo code fails.
        QCOMPARE(add("1234")["errCode"].toInt(), -1); // no code issued yet
        QCOMPARE(client.get("UserAction_getVeriCodeByPhone", {{"phone", phone}}).object()["errCode"].toInt(), 0);
        // m_server issues the demo's fixed code.
        QCOMPARE(m_server.smsCodes(phone), QStringList{"1234"}); // the demo code
        QCOMPARE(add("4321")["errCode"].toInt(), -1);
        const QJsonObject made = add("1234");
        QCOMPARE(made["errCode"].toInt(), 0);
        QCOMPARE(made["user"].toObject()["phone"].toString(), phone);
        // A second registration of the same phone is refused with its own message.
        QCOMPARE(add("1234")["msg"].toString(), QStringLiteral("该手机号已注册"));
        QCOMPARE(client.login(phone, pwd)["errCode"].toInt(), 0);

        // Reset: a code is good once; the new password replaces the old one.
        QCOMPARE(client.get("UserAction_lostPwdGetVeriCode", {{"phone", "13900000009"}}).object()["errCode"].toInt(), -1);
        QCOMPARE(client.get("UserAction_lostPwdGetVeriCode", {{"phone", phone}}).object()["errCode"].toInt(), 0);
        auto reset = [&](const QString &newPwd) {
            return client.get("UserAction_lostPwd", {{"phone", phone}, {"vericode", "1234"}, {"newPwd", newPwd}}).object();
        };
        // A password refused as too short does not use up the code, since the next reset with the
        // same code succeeds. The third reset fails because the code was spent.
        QCOMPARE(reset("short")["errCode"].toInt(), -1);
        QCOMPARE(reset("another1pass")["msg"].toString(), QStringLiteral("成功"));
        QCOMPARE(reset("another2pass")["errCode"].toInt(), -1);
        QCOMPARE(client.login(phone, pwd)["errCode"].toInt(), -1);
        QCOMPARE(client.login(phone, "another1pass")["errCode"].toInt(), 0);
    }

    void emptyServerIssuesRandomCodes()
    {
        DevServer bare;
        // Started without options: no demo data, so provinces are empty, the demo login fails and
        // SMS codes are random four-digit numbers.
        QVERIFY(bare.start({}));
        Client client(bare);
        const QJsonObject provinces = client.get("ProCityAction_listPro", {}).object();
        QCOMPARE(provinces["errCode"].toInt(), 0);
        QVERIFY(provinces["list"].toArray().isEmpty());
        QCOMPARE(client.login(kDemoPhone, kDemoPassword)["errCode"].toInt(), -1);
        QCOMPARE(client.get("UserAction_getVeriCodeByPhone", {{"phone", "13700000000"}}).object()["errCode"].toInt(), 0);
        const QStringList codes = bare.smsCodes("13700000000");
        QCOMPARE(codes.size(), 1);
        QVERIFY(QRegularExpression("^[0-9]{4}$").match(codes.first()).hasMatch());
    }

    // Four digits could be tried through: only the newest code of a phone and purpose holds, and
    // five wrong tries void it.
    void smsCodesCannotBeGuessed()
    {
        // No --demo, so codes are random. Each issue moves the clock a minute ahead, past the
        // one-a-minute ration that smsCodesAreRationed checks.
        LaterServer later; // random codes, each a minute after the one before
        Client client(later.server());
        int minute = 0;
        auto issue = [&](const QString &action, const QString &phone) {
            // at(minute++) restarts the server on the same database at the next minute, and the
            // code it issues is read from that server.
            DevServer &bare = later.at(minute++);
            client.get(action, {{"phone", phone}});
            return bare.smsCodes(phone).last();
        };
        // (code + n) mod 10000, zero-padded to four digits. Example: "9998" with n 3 gives "0001".
        // n runs from 1 to 5, so the result never equals code.
        auto other = [](const QString &code, int n) { return QStringLiteral("%1").arg((code.toInt() + n) % 10000, 4, 10, QLatin1Char('0')); };
        auto add = [&](const QString &phone, const QString &code) {
            return client.get("UserAction_add", {{"phone", phone}, {"pwd", "newuser123"}, {"veriCode", code}, {"cityId", "1"}})
                .object()["msg"].toString();
        };
        const QString wrong = QStringLiteral("验证码错误或已过期"), triedOut = QStringLiteral("验证码错误次数过多，请重新获取");

        // A newer code voids the one before.
        const QString phone = QStringLiteral("13700000011");
        const QString first = issue("UserAction_getVeriCodeByPhone", phone);
        QString newest = issue("UserAction_getVeriCodeByPhone", phone);
        // Drawn again until it differs from the first, so the voiding check cannot pass by a
        // coincidence of two equal codes.
        while (newest == first)
            newest = issue("UserAction_getVeriCodeByPhone", phone);
        QCOMPARE(add(phone, first), wrong);
        QCOMPARE(add(phone, newest), QStringLiteral("注册成功"));

        // Five wrong tries void it, the right code too; a new code holds again.
        const QString second = QStringLiteral("13700000012");
        const QString code = issue("UserAction_getVeriCodeByPhone", second);
        // Four wrong tries answer "wrong"; the fifth answers "tried out", and from then on even
        // the right code gets the same answer.
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(add(second, other(code, i)), wrong);
        QCOMPARE(add(second, other(code, 5)), triedOut);
        QCOMPARE(add(second, code), triedOut);
        // A new code is issued a minute later and registers the second phone.
        QCOMPARE(add(second, issue("UserAction_getVeriCodeByPhone", second)), QStringLiteral("注册成功"));

        // A code serves its purpose only: one for registration does not set a new password.
        auto reset = [&](const QString &code) {
            return client.get("UserAction_lostPwd", {{"phone", phone}, {"vericode", code}, {"newPwd", "another1pass"}})
                .object()["msg"].toString();
        };
        // A reset code is issued and then a registration code for the same phone. The registration
        // code does not reset the password, and the reset code still works afterwards.
        const QString reset1 = issue("UserAction_lostPwdGetVeriCode", phone);
        QCOMPARE(reset(issue("UserAction_getVeriCodeByPhone", phone)), wrong);
        QCOMPARE(reset(reset1), QStringLiteral("成功"));
    }

    // Codes are rationed, so that guesses stay few whatever the number of codes asked for: per
    // phone and purpose one a minute and five a day, per phone ten wrong tries a day. Steps:
    // "<minutes> <what> <heard>": a registration code ("code") or a new password's ("reset"), a
    // registration with a wrong code ("wrong") or with the newest one ("right").
    void smsCodesAreRationed_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QStringList>("steps");
        // "one a minute": a second code in the same minute is refused, and one a minute later is
        // sent and registers.
        QTest::newRow("one a minute") << false << QStringList{"0 code sent", "0 code refused", "1 code sent", "1 right taken"};
        // "five a day": minutes 0 to 4 send, the sixth in minute 5 is refused, and 1440 minutes
        // later a new day sends again.
        QTest::newRow("five a day") << false
                                    << QStringList{"0 code sent", "1 code sent", "2 code sent", "3 code sent", "4 code sent",
                                                   "5 code refused", "1440 code sent"};
        // Reset codes have their own ration: after a registration code, a reset code is sent in
        // the same minute, and a second one that minute is refused.
        QTest::newRow("a new password's codes too")
            << false << QStringList{"0 code sent", "0 right taken", "0 reset sent", "0 reset refused", "1 reset sent"};
        // Ten wrong tries per phone and day, counted across codes: five on the first code (the
        // fifth answers triedOut), four on the second, and the tenth on the third answers
        // phoneTriedOut.
        QStringList tenWrong{"0 code sent"};
        for (int i = 0; i < 4; ++i)
            tenWrong << "0 wrong wrong";
        tenWrong << "0 wrong triedOut" << "1 code sent";
        for (int i = 0; i < 4; ++i)
            tenWrong << "1 wrong wrong";
        // Once the phone is tried out, even the right code and the next code are refused; 1500
        // minutes later, on the next day, both work again.
        tenWrong << "2 code sent" << "2 wrong phoneTriedOut" << "2 right phoneTriedOut" << "3 code refused" << "1500 code sent"
                 << "1500 right taken";
        QTest::newRow("ten wrong tries a day, whatever the codes") << false << tenWrong;
        // With --demo the public code is issued without any ration, three times in one minute.
        QTest::newRow("none with the demo's public code") << true << QStringList{"0 code sent", "0 code sent", "0 code sent"};
    }
    void smsCodesAreRationed()
    {
        QFETCH(bool, demo);
        QFETCH(QStringList, steps);
        const QString phone = QStringLiteral("13700000021");
        const QMap<QString, QString> heard{{"sent", QStringLiteral("验证码已发送")},
                                           {"refused", QStringLiteral("获取验证码过于频繁，请稍后再试")},
                                           {"taken", QStringLiteral("注册成功")},
                                           {"wrong", QStringLiteral("验证码错误或已过期")},
                                           {"triedOut", QStringLiteral("验证码错误次数过多，请重新获取")},
                                           {"phoneTriedOut", QStringLiteral("验证码错误次数过多，请稍后再试")}};
        LaterServer later(demo ? QStringList{"--demo"} : QStringList{});
        Client client(later.server());
        for (const QString &step : steps) {
            const QStringList words = step.split(' ');
            // at() restarts the server only when the minute in the step differs from the last.
            DevServer &server = later.at(words[0].toInt());
            // The newest code before this step; value gives an empty string when none exists yet.
            const QString newest = server.smsCodes(phone).value(server.smsCodes(phone).size() - 1);
            QJsonObject answer;
            if (words[1] == "code" || words[1] == "reset")
                answer = client.get(words[1] == "code" ? "UserAction_getVeriCodeByPhone" : "UserAction_lostPwdGetVeriCode",
                                    {{"phone", phone}})
                             .object();
            else
                answer = client.get("UserAction_add", {{"phone", phone}, {"pwd", "newuser123"}, {"cityId", "1"},
                                                       {"veriCode", words[1] == "right" ? newest
                                                                                        : QString::number((newest.toInt() + 1) % 10000)}})
                             .object();
            // The message identifies the outcome; the step text in the failure output shows which
            // step broke.
            QVERIFY2(answer["msg"].toString() == heard.value(words[2]), qPrintable(step + ": " + answer["msg"].toString()));
            // The refusal is not -1, which the account settings would show as another phone's.
            QCOMPARE(answer["errCode"].toInt(), words[2] == "refused" ? -2 : words[2] == "sent" || words[2] == "taken" ? 0 : -1);
        }
    }

    void moviePagesToTheEnd_data()
    {
        QTest::addColumn<int>("movies");
        QTest::newRow("demo") << 0;
        QTest::newRow("large catalogue") << 1000;
    }
    void moviePagesToTheEnd()
    {
        QFETCH(int, movies);
        DevServer large;
        // The large catalogue gets its own server; the demo row reads m_server's 64 movies.
        if (movies)
            QVERIFY(large.start({"--movies", QString::number(movies)}));
        DevServer &server = movies ? large : m_server;
        Client client(server);
        QSet<QString> seen;
        int count = -1, page = 1, lastSize = 0;
        // Pages from 1 until an empty list comes back, capped at 199 pages.
        for (; page < 200; ++page) {
            const QJsonObject bean = client.get("ProgrameAction_selectMovie", {{"pageNum", QString::number(page)}})
                                         .object()["pageBean"].toObject();
            count = bean["recordCount"].toInt();
            const QJsonArray list = bean["recordList"].toArray();
            if (list.isEmpty())
                break;
            lastSize = list.size();
            for (const auto &m : list) {
                const QJsonObject movie = m.toObject();
                seen.insert(movie["programeid"].toString());
                // Every poster address points under the server's own root.
                QVERIFY(movie["movieImgUrl"].toString().startsWith(server.root() + "pics/"));
            }
        }
        QCOMPARE(count, movies ? movies : 64);
        QCOMPARE(seen.size(), count);
        // Pages with items are count / 10 rounded up. With 64 movies the loop breaks at page 8, so
        // page − 1 = 7 = (64 + 9) / 10.
        QCOMPARE(page - 1, (count + 9) / 10);
        // The last full page is page − 1, so with 64 movies the last list holds 64 − 6 × 10 = 4.
        QCOMPARE(lastSize, count - (page - 2) * 10);
        // Page 0 and a page that is not a number are refused.
        QCOMPARE(client.get("ProgrameAction_selectMovie", {{"pageNum", "0"}}).object()["errCode"].toInt(), -1);
        QCOMPARE(client.get("ProgrameAction_selectMovie", {{"pageNum", "abc"}}).object()["errCode"].toInt(), -1);
    }

    void atMostFiveCards()
    {
        Client client(m_server);
        const QJsonObject login = client.login(kDemoPhone, kDemoPassword);
        const QString user = text(login["user"].toObject()["userId"]);
        auto add = [&](const QString &number) {
            return client.get("SmartCardAction_addSmartCard",
                              {{"smartCardID", number}, {"userId", user}, {"cityId", "101"}, {"describe", "书房"}})
                .object();
        };
        // 14 digits, not the 16 a card number needs.
        QCOMPARE(add("12345678901234")["errCode"].toInt(), -1); // not 16 digits
        // This number is already bound in the demo data.
        QCOMPARE(add("8757003012345678")["errCode"].toInt(), -1); // already bound
        const int bound = login["cards"].toArray().size();
        // Fills up to five from the cards the demo already holds. Example: i 2 gives
        // "99990000000000" + "02", 16 digits.
        for (int i = bound; i < 5; ++i)
            QCOMPARE(add(QStringLiteral("99990000000000%1").arg(i, 2, 10, QLatin1Char('0')))["errCode"].toInt(), 0);
        const QJsonObject sixth = add("9999000000000099");
        QCOMPARE(sixth["errCode"].toInt(), -1);
        QCOMPARE(sixth["msg"].toString(), QStringLiteral("您最多可以绑定五个机顶盒卡号"));
        QCOMPARE(client.login(kDemoPhone, kDemoPassword)["cards"].toArray().size(), 5);

        // Free a place again for the other tests.
        const QJsonArray cards = client.login(kDemoPhone, kDemoPassword)["cards"].toArray();
        // Removes the cards this test added so that later tests, such as socialLoginsOfTheDemo,
        // see the demo's two cards again.
        for (const auto &c : cards)
            if (c.toObject()["smartCardID"].toString().startsWith(QLatin1String("9999")))
                QCOMPARE(client.get("SmartCardAction_deleteSmartCard", {{"id", text(c.toObject()["id"])}}).object()["errCode"].toInt(), 0);
    }

    // The coupon charge says whether a number exists: past a few unknown numbers within ten
    // minutes, of one user or of all together, it charges nothing, a restart notwithstanding.
    void couponNumbersCannotBeCountedThrough_data()
    {
        QTest::addColumn<int>("users");  // each tries unknown numbers
        QTest::addColumn<int>("unknown"); // numbers each
        QTest::addColumn<bool>("sameUser"); // the refused charge is one of theirs, else a new user's
        QTest::newRow("one user") << 1 << 5 << true;
        QTest::newRow("many users") << 5 << 4 << false;
    }
    void couponNumbersCannotBeCountedThrough()
    {
        QFETCH(int, users);
        QFETCH(int, unknown);
        QFETCH(bool, sameUser);
        // A database of its own, so the count of unknown numbers outlives the restarts below.
        QTemporaryDir dir;
        const QString db = dir.filePath("coupons.db");
        // Each start runs with --demo on the same database at a given time of the fixed day.
        auto start = [&](DevServer &server, const QString &time) {
            return server.start({"--demo", "--db", db, "--today", FixedNow::day() + "T" + time});
        };
        // msgStatus of a charge: 2 for an unknown number, 3 for a charged coupon, -1 for a refused
        // check.
        auto charge = [](DevServer &server, const QString &user, const QString &number) {
            return Client(server).post("EpkBatchForApkAction_evcnRecharge", {{"userId", user}, {"evcnId", number}}).object()["msgStatus"].toInt();
        };
        QString checker;
        {
            DevServer server;
            QVERIFY(start(server, "15:00"));
            Client client(server);
            QStringList ids;
            // users + 1 accounts; the last never tries an unknown number, so it can stand for a
            // new user.
            for (int u = 0; u <= users; ++u)
                ids << client.newUser(QStringLiteral("1360000%1").arg(u, 4, 10, QLatin1Char('0')));
            QVERIFY(!ids.contains(QString()));
            for (int u = 0; u < users; ++u)
                for (int n = 0; n < unknown; ++n)
                    QCOMPARE(charge(server, ids[u], QStringLiteral("8800009%1").arg(u * 100 + n, 5, 10, QLatin1Char('0'))), 2);
            // One user: five unknown numbers lock that user out. Many users: five users × four
            // numbers, 20 in all, lock out the fresh user too.
            checker = sameUser ? ids.first() : ids.last();
            QCOMPARE(charge(server, checker, "880000000101"), -1);
            if (sameUser) // the others still charge
                QCOMPARE(charge(server, ids.last(), "880000000102"), 3);
        }
        {
            DevServer server;
            // Restarted at 15:09, still within ten minutes of 15:00, so the lock holds across the
            // restart.
            QVERIFY(start(server, "15:09"));
            QCOMPARE(charge(server, checker, "880000000101"), -1);
        }
        DevServer server;
        // At 15:11 the ten minutes are over, and the same number charges.
        QVERIFY(start(server, "15:11"));
        QCOMPARE(charge(server, checker, "880000000101"), 3);
    }

    void ordersCouponsAndZeroPrice()
    {
        Client client(m_server);
        const QJsonObject login = client.login(kDemoPhone, kDemoPassword);
        const QString user = text(login["user"].toObject()["userId"]);
        QString bedroom; // the demo card in city 101
        // Picks the demo card in city 101; the last match wins.
        for (const auto &c : login["cards"].toArray())
            if (text(c.toObject()["cityId"]) == QLatin1String("101"))
                bedroom = text(c.toObject()["id"]);
        QVERIFY(!bedroom.isEmpty());

        // The server prices the order from its showings, whatever the client says.
        const QJsonObject paid = client.showing(2, 101);
        QVERIFY(!paid.isEmpty());
        const double price = paid["price"].toDouble();
        QVERIFY(price > 0);
        const QString entry = QStringLiteral("[%1, 101, %2]").arg(text(paid["castdetailId"]), bedroom);
        // The price sent is 0.00; the answer must carry the showing's own price.
        const QJsonObject created = client.order(user, {entry}, "0.00").first();
        QCOMPARE(created["errCode"].toInt(), 0);
        QCOMPARE(created["price"].toDouble(), price);
        const QString orderId = text(created["orderId"]);

        // The same showing on the same card again is a close showing, unless forced.
        QCOMPARE(client.order(user, {entry}, "0.00").first()["errCode"].toInt(), -3);

        // A zero-price settlement is refused while the order costs money.
        auto payZero = [&](const QString &order) {
            // Missing code reads as -99, so an answer without code still counts as nonzero.
            return QJsonDocument::fromJson(client.get("OrderAction_empowerPayZero", {{"orderId", order}, {"userId", user}}, false).body)
                .object()["code"].toInt(-99);
        };
        QVERIFY(payZero(orderId) != 0);
        // The order is still on the unpaid list after the refused zero-price settlement.
        const QJsonArray open = client.get("OrderAction_selectOrderByStatus", {{"userId", user}, {"status", "0"}})
                                    .first()["orders"].toArray();
        QVERIFY(std::any_of(open.begin(), open.end(), [&](const QJsonValue &o) { return text(o.toObject()["orderid"]) == orderId; }));

        // A coupon is spent once.
        auto spend = [&](const QString &order, const QString &zero) {
            return client.post("EpkBatchForApkAction_getProgrameInformation",
                               {{"evcnId", "880000000001"}, {"orderId", order}, {"zeroStatus", zero}})
                .object();
        };
        // A second order on the same showing, forced, for the spent-once check below.
        const QJsonObject second = client.order(user, {entry}, "0.00", true).first();
        QCOMPARE(second["errCode"].toInt(), 0);
        const QString secondId = text(second["orderId"]);
        // zeroStatus must match the price against the coupon's 10 yuan: "0" claims the coupon
        // covers all, "1" claims a rest remains. Above 10 the wrong claim "0" is refused with -1.
        // The next call, with the other flag, spends the coupon.
        QCOMPARE(spend(orderId, price > 10 ? "0" : "1")["errCode"].toInt(), price > 10 ? -1 : 0); // not enough to cover
        const QJsonObject spent = spend(orderId, price > 10 ? "1" : "0");
        QCOMPARE(spent["msgStatus"].toInt(), 3);
        // msgStatus 1 for the second order, whose coupon is already spent.
        QCOMPARE(spend(secondId, "1")["msgStatus"].toInt(), 1);
        const QJsonArray wallet = client.post("EpkBatchForApkAction_getEvcnInformationByUserId",
                                              {{"userId", user}, {"evcnId", "880000000001"}})
                                      .object()["evcnList"].toArray();
        // The coupon lookup shows the one coupon, marked used.
        QCOMPARE(wallet.size(), 1);
        QCOMPARE(wallet.first().toObject()["useStatus"].toInt(), 1);

        // A free showing settles at zero price.
        const QJsonObject free = client.showing(16, 101);
        // Movie 16 is free in city 101.
        QCOMPARE(free["price"].toDouble(), 0.0);
        const QJsonObject freeOrder =
            client.order(user, {QStringLiteral("[%1, 101, %2]").arg(text(free["castdetailId"]), bedroom)}, "0", true).first();
        QCOMPARE(freeOrder["errCode"].toInt(), 0);
        // The free order settles at zero price with code 0, and it shows up on the paid list.
        QCOMPARE(payZero(text(freeOrder["orderId"])), 0);
        const QJsonArray done = client.get("OrderAction_selectOrderByStatus", {{"userId", user}, {"status", "1"}})
                                    .first()["orders"].toArray();
        QVERIFY(std::any_of(done.begin(), done.end(),
                            [&](const QJsonValue &o) { return o.toObject()["orderid"] == freeOrder["orderId"]; }));
    }

    // A coupon is not spent on an order that owes nothing (a free showing): it would pay nothing
    // and be gone. The order settles at zero price as before.
    void noCouponOnAnOrderOwingNothing_data()
    {
        QTest::addColumn<QString>("zeroStatus");
        QTest::newRow("the coupon said to cover it") << "0";
        QTest::newRow("a rest said to remain") << "1";
    }
    void noCouponOnAnOrderOwingNothing()
    {
        QFETCH(QString, zeroStatus);
        // A fresh server, so that the demo coupon is unspent whatever earlier tests did.
        DevServer server; // the demo's coupons unspent
        QVERIFY(server.start());
        Client client(server);
        const QStringList order = client.newOrder(16); // free
        // newOrder formats the price with two decimals, so a free showing reads "0.00".
        QCOMPARE(order.value(3), QStringLiteral("0.00"));
        const QJsonObject spent = client.post("EpkBatchForApkAction_getProgrameInformation",
                                              {{"evcnId", "880000000001"}, {"orderId", order[1]}, {"zeroStatus", zeroStatus}})
                                      .object();
        QCOMPARE(spent["errCode"].toInt(), -1);
        QCOMPARE(spent["msg"].toString(), QStringLiteral("该订单无需使用电子券"));
        const QJsonObject coupon = client.post("EpkBatchForApkAction_getEvcnInformationByUserId", {{"userId", order[0]}, {"evcnId", "880000000001"}})
                                       .object()["evcnList"].toArray().first().toObject();
        // useStatus 0: the refused spend left the coupon unused.
        QCOMPARE(coupon["useStatus"].toInt(), 0);
        const QJsonObject settled = QJsonDocument::fromJson(
                                        client.get("OrderAction_empowerPayZero", {{"orderId", order[1]}, {"userId", order[0]}}, false).body)
                                        .object();
        QCOMPARE(settled["msg"].toString(), QStringLiteral("支付成功"));
    }

    // The merchant books only a notification Alipay signed, of a trade Alipay holds paid for this
    // order and this amount, with no value that could be cut into other pairs.
    void alipayNotifications_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("taken");
        // Each row changes a notification that Alipay signed and the merchant never got, then
        // posts it; taken says whether the merchant should accept it.
        QTest::newRow("as Alipay signed it") << "" << true;
        QTest::newRow("unsigned") << "unsigned" << false;
        QTest::newRow("signed with another key") << "key" << false;
        QTest::newRow("amount changed after signing") << "tampered" << false;
        QTest::newRow("signed, for another amount") << "fee" << false;
        // "chopped" sends the amount as another text of the same number; existing comment below
        // gives the example.
        QTest::newRow("signed, for the amount in other words") << "chopped" << true;
        QTest::newRow("signed, for a trade Alipay never charged") << "trade_no" << false;
        QTest::newRow("signed, for another order") << "out_trade_no" << false;
        QTest::newRow("signed, a value holding & and =") << "subject" << false;
        // An empty value is left out of the signed text: one before the signed status would stand
        // for it where the first value of a key is read.
        QTest::newRow("signed, a key given twice") << "twice" << false;
    }
    void alipayNotifications()
    {
        QFETCH(QString, change);
        QFETCH(bool, taken);
        Client client(m_server);
        // A fresh order on movie 2 that Alipay charged while its notification was dropped.
        const auto [order, notified] = client.chargedUnheard(2);
        QVERIFY(!notified.isEmpty());
        FormFields fields = notified;
        if (change == "unsigned") {
            // signedAnew with no key strips the signature.
            fields = signedAnew(fields, "");
        } else if (change == "key") {
            // A valid signature, but made with the merchant's key instead of Alipay's.
            fields = signedAnew(fields, "merchant_private.pem");
        } else if (change == "tampered") {
            // The signature stays, but the amount it covered is changed.
            setField(fields, "total_fee", "0.01");
        } else if (change == "twice") {
            // An empty trade_status put first. signedAnew leaves empty values out of the signed
            // text, so the original signature still fits, while a reader taking a key's first
            // value would see the empty status.
            fields.prepend(qMakePair(QStringLiteral("trade_status"), QString()));
        } else if (!change.isEmpty()) {
            const QString value = change == "fee"          ? QStringLiteral("0.01")
                                  : change == "chopped"    ? order[3].chopped(1) // "15.0" is 15.00
                                  : change == "trade_no"   ? QStringLiteral("2026121299999999999999")
                                  : change == "out_trade_no" ? client.newOrder(3, 1)[2]
                                                             : QStringLiteral("x&total_fee=0.01");
            // fee and chopped change total_fee; the other changes change the key the row names.
            setField(fields, change == "fee" || change == "chopped" ? QStringLiteral("total_fee") : change, value);
            // Signed again with Alipay's key, so only the content differs from what Alipay holds.
            fields = signedAnew(fields, "alipay_private.pem");
        }
        QCOMPARE(client.form("epg/alipay/notify", fields).body, taken ? QByteArray("success") : QByteArray("fail"));
        // Booked either way, for the order's price: by the notification, or, a refused one, by the
        // charge Alipay holds when the merchant lists the order.
        QVERIFY(client.paid(order[0], order[1]));
        QCOMPARE(client.listed(order[0], order[1], "1")["payPrice"].toDouble(), order[3].toDouble());
        if (!taken)
            return;
        // Sent again, it is answered as the first time and changes nothing; another trade of the
        // paid order is refused.
        const QJsonValue paidBefore = client.get("OrderAction_selectOrderByStatus", {{"userId", order[0]}, {"status", "1"}}).first()["orders"];
        // The same notification again answers success, as the first time.
        QCOMPARE(client.form("epg/alipay/notify", fields).body, QByteArray("success"));
        // A new trade number, properly signed, for an order already paid, is refused.
        setField(fields, "trade_no", "2026121299999999999999");
        QCOMPARE(client.form("epg/alipay/notify", signedAnew(fields, "alipay_private.pem")).body, QByteArray("fail"));
        QCOMPARE(client.get("OrderAction_selectOrderByStatus", {{"userId", order[0]}, {"status", "1"}}).first()["orders"], paidBefore);
    }

    // A subject that holds "&total_fee=...": Alipay takes no such order, and a notification signed
    // for 0.01 with it cannot be cut into one for the whole amount.
    void alipayNotificationCannotBeRecut()
    {
        Client client(m_server);
        const QStringList order = client.newOrder(2, 1);
        // A tail that reads like further pairs when the subject is joined into "k=v&k=v" text.
        const QString tail = "&total_fee=" + order[3] + "&trade_no=0&trade_status=TRADE_SUCCESS&zz=1";
        const QString orderString = client.signedTrade(order[0], order[1], "merchant_private.pem", "x" + tail);
        // Alipay refuses an order whose subject holds this tail.
        QCOMPARE(client.payAlipay(orderString), QStringList({"4000", "订单信息有误"}));

        // A notification signed for 0.01 whose subject holds the tail. Sorted and joined, its text
        // is notify_id, out_trade_no, subject=x, total_fee=<whole amount>, trade_no=0,
        // trade_status and zz=1, followed by the 0.01 pairs.
        const FormFields signedFor001 = signedAnew({{"notify_id", "1"}, {"out_trade_no", order[2]}, {"subject", "x" + tail},
                                                    {"total_fee", "0.01"}, {"trade_no", "2026121200000000000001"},
                                                    {"trade_status", "TRADE_SUCCESS"}},
                                                   "alipay_private.pem");
        // The same signed text cut differently: subject "x", the whole amount as total_fee, and
        // everything after zz= as one value. Sorted, it joins into exactly the text signed for
        // 0.01.
        FormFields recut{{"notify_id", "1"}, {"out_trade_no", order[2]}, {"subject", "x"}, {"total_fee", order[3]},
                         {"trade_no", "0"}, {"trade_status", "TRADE_SUCCESS"},
                         {"zz", "1&total_fee=0.01&trade_no=2026121200000000000001&trade_status=TRADE_SUCCESS"}};
        // The last two pairs of the signed 0.01 notification are its sign and sign_type.
        recut.append(signedFor001.mid(signedFor001.size() - 2)); // the signature of the 0.01 text
        // Re-signing the recut fields gives the same signature, which proves that both cut into
        // one text.
        QCOMPARE(signedAnew(recut, "alipay_private.pem").value(recut.size() - 2), signedFor001.value(signedFor001.size() - 2));
        // Still refused, because a value holding & and = is rejected; the order stays unpaid.
        QCOMPARE(client.form("epg/alipay/notify", recut).body, QByteArray("fail"));
        QVERIFY(!client.paid(order[0], order[1]));
    }

    // Alipay charges an order once, only while the merchant holds it unpaid; UnionPay does not
    // settle an order Alipay charged.
    void oneChargePerOrder_data()
    {
        QTest::addColumn<QString>("road");
        // Alipay's answer to the second payment; a column comment names it.
        QTest::addColumn<QStringList>("second");   // Alipay's answer to the second payment
        // How many alipay/notify requests the log holds at the end.
        QTest::addColumn<int>("notifications");
        const QStringList paid{"4000", QStringLiteral("该订单已支付")};
        QTest::newRow("the same order string paid twice") << "same" << paid << 1;
        QTest::newRow("another trade of the order paid after the first") << "another" << paid << 1;
        QTest::newRow("a trade left open, the order paid by UnionPay") << "unionpay" << paid << 0;
        QTest::newRow("charged, the merchant not told, then UnionPay") << "unheard" << paid << 2;
    }
    void oneChargePerOrder()
    {
        QFETCH(QString, road);
        QFETCH(QStringList, second);
        QFETCH(int, notifications);
        Client client(m_server);
        QVERIFY(m_server.clearRequests());
        // Movie 9, second time, so no earlier test's order interferes.
        const QStringList order = client.newOrder(9, 1);
        const QString orderString = client.signedTrade(order[0], order[1]);
        // Only the "another" road signs a second, separate trade of the same order.
        const QString other = road == "another" ? client.signedTrade(order[0], order[1]) : orderString;
        // Issued before any payment, for the UnionPay roads.
        const QString tn = client.receiver(order[0], order[1], order[3])["tn"].toString();
        QVERIFY(!tn.isEmpty());
        // Alipay charges and the notification is dropped; it still counts in the log.
        if (road == "unheard")
            QVERIFY(!client.chargeUnheard(order).isEmpty());
        if (road == "same" || road == "another") {
            // The first Alipay payment succeeds on these two roads.
            QCOMPARE(client.payAlipay(orderString).value(0), "9000");
        } else {
            const QJsonObject bank = client.form("services/unionpay/pay", {{"tn", tn}, {"choice", "success"}}).object();
            // On the unheard road the merchant already booked Alipay's held charge, so UnionPay's
            // settlement fails.
            QCOMPARE(bank["code"].toString(), road == "unionpay" ? "success" : "fail"); // Alipay's charge booked instead
        }
        // Refused, nothing charged; a charge the merchant had not heard of is told again.
        QCOMPARE(client.payAlipay(other), second);
        QVERIFY(client.paid(order[0], order[1]));
        // Same and another: one notification. UnionPay: none. Unheard: the dropped one and the one
        // sent again when the second payment was refused.
        QCOMPARE(m_server.requestsOf("alipay/notify").size(), notifications);
    }

    // Alipay charges the buyer, and the notification is lost. Before the merchant answers for or
    // changes the unpaid order, it books the charge Alipay holds (else: the order cancelled under
    // the charge, paid again by a coupon, or its coupon given back at the run-out so that the
    // charge no longer fits); the services' trades outlive a restart. The lost notification, sent
    // again, is taken: the order is paid once, with what was charged.
    void heldChargeIsBookedFirst_data()
    {
        QTest::addColumn<QString>("road");
        // Empty msg means the road answers nothing that is checked.
        QTest::addColumn<QString>("msg"); // what the merchant answers on that road
        QTest::newRow("a cancel") << "cancel" << QStringLiteral("已支付的订单不能取消");
        QTest::newRow("a coupon spent") << "coupon" << QStringLiteral("订单已支付");
        QTest::newRow("the Alipay trade parameters") << "alipay" << QStringLiteral("订单已支付");
        QTest::newRow("a UnionPay number") << "receiver" << QStringLiteral("订单已支付");
        QTest::newRow("the unpaid list") << "list" << QString();
        QTest::newRow("a restart, then a UnionPay number issued before") << "restart" << QStringLiteral("交易已失效");
        QTest::newRow("the rest charged, then the run-out") << "runout" << QString();
    }
    void heldChargeIsBookedFirst()
    {
        QFETCH(QString, road);
        QFETCH(QString, msg);
        // A server of its own with --demo on its own database, so restarts and the demo coupon are
        // the test's alone.
        LaterServer later({"--demo"});
        QVERIFY(later.at(0).port());
        Client client(later.server());
        const QString coupon = QStringLiteral("880000000001"); // 10 yuan
        // A movie above 10 yuan, so a rest remains after the coupon.
        const QStringList order = client.newOrder(client.movieAboveTenYuan()); // a rest remains after the coupon
        auto listed = [&](const QString &status) { return client.listed(order[0], order[1], status); };
        // Issued before the charge; the restart road pays it afterwards.
        const QString tn = road == "restart" ? client.receiver(order[0], order[1], order[3])["tn"].toString() : QString();
        QString charged = order[3];
        int runOut = 0; // minutes from now to the showing's start
        if (road == "runout") {
            // On the run-out road the coupon is spent first, so the charged amount is the rest.
            charged = client.spendCoupon(coupon, order[1])["rest"].toString();
            // Minutes from the fixed moment to the showing's start, at which the restart below
            // lets the order run out.
            runOut = int(FixedNow::moment().secsTo(client.showingStart(order[0], order[1])) / 60);
            QVERIFY(runOut > 0);
        }
        // Alipay charges the order, and the notification is dropped.
        const FormFields notified = client.chargeUnheard(order);
        QVERIFY(!notified.isEmpty());

        QJsonObject answer;
        if (road == "cancel") {
            answer = client.post("EpkBatchForApkAction_orderCancelForEvcn", {{"orderId", order[1]}}).object();
        } else if (road == "coupon") {
            answer = client.spendCoupon(coupon, order[1]);
        } else if (road == "alipay") {
            answer = QJsonDocument::fromJson(
                         client.get("PayAction_alipay", {{"orderId", order[1]}, {"programeId", "1"}, {"userId", order[0]}}, false).body)
                         .object();
        } else if (road == "receiver") {
            answer = client.receiver(order[0], order[1], order[3]);
        } else if (road == "restart") {
            // Restarted a minute later on the same database; the old UnionPay number is refused.
            later.at(1);
            answer = client.form("services/unionpay/pay", {{"tn", tn}, {"choice", "success"}}).object();
            QCOMPARE(answer["code"].toString(), "fail");
        } else if (road == "runout") {
            // Restarted as the showing begins, when an unpaid order would run out and give its
            // coupon back.
            later.at(runOut);
        }
        if (!msg.isEmpty())
            QCOMPARE(answer["msg"].toString(), msg);
        const QJsonObject wallet = client.post("EpkBatchForApkAction_getEvcnInformationByUserId", {{"userId", order[0]}, {"evcnId", coupon}})
                                       .object()["evcnList"].toArray().first().toObject();
        // The coupon stays spent on the run-out road, where it paid part of the charge; on the
        // other roads it was never spent.
        QCOMPARE(wallet["useStatus"].toInt(), road == "runout" ? 1 : 0); // not given back from under the charge
        QVERIFY(listed("0").isEmpty());
        // Booked for what Alipay charged: the whole price, or the rest after the coupon.
        QCOMPARE(listed("1")["payPrice"].toDouble(), charged.toDouble());
        // The lost notification, sent again, is taken and changes nothing.
        QCOMPARE(client.form("epg/alipay/notify", notified).body, QByteArray("success"));
        QCOMPARE(listed("1")["payPrice"].toDouble(), charged.toDouble());
    }

    // UnionPay waits 8 seconds for the merchant's answer to a settlement. A merchant that answers
    // later settles the number still: UnionPay settles again before it answers, and the repeated
    // settlement is answered as the first, so both sides agree that it was paid.
    void unionPaySettlesAgainWithoutAnAnswer()
    {
        DevServer server;
        QVERIFY(server.start());
        Client client(server);
        const QStringList order = client.newOrder(5, 1);
        const QString tn = client.receiver(order[0], order[1], order[3])["tn"].toString();
        QVERIFY(!tn.isEmpty());
        // Holds the merchant's settle answer for 9 s, past UnionPay's 8 s wait, once.
        QVERIFY(server.injectFault("unionpay/settle", "delay", 9000, 1));
        const QJsonObject told = client.form("services/unionpay/pay", {{"tn", tn}, {"choice", "success"}}).object();
        QCOMPARE(told["code"].toString(), "success");
        // Two settle requests: the held one and the repeat UnionPay sends before it answers.
        QCOMPARE(server.requestsOf("unionpay/settle").size(), 2);
        QVERIFY(client.paid(order[0], order[1]));
    }

    // A coupon spent on an order that runs out unpaid is back in the wallet, whole, from the
    // moment the order's showing begins (the server restarted on the same database, later).
    void couponOfARunOutOrderComesBack_data()
    {
        // Minutes from the showing's start to the restart's clock.
        QTest::addColumn<int>("minutesAfterStart");
        QTest::addColumn<bool>("back");
        QTest::newRow("a minute before the showing") << -1 << false;
        QTest::newRow("as the showing begins") << 0 << true;
        QTest::newRow("two days later") << 2 * 24 * 60 << true;
    }
    void couponOfARunOutOrderComesBack()
    {
        QFETCH(int, minutesAfterStart);
        QFETCH(bool, back);
        // A database of its own, so the restart below finds the order and the spent coupon.
        QTemporaryDir dir;
        const QString db = dir.filePath("state.db");
        DevServer server;
        QVERIFY(server.start({"--demo", "--db", db}));
        Client client(server);
        // Above 10 yuan, so the coupon leaves a rest and the order stays unpaid.
        const int movie = client.movieAboveTenYuan(); // the coupon leaves the order unpaid
        const QStringList order = client.newOrder(movie);
        const QJsonObject spent = client.spendCoupon("880000000001", order[1]);
        QCOMPARE(spent["msgStatus"].toInt(), 3);
        const QDateTime start = client.showingStart(order[0], order[1]);
        QVERIFY(start.isValid());
        // Stopped, then started again with the clock moved relative to the showing's start.
        server.stop();

        // Minute precision: the start plus minutesAfterStart × 60 s.
        QVERIFY(server.start({"--demo", "--db", db, "--today", start.addSecs(60 * minutesAfterStart).toString("yyyy-MM-ddTHH:mm")}));
        auto coupon = [&] {
            return client.post("EpkBatchForApkAction_getEvcnInformationByUserId", {{"userId", order[0]}, {"evcnId", "880000000001"}})
                .object()["evcnList"].toArray().first().toObject();
        };
        // useStatus 0 when back in the wallet, 1 while still spent.
        QCOMPARE(coupon()["useStatus"].toInt(), back ? 0 : 1);
        // The use time is cleared when the coupon comes back.
        QCOMPARE(coupon()["evcnUsetime"].toString().isEmpty(), back);
        // Back whole, at 10 yuan.
        QCOMPARE(coupon()["epkPerval"].toDouble(), 10.0);
        const QJsonArray unpaid = client.get("OrderAction_selectOrderByStatus", {{"userId", order[0]}, {"status", "0"}})
                                      .first()["orders"].toArray();
        for (const auto &o : unpaid)
            if (text(o.toObject()["orderid"]) == order[1])
                QCOMPARE(o.toObject()["evcnPrice"].toDouble(), back ? 0.0 : 10.0);
        if (!back)
            return;
        // Spent again on an order still to come, for its whole value.
        const QStringList next = client.newOrder(movie);
        const QJsonObject again = client.spendCoupon("880000000001", next[1]);
        QCOMPARE(again["msgStatus"].toInt(), 3);
        // The new order's rest is its price less 10, not below 0. Example: "15.00" leaves 5.
        QCOMPARE(again["rest"].toString().toDouble(), qMax(0.0, next[3].toDouble() - 10));
    }

    // Without Alipay's public key the merchant takes no notification at all.
    void noAlipayKeyNoNotification()
    {
        DevServer keyless;
        // An empty public key, so no notification can be checked.
        QVERIFY(keyless.start({"--demo", "--alipay-public-key", ""}));
        Client client(keyless);
        const QStringList order = client.newOrder(2, 1);
        // Neither a notification signed with Alipay's key nor an unsigned one is taken.
        QCOMPARE(client.form("epg/alipay/notify", notification(order[2], order[3], "alipay_private.pem")).body, QByteArray("fail"));
        QCOMPARE(client.form("epg/alipay/notify", notification(order[2], order[3], "")).body, QByteArray("fail"));
        QVERIFY(!client.paid(order[0], order[1]));
    }

    // The Alipay side takes only orders the merchant signed; paying posts one notification.
    void alipayServicePays_data()
    {
        QTest::addColumn<QString>("tampering");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("status");
        // status "" means the trade service refuses the order string before any trade exists.
        QTest::newRow("paid") << "" << "pay" << "9000";
        QTest::newRow("cancelled") << "" << "cancel" << "6001";
        QTest::newRow("failed") << "" << "fail" << "4000";
        QTest::newRow("signed with another key") << "key" << "pay" << "";
        QTest::newRow("amount changed after signing") << "amount" << "pay" << "";
        QTest::newRow("not signed") << "unsigned" << "pay" << "";
    }
    void alipayServicePays()
    {
        QFETCH(QString, tampering);
        QFETCH(QString, choice);
        QFETCH(QString, status);
        Client client(m_server);
        // Cleared so that the notification count at the end is this test's alone.
        m_server.clearRequests();
        const QStringList order = client.newOrder(2, 1);
        // The "key" row signs with Alipay's key instead of the merchant's.
        QString orderString = client.signedTrade(order[0], order[1], tampering == "key" ? "alipay_private.pem" : "merchant_private.pem");
        if (tampering == "amount")
            orderString.replace(QRegularExpression("total_fee=\"[^\"]*\""), "total_fee=\"0.01\"");
        else if (tampering == "unsigned")
            orderString = orderString.left(orderString.indexOf("&sign=\""));
        const QJsonObject trade = client.form("services/alipay/trade", {{"order", orderString}}).object();
        if (status.isEmpty()) {
            QCOMPARE(trade["resultStatus"].toString(), "4000");
            // A refused order string has no trade id.
            QVERIFY(trade["trade"].isUndefined());
            return;
        }
        // The trade carries the order's price as text.
        QCOMPARE(trade["total_fee"].toString(), order[3]);
        const QString id = trade["trade"].toString();
        const QJsonObject result = client.form("services/alipay/pay", {{"trade", id}, {"choice", choice}}).object();
        QCOMPARE(result["resultStatus"].toString(), status);
        QCOMPARE(client.paid(order[0], order[1]), status == "9000");
        // The choice sent again is answered as the first time; nothing more is posted.
        QCOMPARE(client.form("services/alipay/pay", {{"trade", id}, {"choice", "pay"}}).object(), result);
        // One notification only for a paid trade; cancelled or failed trades post none.
        QCOMPARE(m_server.requestsOf("alipay/notify").size(), status == "9000" ? 1 : 0);
    }

    void unionPaySettlement()
    {
        Client client(m_server);
        m_server.clearRequests();
        const QStringList order = client.newOrder(5, 1);
        // A UnionPay number is only issued for the order's own amount.
        QCOMPARE(client.receiver(order[0], order[1], "0.01")["errCode"].toInt(), -1); // not the order's amount
        const QString tn = client.receiver(order[0], order[1], order[3])["tn"].toString();
        QVERIFY(!tn.isEmpty());
        // The trade query shows the amount of the number.
        QCOMPARE(client.plainGet("services/unionpay/trade?tn=" + tn).object()["amount"].toString(), order[3]);

        // Settlements the bank did not sign are refused.
        const QJsonObject bare = client.form("epg/unionpay/settle", {{"tn", tn}, {"result", "success"}}).object();
        QCOMPARE(bare["msg"].toString(), QStringLiteral("交易验证失败"));
        const QJsonObject forged =
            client.form("epg/unionpay/settle", {{"tn", tn}, {"result", "success"}, {"amount", order[3]}, {"signature", QString(64, u'0')}})
                .object();
        QCOMPARE(forged["msg"].toString(), QStringLiteral("交易验证失败"));
        QVERIFY(!client.paid(order[0], order[1]));

        // Paid through the UnionPay side: it settles with the merchant once.
        QCOMPARE(client.form("services/unionpay/pay", {{"tn", tn}, {"choice", "success"}}).object()["code"].toString(), "success");
        QVERIFY(client.paid(order[0], order[1]));
        const QList<QJsonObject> settled = m_server.requestsOf("unionpay/settle");
        // Three: the two refused settlements the test posted and the bank's one.
        QCOMPARE(settled.size(), 3);
        // The bank's settlement sent again is answered as the first time and changes nothing.
        FormFields again;
        // The last entry is the bank's settlement; it is replayed with its exact fields.
        const QJsonObject fields = settled.last()["fields"].toObject();
        for (const auto &key : settled.last()["fieldOrder"].toArray())
            again.append(qMakePair(key.toString(), fields[key.toString()].toString()));
        const QJsonObject first = client.form("epg/unionpay/settle", again).object();
        QCOMPARE(first["errCode"].toInt(), 0);
        // The answer names the order that was settled.
        QCOMPARE(first["orderId"].toInt(), order[1].toInt());
        // A repeat is answered as the first time.
        QCOMPARE(client.form("epg/unionpay/settle", again).object(), first);
        // Paying the number again with choice "fail" still answers success, and the order stays
        // paid.
        QCOMPARE(client.form("services/unionpay/pay", {{"tn", tn}, {"choice", "fail"}}).object()["code"].toString(), "success");
        QVERIFY(client.paid(order[0], order[1]));
    }

    // A transaction number dies when a newer one is issued for the order, and it settles only the
    // amount the order still costs.
    void unionPayNumbersThatNoLongerHold_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("msg");
        QTest::newRow("a newer number for the order") << "renewed" << QStringLiteral("交易已失效");
        QTest::newRow("a coupon spent on the order since") << "coupon" << QStringLiteral("支付金额与订单不符");
    }
    void unionPayNumbersThatNoLongerHold()
    {
        QFETCH(QString, change);
        QFETCH(QString, msg);
        // A fresh server, so that the demo coupon is unspent.
        DevServer server; // the demo's coupon unspent
        QVERIFY(server.start());
        Client client(server);
        const QStringList order = client.newOrder(6, 1); // 15 yuan or more: a 10-yuan coupon leaves a rest
        const QString tn = client.receiver(order[0], order[1], order[3])["tn"].toString();
        QVERIFY(!tn.isEmpty());
        QString newer;
        if (change == "renewed") {
            // A second UnionPay number for the same order, which must void the first.
            newer = client.receiver(order[0], order[1], order[3])["tn"].toString();
            QVERIFY(!newer.isEmpty() && newer != tn);
        } else {
            QVERIFY(order[3].toDouble() > 10);
            const QJsonObject spent = client.spendCoupon("880000000001", order[1]);
            QCOMPARE(spent["msgStatus"].toInt(), 3);
        }
        const QJsonObject told = client.form("services/unionpay/pay", {{"tn", tn}, {"choice", "success"}}).object();
        // The old number fails with the row's message.
        QCOMPARE(told["code"].toString(), "fail");
        QCOMPARE(told["msg"].toString(), msg);
        QVERIFY(!client.paid(order[0], order[1]));
        if (!newer.isEmpty()) {
            // The newer number still settles.
            QCOMPARE(client.form("services/unionpay/pay", {{"tn", newer}, {"choice", "success"}}).object()["code"].toString(), "success");
            QVERIFY(client.paid(order[0], order[1]));
        }
    }

    void echoedTextIsEscaped_data()
    {
        QTest::addColumn<QString>("vid");
        QTest::addColumn<QString>("shown");
        QTest::newRow("script") << "<script>alert(1)</script>" << "&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::newRow("attribute") << "\"><img src=x onerror=alert(1)>" << "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;";
        // & and ' are escaped too: "&amp;'x'" shows as "&amp;amp;&#39;x&#39;".
        QTest::newRow("entity and quote") << "&amp;'x'" << "&amp;amp;&#39;x&#39;";
    }
    void echoedTextIsEscaped()
    {
        QFETCH(QString, vid);
        QFETCH(QString, shown);
        Client client(m_server);
        QNetworkAccessManager manager;
        // The id is percent-encoded into the path and decoded by the server before it shows it.
        const QByteArray url = m_server.root().toUtf8() + "pages/trailer/id_" + vid.toUtf8().toPercentEncoding() + ".html";
        const Answer page = client.send(manager.get(QNetworkRequest(QUrl::fromEncoded(url))));
        QCOMPARE(page.status, 200);
        const QString body = QString::fromUtf8(page.body);
        QVERIFY2(body.contains(QStringLiteral("<p>预告片 ") + shown + QStringLiteral("</p>")), qPrintable(body));
        // The raw id does not show up anywhere in the page.
        QVERIFY(!body.contains(vid));
    }

    // One range is served; a request of more gets the whole answer once, not a copy per range.
    void atMostOneRange_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        // "bytes=0-" and 500 more ",0-" make 501 ranges, each asking for the whole resource.
        QByteArray many = "bytes=0-";
        for (int i = 0; i < 500; ++i)
            many += ",0-";
        // One range is served as 206 with the first ten bytes.
        QTest::newRow("a picture, one range") << "pics/poster_1.png" << QByteArray("bytes=0-9") << 206;
        QTest::newRow("a picture, two ranges") << "pics/poster_1.png" << QByteArray("bytes=0-9,20-29") << 200;
        QTest::newRow("a picture, many whole ranges") << "pics/poster_1.png" << many << 200;
        QTest::newRow("an action, many whole ranges") << "epg/ProCityAction_listPro.action?auth=%7B%7D" << many << 200;
    }
    void atMostOneRange()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        Client client(m_server);
        const QByteArray whole = client.plainGet(path).body;
        QVERIFY(whole.size() > 30);
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(m_server.root() + path));
        request.setRawHeader("Range", range);
        const Answer ranged = client.send(manager.get(request));
        QCOMPARE(ranged.status, status);
        // 206 returns bytes 0 to 9; any other answer must be the whole body once.
        QCOMPARE(ranged.body, status == 206 ? whole.left(10) : whole);
    }

    // Requests the server does not take are answered at once, not after waiting for what was announced.
    void answeredAtOnce_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("drip");
        QTest::addColumn<int>("status");
        const QByteArray host = "Host: 127.0.0.1\r\n";
        QByteArray manyLines;
        for (int i = 0; i < 1000; ++i)
            manyLines += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(100, 'a') + "\r\n";
        // A 1 MB query gives 414.
        QTest::newRow("1 MB query") << "GET /epg/ProCityAction_listPro.action?auth=" + QByteArray(1 << 20, 'a') + " HTTP/1.1\r\n"
                                           + host + "\r\n"
                                    << false << 414;
        // One 100 KB header line gives 400.
        QTest::newRow("100 KB header line") << "GET /epg/ProCityAction_listPro.action HTTP/1.1\r\n" + host + "X-Big: "
                                                   + QByteArray(100000, 'a') + "\r\n\r\n"
                                            << false << 400;
        // 1000 filler lines of over 100 bytes each, more than 100 KB of headers, give 431.
        QTest::newRow("100 KB of header lines") << "GET /epg/ProCityAction_listPro.action HTTP/1.1\r\n" + host + manyLines + "\r\n"
                                                << false << 431;
        // Drip keeps the body coming, so the 413 must arrive without the server waiting for the
        // body.
        QTest::newRow("too large Content-Length") << "POST /epg/ProCityAction_listPro HTTP/1.1\r\n" + host
                                                         + "Content-Length: 99999999999\r\n\r\n"
                                                  << true << 413;
        QTest::newRow("negative Content-Length") << "POST /epg/ProCityAction_listPro HTTP/1.1\r\n" + host
                                                        + "Content-Length: -5\r\n\r\n"
                                                 << true << 400;
        QTest::newRow("Content-Length not a number") << "POST /epg/ProCityAction_listPro HTTP/1.1\r\n" + host
                                                            + "Content-Length: 12abc\r\n\r\n"
                                                     << true << 400;
        // A GET with a body past 64 KiB.
        QTest::newRow("GET with a body past 64 KiB") << "GET /epg/ProCityAction_listPro.action HTTP/1.1\r\n" + host
                                                            + "Content-Length: 100000\r\n\r\n"
                                                     << true << 413;
        // A chunked GET is refused at once.
        QTest::newRow("chunked GET") << "GET /epg/ProCityAction_listPro.action HTTP/1.1\r\n" + host
                                             + "Transfer-Encoding: chunked\r\n\r\n1000\r\n"
                                      << true << 413;
        QTest::newRow("GET with a too large body") << "GET /epg/ProCityAction_listPro.action HTTP/1.1\r\n" + host
                                                          + "Content-Length: 99999999999\r\n\r\n"
                                                   << true << 413;
        // A body holds at most an avatar (2 MB) with room to spare, and a form far more fields than any the app sends.
        QTest::newRow("Content-Length past an avatar's room") << "POST /epg/ProCityAction_listPro HTTP/1.1\r\n" + host
                                                                   + "Content-Length: 5000000\r\n\r\n"
                                                            << true << 413;
        // A multipart body of parts fields, each named fN with value v.
        auto form = [&host](int parts) {
            QByteArray body;
            for (int i = 0; i < parts; ++i)
                body += "--b0undary\r\nContent-Disposition: form-data; name=\"f" + QByteArray::number(i) + "\"\r\n\r\nv\r\n";
            body += "--b0undary--\r\n";
            return "POST /epg/ProCityAction_listPro HTTP/1.1\r\n" + host
                   + "Content-Type: multipart/form-data; boundary=b0undary\r\nContent-Length: " + QByteArray::number(body.size())
                   + "\r\n\r\n" + body;
        };
        // 1000 parts are taken; 1001 are refused.
        QTest::newRow("form of 1000 parts") << form(1000) << false << 200;
        QTest::newRow("form of 1001 parts") << form(1001) << false << 413;
        // "f=v" plus 1000 more fields make 1001.
        QByteArray fields = "f=v";
        for (int i = 0; i < 1000; ++i)
            fields += "&f" + QByteArray::number(i) + "=v";
        QTest::newRow("url-encoded form of 1001 fields")
            << "POST /epg/ProCityAction_listPro HTTP/1.1\r\n" + host + "Content-Type: application/x-www-form-urlencoded\r\n"
                   + "Content-Length: " + QByteArray::number(fields.size()) + "\r\n\r\n" + fields
            << false << 413;
        // The chunk size line is hexadecimal, as in HTTP chunked coding, so 2000000 announces 32
        // MiB; 17 MiB of data follows.
        QTest::newRow("chunked body over the cap") << "POST /epg/ProCityAction_listPro HTTP/1.1\r\n" + host
                                                          + "Transfer-Encoding: chunked\r\n\r\n2000000\r\n"
                                                          + QByteArray(17 << 20, 'a')
                                                   << true << 413;
        // PUT is refused with 405 whatever its body.
        QTest::newRow("chunked body of a PUT") << "PUT /epg/ProCityAction_listPro HTTP/1.1\r\n" + host
                                                      + "Transfer-Encoding: chunked\r\n\r\n2000000\r\n"
                                               << true << 405;
        // A control POST with no body at all is answered.
        QTest::newRow("clearing the log without a body") << "POST /control/requests/clear HTTP/1.1\r\n" + host + "\r\n"
                                                         << false << 200;
    }
    void answeredAtOnce()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, drip);
        QFETCH(int, status);
        // rawStatus gives -1 without a connection and 0 without a status line, neither of which
        // matches any row.
        QCOMPARE(rawStatus(m_server.port(), request, drip), status);
    }

    // Clients that hold their connection (sending a header line now and then, or waiting for a
    // delayed answer) do not keep an unrelated request waiting.
    void othersAreServedMeanwhile_data()
    {
        QTest::addColumn<bool>("delayed");
        QTest::newRow("slow senders") << false;
        QTest::newRow("delayed answers") << true;
    }
    void othersAreServedMeanwhile()
    {
        QFETCH(bool, delayed);
        // Runs even if a check returns early, so a delay fault never outlives this test.
        const auto cleanup = qScopeGuard([this] { m_server.clearFaults(); });
        if (delayed)
            QVERIFY(m_server.injectFault("ProgrameAction_selectPromImgs", "delay", 5000));
        // Each connection first has a request answered, so the server has surely taken it up
        // (connections made faster than it accepts them may wait in the kernel instead).
        std::vector<std::unique_ptr<QTcpSocket>> held;
        // Sixty connections, more than a pool of a few dozen workers would hold.
        for (int i = 0; i < 60; ++i) { // more connections than a pool of a few dozen workers
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, m_server.port());
            QVERIFY(socket->waitForConnected(5000));
            // An answered request first, which proves the server took the connection up.
            QVERIFY2(answered(*socket, "GET /epg/ProCityAction_listPro.action?auth=%7B%7D HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
                     qPrintable(QStringLiteral("connection %1 was not served").arg(i)));
            // Then the held request: half a header for slow senders, or a delayed action for the
            // other row.
            socket->write(delayed ? "GET /epg/ProgrameAction_selectPromImgs?auth=%7B%7D&info=%7B%7D HTTP/1.1\r\n"
                                    "Host: 127.0.0.1\r\n\r\n"
                                  : "GET /epg/ProCityAction_listPro.action HTTP/1.1\r\n");
            QVERIFY(socket->waitForBytesWritten(5000));
            held.push_back(std::move(socket));
        }
        QTimer drip;
        int line = 0;
        // One more header line per socket every 100 ms, so the slow senders never finish their
        // headers and never go idle.
        connect(&drip, &QTimer::timeout, this, [&] {
            ++line;
            for (auto &socket : held)
                socket->write("X-Slow-" + QByteArray::number(line) + ": 1\r\n");
        });
        if (!delayed)
            drip.start(100);

        Client client(m_server);
        // An unrelated request is served while all sixty connections are held.
        const Answer a = client.get("ProgrameAction_selectHot", {{"version", "new"}});
        QCOMPARE(a.status, 200);
        QCOMPARE(a.object()["errCode"].toInt(), 0);
        for (auto &socket : held)
            QCOMPARE(socket->bytesAvailable(), 0); // still unanswered
    }

    // A request held by a delay is being handled until its hold is over and it was handled: a test
    // waits for none before it reads or resets what such a request may still change.
    void heldRequestsCountAsHandled()
    {
        const auto cleanup = qScopeGuard([this] { m_server.clearFaults(); });
        // Waits for whatever earlier tests left held, so the count starts at zero.
        QVERIFY(m_server.waitUntilHandled());   // what earlier tests left held
        // Holds the next request of that action for 3 s, once.
        QVERIFY(m_server.injectFault("ProCityAction_listPro", "delay", 3000, 1));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /epg/ProCityAction_listPro.action?auth=%7B%7D HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QVERIFY(socket.waitForBytesWritten(5000));
        // Counted from before the hold until after it: seen before the answer comes.
        bool counted = false;
        // Polls every 10 ms until the server reports one request handled, the answer arrives or
        // the connection drops.
        while (!counted && socket.bytesAvailable() == 0 && socket.state() == QAbstractSocket::ConnectedState) {
            counted = m_server.handling() == 1;
            if (!counted)
                socket.waitForReadyRead(10);
        }
        QVERIFY(counted);
        // Waits until the held request has been handled, after which none is left.
        QVERIFY(m_server.waitUntilHandled());
        QCOMPARE(m_server.handling(), 0);
        // The held request still gets its normal answer.
        QVERIFY(socket.bytesAvailable() > 0 || socket.waitForReadyRead(5000));
        QVERIFY(socket.readAll().startsWith("HTTP/1.1 200"));
    }

    // Bodies in flight share a bounded pool: clients that hold back large bodies get 503 once
    // it is spent, while small requests are still served.
    void largeBodiesShareABoundedPool()
    {
        // 14 clients each announce 4,000,000 bytes and send 2,500,000, so about 35 MB would be in
        // flight.
        constexpr int kClients = 14;
        const QByteArray head = "POST /epg/EpkBatchForApkAction_evcnRecharge HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/octet-stream\r\nContent-Length: 4000000\r\n\r\n";
        std::vector<std::unique_ptr<QTcpSocket>> held;
        QList<QByteArray> heard(kClients);
        for (int i = 0; i < kClients; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, m_server.port());
            QVERIFY(socket->waitForConnected(5000));
            // Collects each client's answer separately by index.
            connect(socket.get(), &QTcpSocket::readyRead, this, [&heard, i, s = socket.get()] { heard[i] += s->readAll(); });
            socket->write(head + QByteArray(2500000, 'a')); // the rest held back
            held.push_back(std::move(socket));
        }
        // Held back, not stopped: a byte now and then keeps each connection from timing out.
        QTimer drip;
        // One byte per 200 ms per connection, so none times out.
        connect(&drip, &QTimer::timeout, this, [&] {
            for (auto &socket : held)
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write("a");
        });
        drip.start(200);
        auto refused = [&] {
            return std::count_if(heard.begin(), heard.end(), [](const QByteArray &h) { return h.startsWith("HTTP/1.1 503"); });
        };
        // At least one client is refused with 503 within 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(refused() >= 1, 20000);
        // No client gets any answer other than 503; none of the held bodies was completed.
        QVERIFY(std::none_of(heard.begin(), heard.end(), [](const QByteArray &h) { return !h.isEmpty() && !h.startsWith("HTTP/1.1 503"); }));
        Client client(m_server);
        // A small request is still served while the pool is spent.
        const Answer small = client.post("EpkBatchForApkAction_getEvcnInformationByUserId", {{"userId", "1"}});
        QCOMPARE(small.status, 200);
        QCOMPARE(small.object()["errCode"].toInt(), 0);
    }

    // A body refused before all of it was read ends its connection: the server does not go on
    // reading the rest as the next request.
    void refusedBodyEndsTheConnection_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("status");
        // Content-Length past the cap gives 413.
        QTest::newRow("announced past the cap") << QByteArray("POST /epg/ProCityAction_listPro HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                              "Content-Length: 5000000\r\n\r\n")
                                                 << QByteArray("413");
        // A part header that never ends gives 400.
        QTest::newRow("a form part whose header does not end")
            << QByteArray("POST /epg/ProCityAction_listPro HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: multipart/form-data; boundary=b0undary\r\nContent-Length: 3000000\r\n\r\n"
                          "--b0undary\r\nContent-Disposition: form-data; name=\"f\"\r\nX-Filler: ")
            << QByteArray("400");
    }
    void refusedBodyEndsTheConnection()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, status);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(head);
        QByteArray heard;
        connect(&socket, &QTcpSocket::readyRead, this, [&] { heard += socket.readAll(); });
        QTimer drip;
        // 1000 bytes every 50 ms keep coming, as a next request would.
        connect(&drip, &QTimer::timeout, this, [&] { socket.write(QByteArray(1000, 'a')); });
        drip.start(50);
        // The refusal arrives first.
        QTRY_VERIFY_WITH_TIMEOUT(heard.startsWith("HTTP/1.1 " + status), 10000);
        // Then the server closes the connection, even while the client keeps writing.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 10000);
    }

    // A client that sends its whole body before it reads still reads the refusal: the server
    // does not reset a connection whose body it stopped reading (a client that hears of the reset
    // while it writes, as Qt's socket does, loses the answer that had come).
    void refusedBodyKeepsItsAnswer_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("status");
        const QByteArray host = "Host: 127.0.0.1\r\n";
        QTest::newRow("announced past the cap") << "POST /epg/ProCityAction_listPro HTTP/1.1\r\n" + host
                                                       + "Content-Length: 5000000\r\n\r\n"
                                                << QByteArray("413");
        QTest::newRow("chunked past the cap") << "POST /epg/ProCityAction_listPro HTTP/1.1\r\n" + host
                                                     + "Transfer-Encoding: chunked\r\n\r\n2000000\r\n"
                                              << QByteArray("413");
        QTest::newRow("a method the server does not take") << "PUT /epg/ProCityAction_listPro HTTP/1.1\r\n" + host
                                                                  + "Content-Length: 5000000\r\n\r\n"
                                                           << QByteArray("405");
        QTest::newRow("a length that is not a number") << "POST /epg/ProCityAction_listPro HTTP/1.1\r\n" + host
                                                              + "Content-Length: 5000000x\r\n\r\n"
                                                       << QByteArray("400");
    }
    void refusedBodyKeepsItsAnswer()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, status);
        QTcpSocket socket;
        socket.setReadBufferSize(1); // nothing more is read before the body is out
        socket.connectToHost(QHostAddress::LocalHost, m_server.port());
        QVERIFY(socket.waitForConnected(5000));
        // 20 MB after the head, written before anything is read.
        socket.write(head + QByteArray(20000000, 'a'));
        // Loops until all bytes are written; the server must keep draining the body for this to
        // end.
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
        QCOMPARE(socket.bytesToWrite(), 0);
        // A read buffer of 0 means unlimited again, so the answer can be read.
        socket.setReadBufferSize(0);
        QByteArray heard = socket.readAll();
        // Reads until the status line is complete.
        while (!heard.contains("\r\n") && socket.waitForReadyRead(5000))
            heard += socket.readAll();
        QVERIFY2(heard.startsWith("HTTP/1.1 " + status), heard.left(40).constData());
    }

    // The control routes hand out SMS codes and the request log: only a server started with
    // --control answers them.
    void controlRoutesOnlyWhenAsked()
    {
        QProcess help;
        // The server binary's --help exits with 0 and mentions --control.
        help.start(qEnvironmentVariable("CORVINA_DEVSERVER"), {"--help"});
        QVERIFY(help.waitForFinished(10000));
        QCOMPARE(help.exitCode(), 0);
        QVERIFY(help.readAllStandardOutput().contains("--control"));

        QProcess process;
        // Port 0 lets the server pick a free port; there is no --control.
        process.start(qEnvironmentVariable("CORVINA_DEVSERVER"), {"--port", "0", "--demo", "--today", FixedNow::serverOption()});
        // Terminates the process on every path out of the test.
        const auto stop = qScopeGuard([&process] {
            process.terminate();
            process.waitForFinished(3000);
        });
        QByteArray seen;
        static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+/)"));
        QRegularExpressionMatch match;
        // Reads standard output until the "listening on" line gives the root address.
        while (!(match = listening.match(QString::fromUtf8(seen))).hasMatch()) {
            QVERIFY(process.waitForReadyRead(10000));
            seen += process.readAllStandardOutput();
        }
        const QString root = match.captured(1);
        QNetworkAccessManager manager;
        auto ask = [&](const QByteArray &method, const QString &path, const QByteArray &body = {}) {
            QNetworkRequest request(QUrl(root + path));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            request.setTransferTimeout(10000);
            // The Client is only used for its send; the request goes to this process's address.
            return Client(m_server).send(manager.sendCustomRequest(request, method, body));
        };
        // Normal actions work without --control.
        QCOMPARE(ask("GET", "epg/UserAction_getVeriCodeByPhone.action?auth=%7B%7D&info=%7B%22phone%22:%2213700000031%22%7D")
                     .object()["errCode"].toInt(),
                 0);
        // All control routes answer 404.
        QCOMPARE(ask("GET", "control/sms?phone=13700000031").status, 404);
        QCOMPARE(ask("GET", "control/requests").status, 404);
        QCOMPARE(ask("POST", "control/fault", R"({"action":"ProCityAction_listPro","kind":"http500"})").status, 404);
        QCOMPARE(ask("POST", "control/requests/clear").status, 404);
        QCOMPARE(ask("GET", "control/handling").status, 404);
        const Answer provinces = ask("GET", "epg/ProCityAction_listPro.action?auth=%7B%7D");
        QCOMPARE(provinces.status, 200);
        QCOMPARE(provinces.object()["errCode"].toInt(), 0);
    }

    void faultValuesAreChecked_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<bool>("accepted");
        // ms must fit 32 bits, not be negative, not exceed 600000, be whole and be a number.
        QTest::newRow("ms past 32 bits") << QByteArray(R"("ms":4294967296)") << false;
        QTest::newRow("ms negative") << QByteArray(R"("ms":-1)") << false;
        QTest::newRow("ms over ten minutes") << QByteArray(R"("ms":600001)") << false;
        QTest::newRow("ms with a fraction") << QByteArray(R"("ms":1.5)") << false;
        QTest::newRow("ms not a number") << QByteArray(R"("ms":"soon")") << false;
        QTest::newRow("times past 32 bits") << QByteArray(R"("ms":10,"times":4294967296)") << false;
        // times below -1 are refused.
        QTest::newRow("times below -1") << QByteArray(R"("ms":10,"times":-2)") << false;
        QTest::newRow("ms at its bound") << QByteArray(R"("ms":600000,"times":1)") << true;
        // Numbers sent as text are accepted.
        QTest::newRow("numbers as text") << QByteArray(R"("ms":"250","times":"2")") << true;
        QTest::newRow("no ms") << QByteArray(R"("times":1)") << true;
    }
    void faultValuesAreChecked()
    {
        QFETCH(QByteArray, fields);
        QFETCH(bool, accepted);
        // Builds the fault body from the row's fields.
        const QJsonObject body =
            QJsonDocument::fromJson(R"({"action":"ProgrameAction_selectPromImgs","kind":"delay",)" + fields + "}").object();
        QVERIFY(!body.isEmpty());
        // Posted straight to the control route.
        const QJsonObject answer = m_server.control("POST", "control/fault", body).object();
        // Cleared at once, so an accepted fault does not delay later tests on that action.
        QVERIFY(m_server.clearFaults());
        QCOMPARE(answer["ok"].toBool(), accepted);
        // A refused fault comes with an error text.
        if (!accepted)
            QVERIFY(!answer["error"].toString().isEmpty());
    }

    void requestLogMasksSecrets_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("post");
        QTest::addColumn<QStringList>("fields"); // key, value, key, value...
        QTest::addColumn<QStringList>("secrets");
        QTest::newRow("login") << "UserAction_login" << false
                               << QStringList{"phone", "13800138000", "pwd", "Secret1pass"} << QStringList{"pwd"};
        QTest::newRow("registration") << "UserAction_add" << false
                                      << QStringList{"phone", "13900000055", "pwd", "Secret2pass", "veriCode", "918273", "cityId", "1"}
                                      << QStringList{"pwd", "veriCode"};
        QTest::newRow("reset") << "UserAction_lostPwd" << false
                               << QStringList{"phone", "13800138000", "vericode", "827364", "newPwd", "Secret3pass"}
                               << QStringList{"vericode", "newPwd"};
        QTest::newRow("change") << "UserAction_updatePwd" << false
                                << QStringList{"phone", "13800138000", "oldPwd", "Secret4pass", "newPwd", "Secret5pass"}
                                << QStringList{"oldPwd", "newPwd"};
        QTest::newRow("form post") << "UserAction_login" << true
                                   << QStringList{"phone", "13800138000", "pwd", "Secret6pass"} << QStringList{"pwd"};
        // An empty secret stays empty; the empty list means nothing is expected to be masked.
        QTest::newRow("empty secret stays empty") << "UserAction_login" << false
                                                  << QStringList{"phone", "13800138000", "pwd", ""} << QStringList{};
    }
    void requestLogMasksSecrets()
    {
        QFETCH(QString, action);
        QFETCH(bool, post);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, secrets);
        QList<QPair<QString, QString>> pairs;
        // Pairs up the flat key, value list.
        for (int i = 0; i + 1 < fields.size(); i += 2)
            pairs.append({fields[i], fields[i + 1]});
        Client client(m_server);
        QVERIFY(m_server.clearRequests());
        if (post)
            client.post(action, pairs);
        else
            client.get(action, pairs);
        const QJsonArray log = m_server.requests();
        QCOMPARE(log.size(), 1);
        const QJsonObject entry = log.first().toObject();
        // GET values are logged under info, form posts under fields.
        const QJsonObject seen = entry[post ? "fields" : "info"].toObject();
        // The whole log as text, so a secret is found wherever it might appear.
        const QByteArray dump = QJsonDocument(log).toJson();
        for (const auto &[key, value] : pairs) {
            const bool secret = secrets.contains(key);
            // A secret is logged as "***"; other values as sent.
            QCOMPARE(seen[key].toString(), secret ? QStringLiteral("***") : value);
            if (secret)
                QVERIFY2(!dump.contains(value.toUtf8()), qPrintable(key));
        }
        if (!post) {
            // The auth crc is masked; imei is not.
            QCOMPARE(entry["auth"].toObject()["crc"].toString(), QStringLiteral("***"));
            QCOMPARE(entry["auth"].toObject()["imei"].toString(), QStringLiteral("123456"));
            QVERIFY(!dump.contains(kCrc.toUtf8()));
            // The target keeps its path and the auth parameter.
            QVERIFY(entry["target"].toString().startsWith("/epg/" + action + ".action?auth="));
        }
    }

    void socialLoginsOfTheDemo_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("errCode");
        QTest::newRow("QQ, demo account") << "UserAction_loginByQQ" << "qqId" << "DEMOQQTOKEN0001" << 0;
        // An unbound id answers -2.
        QTest::newRow("QQ, not bound") << "UserAction_loginByQQ" << "qqId" << "SOMEONEELSE01" << -2;
        QTest::newRow("Sina Weibo, demo account") << "UserAction_loginBySina" << "sinaId" << "5000000001" << 0;
        QTest::newRow("Sina Weibo, not bound") << "UserAction_loginBySina" << "sinaId" << "5000000099" << -2;
    }
    void socialLoginsOfTheDemo()
    {
        QFETCH(QString, action);
        QFETCH(QString, field);
        QFETCH(QString, id);
        QFETCH(int, errCode);
        Client client(m_server);
        const QJsonObject answer = client.get(action, {{field, id}}).object();
        QCOMPARE(answer["errCode"].toInt(), errCode);
        if (errCode != 0)
            return;
        const QJsonObject user = answer["user"].toObject();
        QCOMPARE(user["phone"].toString(), kDemoPhone);
        QCOMPARE(answer["cards"].toArray().size(), 2);
        // The app's automatic login afterwards sends the stored name and login key.
        QCOMPARE(client.login(user["userName"].toString(), user["pwd"].toString())["errCode"].toInt(), 0);
    }

    // The login key opens the account, so only answers to a request that proved who asks (a
    // password, an SMS code, a social login) carry it; an id proves nothing.
    void noLoginKeyForAnId_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("fields"); // key, value, key, value...
        QTest::newRow("nickname change") << "UserAction_updateUserNameById" << QStringList{"userId", "1", "userName", "新昵称"};
        QTest::newRow("card remark") << "SmartCardAction_updateSmartCard" << QStringList{"id", "1", "describe", "客厅"};
        QTest::newRow("paid orders") << "OrderAction_selectOrderByStatus" << QStringList{"userId", "1", "status", "1"};
        QTest::newRow("avatar") << "UserAction_saveUpload" << QStringList{};
        QTest::newRow("coupons") << "EpkBatchForApkAction_getEvcnInformationByUserId" << QStringList{"userId", "1"};
    }
    void noLoginKeyForAnId()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, fields);
        Client client(m_server);
        const QJsonObject login = client.get("UserAction_loginByQQ", {{"qqId", "DEMOQQTOKEN0001"}}).object();
        const QString key = login["user"].toObject()["pwd"].toString();
        // The login key is 32 characters.
        QCOMPARE(key.size(), 32);
        QList<QPair<QString, QString>> pairs;
        for (int i = 0; i + 1 < fields.size(); i += 2)
            pairs.append({fields[i], fields[i + 1]});
        // Avatar uploads go through upload, Epk actions are posted, the rest are sent as GET.
        const Answer answer = action == "UserAction_saveUpload"
                                  ? client.upload("1", QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUl"
                                                                              "EQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="))
                              : action.startsWith("Epk") ? client.post(action, pairs) : client.get(action, pairs);
        QCOMPARE(answer.status, 200);
        // No answer to an id-only request holds the key.
        QVERIFY2(!answer.body.contains(key.toUtf8()), answer.body.constData());
        // No pwd member in the user object either.
        QVERIFY(!answer.object()["user"].toObject().contains("pwd"));
        if (action != "UserAction_updateUserNameById")
            return;
        QCOMPARE(answer.object()["user"].toObject()["userName"].toString(), QStringLiteral("新昵称"));
        // The key the app holds from the social login still logs in, under the new nickname.
        QCOMPARE(client.login(QStringLiteral("新昵称"), key)["errCode"].toInt(), 0);
        // Restores the demo's name for the tests that follow.
        QCOMPARE(client.get(action, {{"userId", "1"}, {"userName", "演示用户"}}).object()["errCode"].toInt(), 0);
    }

    void cityByLocation_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("cityId");
        QTest::newRow("Beijing") << 39.95 << 116.3 << "北京市" << "1";
        QTest::newRow("near Guangzhou") << 23.2 << 113.3 << "广州市" << "101";
    }
    void cityByLocation()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, city);
        QFETCH(QString, cityId);
        Client client(m_server);
        QNetworkAccessManager manager;
        // A reverse-geocoding route on the server's root, with the coordinates as decimal text.
        const QUrl reverse(m_server.root() + QStringLiteral("reverse?format=json&lat=%1&lon=%2").arg(lat).arg(lon));
        const QJsonObject place = client.send(manager.get(QNetworkRequest(reverse))).object();
        QCOMPARE(place["address"].toObject()["city"].toString(), city);
        // The city name from the reverse lookup maps to the row's city id.
        const QJsonObject found = client.post("OrderAction_getCityIdByName", {{"cityName", city}}).object();
        QCOMPARE(found["errCode"].toInt(), 0);
        QCOMPARE(found["cityId"].toString(), cityId);
        // That city has showings in the coming days.
        const QJsonArray dates =
            client.get("CastDetailAction_getCastDate", {{"pid", "1"}, {"cityId", cityId}}).object()["castDates"].toArray();
        // That city has showings on the next day.
        QVERIFY(dates.contains(tomorrow()));
    }

    // Dates and times of a movie without a city are those of every city (an older chooser sends
    // an empty cityId); movie 3 has no showings in 北京市 but has some elsewhere.
    void showingsWithoutACity_data()
    {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("cityId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("movie 1 in 北京市") << "1" << "1" << true;
        QTest::newRow("movie 3 in 北京市") << "3" << "1" << false;
        QTest::newRow("movie 3 without a city") << "3" << "" << true;
        // "x" is not a city id and gets nothing.
        QTest::newRow("movie 3 in a city not readable") << "3" << "x" << false;
    }
    void showingsWithoutACity()
    {
        QFETCH(QString, pid);
        QFETCH(QString, cityId);
        QFETCH(bool, shown);
        Client client(m_server);
        const QJsonArray dates =
            client.get("CastDetailAction_getCastDate", {{"pid", pid}, {"cityId", cityId}}).object()["castDates"].toArray();
        QCOMPARE(dates.contains(tomorrow()), shown);
        const QJsonArray nums = client.get("CastDetailAction_getCastNums", {{"pid", pid}, {"date", tomorrow()}, {"cityId", cityId}})
                                    .object()["castNums"].toArray();
        QCOMPARE(!nums.isEmpty(), shown);
        QStringList times;
        for (const auto &n : nums)
            times << n.toString();
        // Times merged across cities appear once each.
        QCOMPARE(QSet<QString>(times.begin(), times.end()).size(), times.size()); // each time once
        if (!shown)
            return;
        const QJsonObject detail = client.get("CastDetailAction_getChannelAndCastTime",
                                              {{"date", tomorrow()}, {"pid", pid}, {"cityId", cityId}, {"castNum", times.first()}})
                                       .object();
        QCOMPARE(detail["errCode"].toInt(), 0);
        // A time from the merged list resolves to a real showing.
        QVERIFY(detail["castdetailId"].toInt() > 0);
    }

    // The service sends a city's activities in its own order, not by their sort keys, and one key
    // as text: the app sorts them.
    void activitiesOfACity_data()
    {
        QTest::addColumn<QString>("cityId");
        QTest::addColumn<QString>("cityName");
        QTest::newRow("北京市") << "1" << QStringLiteral("北京市");
        QTest::newRow("广州市") << "101" << QStringLiteral("广州市");
    }
    void activitiesOfACity()
    {
        QFETCH(QString, cityId);
        QFETCH(QString, cityName);
        Client client(m_server);
        const QJsonArray list = client.get("ActivityAction_getActivitiesByCityId", {{"cityId", cityId}}).object()["activityList"].toArray();
        QCOMPARE(list.size(), 3);
        // The first actSort is the number 9, the second the text "10", both in the service's own
        // order.
        QCOMPARE(list.at(0).toObject()["actSort"], QJsonValue(9));
        QCOMPARE(list.at(1).toObject()["actSort"], QJsonValue("10"));
        for (const auto &a : list)
            QVERIFY(a.toObject()["actName"].toString().startsWith(cityName));
        // The third activity has status 2.
        QCOMPARE(list.at(2).toObject()["actStatus"].toInt(), 2); // ended
    }

    // The demo's showings count from the day and time given at start (movie 1 in 北京市 shows
    // at 10:00, 14:30 and 19:30 on the first day); an impossible moment keeps the server down.
    void showingsFromTheGivenNow_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<QStringList>("firstDates");
        QTest::addColumn<QStringList>("firstDayTimes");
        QTest::newRow("just after midnight") << "2026-12-12T00:10" << QStringList{"2026-12-12", "2026-12-13"}
                                             << QStringList{"10:00", "14:30", "19:30"};
        // In the afternoon only 19:30 is left.
        QTest::newRow("afternoon") << "2026-12-12T15:00" << QStringList{"2026-12-12", "2026-12-13"} << QStringList{"19:30"};
        // At 19:30 exactly, no showing of the day counts as still to come, so the first dates
        // start on the next day and the day's list is empty.
        QTest::newRow("at a showing's start") << "2026-12-12T19:30:00" << QStringList{"2026-12-13", "2026-12-14"}
                                              << QStringList{};
        QTest::newRow("last evening of a year") << "2026-12-31T12:00" << QStringList{"2026-12-31", "2027-01-01"}
                                                << QStringList{"14:30", "19:30"};
        // An impossible day and a moment without a time both keep the server from starting.
        QTest::newRow("no such day") << "2026-02-30T12:00" << QStringList{} << QStringList{};
        QTest::newRow("no time") << "2026-12-12" << QStringList{} << QStringList{};
    }
    void showingsFromTheGivenNow()
    {
        QFETCH(QString, today);
        QFETCH(QStringList, firstDates);
        QFETCH(QStringList, firstDayTimes);
        DevServer server;
        const bool started = server.start({QStringLiteral("--demo"), QStringLiteral("--today"), today});
        // The server starts exactly when the row expects dates.
        QCOMPARE(started, !firstDates.isEmpty());
        if (!started)
            return;
        Client client(server);
        const QJsonArray dates =
            client.get("CastDetailAction_getCastDate", {{"pid", "1"}, {"cityId", "1"}}).object()["castDates"].toArray();
        QCOMPARE(QStringList({dates.at(0).toString(), dates.at(1).toString()}), firstDates);
        // The first ten characters of today are its date.
        const QJsonArray times = client.get("CastDetailAction_getCastNums", {{"pid", "1"}, {"date", today.left(10)}, {"cityId", "1"}})
                                     .object()["castNums"].toArray();
        QCOMPARE(QVariant(times.toVariantList()).toStringList(), firstDayTimes);
    }

    void movieDetailWithTrailers_data()
    {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<int>("errCode");
        QTest::addColumn<double>("minPrice"); // -1: null
        QTest::addColumn<int>("trailers");
        // More trailers than are shown on the detail page.
        QTest::newRow("more trailers than shown") << "1" << 0 << 10.0 << 4;
        QTest::newRow("free movie") << "16" << 0 << 0.0 << 2;
        QTest::newRow("no showings in the city") << "3" << 0 << -1.0 << 2;
        QTest::newRow("unknown movie") << "99999" << -1 << -1.0 << 0;
    }
    void movieDetailWithTrailers()
    {
        QFETCH(QString, pid);
        QFETCH(int, errCode);
        QFETCH(double, minPrice);
        QFETCH(int, trailers);
        Client client(m_server);
        const QJsonObject detail = client.get("ProgrameAction_showDetail", {{"pid", pid}, {"cityId", "1"}}).object();
        // The errCode the row expects.
        QCOMPARE(detail["errCode"].toInt(), errCode);
        if (minPrice < 0)
            QVERIFY(detail["minPirce"].isNull());
        else
            QCOMPARE(detail["minPirce"].toDouble(), minPrice);
        if (errCode != 0)
            return;
        // The trailer addresses are comma-separated.
        const QStringList urls = detail["url"].toString().split(',');
        QCOMPARE(urls.size(), trailers);
        // The movie object carries the same addresses.
        QCOMPARE(detail["programe"].toObject()["url"].toString(), detail["url"].toString());
        QNetworkAccessManager manager;
        for (const QString &url : urls) {
            // Each address is a trailer page, and each is served with 200.
            QVERIFY(QRegularExpression("/pages/trailer/id_[A-Za-z0-9]+\\.html$").match(url).hasMatch());
            QCOMPARE(client.send(manager.get(QNetworkRequest(QUrl(url)))).status, 200);
        }
    }

    // A new account orders an evening showing and then another one 90 minutes later on the same
    // card: the server asks first, and takes it when forced.
    void closeShowingsForANewUser()
    {
        Client client(m_server);
        const QString phone = QStringLiteral("13900000077");
        // The demo's fixed code on m_server.
        QCOMPARE(client.get("UserAction_getVeriCodeByPhone", {{"phone", phone}}).object()["errCode"].toInt(), 0);
        const QJsonObject made = client.get("UserAction_add", {{"phone", phone}, {"pwd", "newuser123"}, {"veriCode", "1234"}, {"cityId", "1"}})
                                     .object();
        QCOMPARE(made["errCode"].toInt(), 0);
        const QString user = text(made["user"].toObject()["userId"]);
        // Binds a 16-digit card in city 1.
        QCOMPARE(client.get("SmartCardAction_addSmartCard",
                            {{"smartCardID", "1234567812345678"}, {"userId", user}, {"cityId", "1"}, {"describe", "客厅"}})
                     .object()["errCode"].toInt(),
                 0);
        const QString card = text(client.login(phone, "newuser123")["cards"].toArray().first().toObject()["id"]);

        QString early, late;
        // early is the first movie's 19:30 showing. late comes from a later movie, because the
        // movie that gave early answers the same id; a movie without a 21:00 showing leaves late
        // empty and the search goes on.
        for (int movie = 1; movie <= 20 && (early.isEmpty() || late.isEmpty()); ++movie) {
            if (early.isEmpty())
                early = client.showingAt(movie, 1, tomorrow(), "19:30");
            if (late.isEmpty() && !early.isEmpty() && client.showingAt(movie, 1, tomorrow(), "19:30") != early)
                late = client.showingAt(movie, 1, tomorrow(), "21:00");
        }
        QVERIFY(!early.isEmpty() && !late.isEmpty());
        auto entry = [&](const QString &showing) { return QStringLiteral("[%1, 1, %2]").arg(showing, card); };
        // The first order goes through.
        QCOMPARE(client.order(user, {entry(early)}, "0").first()["errCode"].toInt(), 0);
        const QJsonObject asked = client.order(user, {entry(late)}, "0").first();
        // The second, 90 minutes later on the same card, answers -3.
        QCOMPARE(asked["errCode"].toInt(), -3);
        QCOMPARE(asked["msg"].toString(), QStringLiteral("您的订单中已有时间相近的影片，是否继续?"));
        // Forced, it goes through.
        QCOMPARE(client.order(user, {entry(late)}, "0", true).first()["errCode"].toInt(), 0);
    }

private:
    // Shared by all slots; it is started in initTestCase.
    DevServer m_server;
};

// Runs the slots with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestDevServer)
#include "tst_devserver.moc"
