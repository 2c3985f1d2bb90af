// The Alipay order: the trade answer read into parameters, the order text built from them, and
// its signature with the merchant key.
#include "core/base/AppConfig.h"
#include "core/payment/AlipayOrder.h"
#include "core/payment/AlipaySigner.h"
#include "core/payment/AlipayTrade.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// A trade answer as the sender hands it over: {"key": raw text}, the raw text holding the
// XML whose content is the plain pairs with "=", quotes and "&" escaped as the server does.
QVariant tradeAnswer(const QString &plainContent, const QJsonObject &top = {{"errCode", 0}, {"msg", ""}})
{
    QString content = plainContent;
    content.replace("=", "%3D").replace("\"", "%22").replace("&", "%26");
    QJsonObject object = top;
    object.insert("result", "<?xml version=\"1.0\" encoding=\"utf-8\"?><result><content>" + content + "</content></result>");
    return QVariantMap{{"key", QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))}};
}

QVariant rawAnswer(const QString &text) { return QVariantMap{{"key", text}}; }

const QString kNotify = QStringLiteral("http://127.0.0.1:8080/epg/alipay/notify");

// The server's pairs, with the subject and body percent-escaped UTF-8 ("电影", "点播").
QString pairs(const QString &subject = "%E7%94%B5%E5%BD%B1", const QString &notify = kNotify)
{
    return QStringLiteral("partner=\"2088000000000001\"&seller=\"corvina-merchant\"&out_trade_no=\"20261212000002\"&"
                          "subject=\"%1\"&body=\"%E7%82%B9%E6%92%AD\"&total_fee=\"20.00\"&notify_url=\"%2\"")
        .arg(subject, notify);
}

QString order(const QString &subjectPair = "&subject=\"电影\"", const QString &notify = kNotify,
              const QString &fee = "20.00", const QString &body = "点播")
{
    return "partner=\"2088000000000001\"&seller_id=\"corvina-merchant\"&out_trade_no=\"20261212000002\"" + subjectPair
           + "&body=\"" + body + "\"&total_fee=\"" + fee + "\"&notify_url=\"" + notify
           + "\"&service=\"mobile.securitypay.pay\"&payment_type=\"1\"&_input_charset=\"utf-8\"&it_b_pay=\"30m\""
             "&show_url=\"m.alipay.com\"";
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool verify(const QByteArray &publicPem, const QByteArray &data, const QByteArray &signature)
{
    BIO *bio = BIO_new_mem_buf(publicPem.constData(), int(publicPem.size()));
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1
                    && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
                                        size_t(signature.size()),
                                        reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
                           == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

// PEM texts of a fresh key: private (optionally encrypted) and public.
QPair<QByteArray, QByteArray> makeKey(const char *type, int bits, bool encrypted = false)
{
    EVP_PKEY *key = QByteArray(type) == "RSA" ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(bits))
                                              : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    auto pem = [key](bool isPrivate, bool encrypt) {
        BIO *bio = BIO_new(BIO_s_mem());
        char pass[] = "secret";
        if (isPrivate)
            PEM_write_bio_PrivateKey(bio, key, encrypt ? EVP_aes_256_cbc() : nullptr,
                                     encrypt ? reinterpret_cast<unsigned char *>(pass) : nullptr, encrypt ? 6 : 0,
                                     nullptr, nullptr);
        else
            PEM_write_bio_PUBKEY(bio, key);
        char *data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        QByteArray text(data, n);
        BIO_free(bio);
        return text;
    };
    const QPair<QByteArray, QByteArray> result{pem(true, encrypted), pem(false, false)};
    EVP_PKEY_free(key);
    return result;
}

// The parts of a signed order string: the signed text and the signature bytes.
struct Signed
{
    QString text;
    QString escapedSign;
    QByteArray signature;
};

Signed split(const QString &orderString)
{
    static const QRegularExpression tail("&sign=\"([^\"]*)\"&sign_type=\"RSA\"$");
    const auto m = tail.match(orderString);
    if (!m.hasMatch())
        return {};
    return {orderString.left(m.capturedStart()), m.captured(1),
            QByteArray::fromBase64(QByteArray::fromPercentEncoding(m.captured(1).toLatin1()))};
}

} // namespace

class TestAlipayOrder : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString merchantKey;

    QString write(const QString &name, const QByteArray &text)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(text);
        return file.fileName();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        AppConfig::instance().load({{"data_dir", dir.path()}});
        merchantKey = AppConfig::instance().value("alipay_private_key_file");
        QVERIFY2(QFile::exists(merchantKey), "the demo merchant key (CORVINA_ALIPAY_PRIVATE_KEY_FILE) is missing");
    }

    void cleanup() { AppConfig::instance().setValue("alipay_private_key_file", merchantKey); }

    // From the answer to the order text; an empty order: no payment starts.
    void tradeToOrder_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("notifyParameter");  // null: not looked at
        QTest::addColumn<QString>("order");

        QTest::newRow("complete trade: twelve pairs, partner first, Chinese subject")
            << tradeAnswer(pairs()) << kNotify << order();
        QTest::newRow("errCode absent counts as 0") << tradeAnswer(pairs(), {{"msg", ""}}) << QString() << order();
        QTest::newRow("errCode not 0") << tradeAnswer(pairs(), {{"errCode", -1}, {"msg", "订单已支付"}}) << QString() << QString();
        QTest::newRow("expired order text") << rawAnswer("timeover") << QString() << QString();
        QTest::newRow("server error page") << rawAnswer("<html>oops</html>") << QString() << QString();
        QTest::newRow("no result") << rawAnswer("{\"errCode\":0}") << QString() << QString();
        QTest::newRow("result not XML") << rawAnswer("{\"errCode\":0,\"result\":\"<result><content>x\"}") << QString() << QString();
        QTest::newRow("no content element")
            << rawAnswer("{\"errCode\":0,\"result\":\"<result><other>partner</other></result>\"}") << QString() << QString();
        QTest::newRow("root is not result")
            << rawAnswer("{\"errCode\":0,\"result\":\"<trade><content>partner</content></trade>\"}") << QString() << QString();
        QTest::newRow("notify address holding = and &: escaped again, taken out before the split")
            << tradeAnswer(pairs("%E7%94%B5%E5%BD%B1", "A=1&B=2")) << "A%3D1%26B%3D2" << order("&subject=\"电影\"", "A=1&B=2");
        QTest::newRow("piece with two = skipped (subject lost: no payment)")
            << tradeAnswer(pairs("a=b")) << kNotify << QString();
        QTest::newRow("piece without = skipped")
            << tradeAnswer(pairs() + "&junk") << kNotify << order();
        QTest::newRow("a later key replaces an earlier one")
            << tradeAnswer(pairs() + "&total_fee=\"0.01\"") << kNotify << order("&subject=\"电影\"", kNotify, "0.01");
        QTest::newRow("missing body: no payment")
            << tradeAnswer(QString(pairs()).remove("&body=\"%E7%82%B9%E6%92%AD\"")) << kNotify << QString();
        QTest::newRow("empty body is enough")
            << tradeAnswer(QString(pairs()).replace("body=\"%E7%82%B9%E6%92%AD\"", "body=\"\""))
            << kNotify << order("&subject=\"电影\"", kNotify, "20.00", "");
        QTest::newRow("invalid escape in the subject: its pair left out")
            << tradeAnswer(pairs("%ZZ")) << kNotify << order("");
        QTest::newRow("escape of bytes that are not UTF-8: pair left out")
            << tradeAnswer(pairs("%E7%94")) << kNotify << order("");
        QTest::newRow("plus kept as plus") << tradeAnswer(pairs("a+b%20c")) << kNotify << order("&subject=\"a+b c\"");
    }

    void tradeToOrder()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, notifyParameter);
        QFETCH(QString, order);
        const std::optional<QVariantMap> ailpayInfo = AlipayTrade::fromAnswer(answer);
        if (!notifyParameter.isNull()) {
            QVERIFY(ailpayInfo);
            QCOMPARE(ailpayInfo->value("notify_url").toString(), notifyParameter);
            // Nothing of the address leaks into other parameters.
            const QStringList known{"partner", "seller", "out_trade_no", "subject", "body", "total_fee", "notify_url"};
            for (const QString &key : ailpayInfo->keys())
                QVERIFY2(known.contains(key), qPrintable(key));
        }
        QCOMPARE(AlipayTrade::checkAlipayDict(ailpayInfo), !order.isEmpty());
        if (!order.isEmpty())
            QCOMPARE(AlipayOrderSpec::build(*ailpayInfo).description(), order);
    }

    void signatureVerifiesWithMerchantPublicKey()
    {
        const AlipayOrderSpec spec = AlipayOrderSpec::build(*AlipayTrade::fromAnswer(tradeAnswer(pairs())));
        const AlipaySignature signature = AlipaySigner::sign(spec);
        QVERIFY(signature.ok());
        const Signed parts = split(signature.orderString);
        QCOMPARE(parts.text, spec.description());
        QCOMPARE(parts.signature.size(), 256);  // a 2048-bit key
        // 256 bytes always end in "==" in Base64; no "+", "/" or "=" survives the escape.
        QVERIFY(parts.escapedSign.endsWith("%3D%3D"));
        QVERIFY(!parts.escapedSign.contains(QRegularExpression("[+/=]")));

        QString publicPath = merchantKey;
        publicPath.replace("merchant_private.pem", "merchant_public.pem");
        const QByteArray publicKey = readFile(publicPath);
        QVERIFY(verify(publicKey, parts.text.toUtf8(), parts.signature));
        QVERIFY(!verify(publicKey, QString(parts.text).replace("20.00", "0.01").toUtf8(), parts.signature));
    }

    void signatureEscape_data()
    {
        QTest::addColumn<QByteArray>("base64");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plus") << QByteArray("a+b") << "a%2Bb";
        QTest::newRow("slash") << QByteArray("a/b") << "a%2Fb";
        QTest::newRow("equals") << QByteArray("ab==") << "ab%3D%3D";
        QTest::newRow("letters and digits stay") << QByteArray("AZaz09") << "AZaz09";
    }

    void signatureEscape()
    {
        QFETCH(QByteArray, base64);
        QFETCH(QString, escaped);
        QCOMPARE(AlipaySigner::escapedSignature(base64), escaped);
    }

    // The buffer follows the key: a 3072-bit key gives a whole 384-byte signature.
    void largerKeySignsWhole()
    {
        const auto key = makeKey("RSA", 3072);
        AppConfig::instance().setValue("alipay_private_key_file", write("rsa3072.pem", key.first));
        const AlipaySignature signature = AlipaySigner::sign(AlipayOrderSpec::build(*AlipayTrade::fromAnswer(tradeAnswer(pairs()))));
        QVERIFY(signature.ok());
        const Signed parts = split(signature.orderString);
        QCOMPARE(parts.signature.size(), 384);
        QVERIFY(verify(key.second, parts.text.toUtf8(), parts.signature));
    }

    void unusableKeySignsNothing_data()
    {
        QTest::addColumn<QString>("keyFile");  // "" : no setting
        QTest::addColumn<int>("failure");
        const auto rsa = makeKey("RSA", 1024, true);
        const auto ec = makeKey("EC", 0);
        using F = AlipaySignature::Failure;
        QTest::newRow("no key file set") << QString() << int(F::NoKeyFile);
        QTest::newRow("key file missing") << dir.filePath("absent.pem") << int(F::KeyUnreadable);
        QTest::newRow("not a key") << write("garbage.pem", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n")
                                   << int(F::KeyUnreadable);
        QTest::newRow("public key only") << write("public.pem", rsa.second) << int(F::KeyUnreadable);
        QTest::newRow("encrypted key") << write("encrypted.pem", rsa.first) << int(F::KeyUnreadable);
        QTest::newRow("not an RSA key") << write("ec.pem", ec.first) << int(F::KeyUnreadable);
        QTest::newRow("a folder") << dir.path() << int(F::KeyUnreadable);
    }

    void unusableKeySignsNothing()
    {
        QFETCH(QString, keyFile);
        QFETCH(int, failure);
        AppConfig::instance().setValue("alipay_private_key_file", keyFile);
        const AlipaySignature signature = AlipaySigner::sign(AlipayOrderSpec::build(*AlipayTrade::fromAnswer(tradeAnswer(pairs()))));
        QCOMPARE(int(signature.failure), failure);
        QVERIFY(signature.orderString.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAlipayOrder)
#include "tst_alipayorder.moc"
