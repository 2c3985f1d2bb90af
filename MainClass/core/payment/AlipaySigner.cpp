/*
 * Turns an order text and a PEM private key into the signed Alipay order string. sign(spec) reads
 * the key file named in the settings, refusing one over kMaxKeyFile, into a WipedBytes so the PEM
 * text is cleansed when the call returns, then passes spec.description() to sign(orderSpec, pem).
 * That overload parses the key, turns away keys that are not RSA, runs OpenSSL's key check, signs
 * the UTF-8 bytes and frees the key before reporting any failure. The raw signature is
 * Base64-encoded and percent-escaped before AlipayOrderString::make appends it to the spec.
 */
#include "core/payment/AlipaySigner.h"

#include "core/base/Logging.h"
#include "core/base/AppConfig.h"

#include <QDebug>
#include <QFile>
#include <QUrl>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// A PEM key is a few kilobytes; anything much larger is not one.
constexpr qint64 kMaxKeyFile = 64 * 1024;

// An encrypted key would need a pass phrase; there is none.
int noPassphrase(char *, int, int, void *)
{
    // Returning 0 tells the PEM reader that no pass phrase was given, so an encrypted key fails to
    // read instead of prompting.
    return 0;
}

// Wipes the key text before its memory goes back.
struct WipedBytes
{
    QByteArray bytes;
    ~WipedBytes()
    {
        // There is nothing to wipe when the file was empty.
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
};

EVP_PKEY *readRsaKey(const QByteArray &pem)
{
    // The memory BIO reads the QByteArray's buffer in place, so pem must outlive bio, which is
    // freed right after the read.
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return nullptr;
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, noPassphrase, nullptr);
    BIO_free(bio);
    // A key of another type can parse but cannot make the RSA signature, so it is freed and
    // reported as if unreadable.
    if (key && !EVP_PKEY_is_a(key, "RSA")) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key;
}

bool passesKeyCheck(EVP_PKEY *key)
{
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    // A context that could not be made counts as a failed check, just as any result of
    // EVP_PKEY_check other than 1 does.
    const bool ok = ctx && EVP_PKEY_check(ctx) == 1;
    EVP_PKEY_CTX_free(ctx);
    return ok;
}

// RSA with SHA-1 over the bytes (PKCS#1 v1.5, the RSA default); the buffer is the key's size.
QByteArray rsaSha1(EVP_PKEY *key, const QByteArray &data)
{
    // EVP_PKEY_get_size gives the largest signature the key can make, 256 bytes for a 2048-bit
    // key; length is in/out and the array is trimmed to what was written.
    QByteArray signature(EVP_PKEY_get_size(key), Qt::Uninitialized);
    size_t length = size_t(signature.size());
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1
                    && EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length,
                                      reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
                           == 1;
    // EVP_MD_CTX_free accepts null, so the context is freed on every path, including a failed
    // allocation.
    EVP_MD_CTX_free(ctx);
    if (!ok)
        return {};
    signature.resize(qsizetype(length));
    return signature;
}

QByteArray base64(const QByteArray &bytes)
{
    // EVP_EncodeBlock writes 4 characters per 3-byte group plus a NUL: 256 bytes give 4*86 = 344
    // characters, so the buffer holds 345 and is cut back to the returned count.
    QByteArray text(4 * ((bytes.size() + 2) / 3) + 1, Qt::Uninitialized);
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()),
                                  reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    text.resize(n);
    return text;
}

AlipaySignature failed(AlipaySignature::Failure failure)
{
    AlipaySignature result;
    result.failure = failure;
    return result;
}

} // namespace

QString AlipaySigner::escapedSignature(const QByteArray &base64)
{
    // Base64 is plain ASCII, so the Latin-1 conversions both ways lose nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(base64)));
}

AlipaySignature AlipaySigner::sign(const QString &orderSpec, const QByteArray &privateKeyPem)
{
    EVP_PKEY *key = readRsaKey(privateKeyPem);
    if (!key) {
        qCDebug(lcPayment) << "rsa_private_read_error";
        return failed(AlipaySignature::Failure::KeyUnreadable);
    }
    QByteArray signature;
    // The signature is made only while the key is held, and EVP_PKEY_free runs before the early
    // returns below, so no failure path keeps the key.
    const bool usable = passesKeyCheck(key);
    if (usable)
        signature = rsaSha1(key, orderSpec.toUtf8());
    EVP_PKEY_free(key);
    // An invalid key reports KeyInvalid even though signature is then empty as well; only a valid
    // key with an empty signature is SigningFailed.
    if (!usable)
        return failed(AlipaySignature::Failure::KeyInvalid);
    if (signature.isEmpty())
        return failed(AlipaySignature::Failure::SigningFailed);
    AlipaySignature result;
    result.orderString = AlipayOrderString::make(orderSpec, escapedSignature(base64(signature)), QStringLiteral("RSA"));
    return result;
}

AlipaySignature AlipaySigner::sign(const AlipayOrderSpec &spec)
{
    const QString path = AppConfig::instance().value(QStringLiteral("alipay_private_key_file"));
    if (path.isEmpty()) {
        qCDebug(lcPayment) << "rsa_private_read_error: no merchant key file is set (alipay_private_key_file)";
        return failed(AlipaySignature::Failure::NoKeyFile);
    }
    QFile file(path);
    // An oversized file is refused before readAll, so a setting pointing at a large file never
    // loads it whole.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxKeyFile) {
        qCDebug(lcPayment) << "rsa_private_read_error: the merchant key file cannot be read";
        return failed(AlipaySignature::Failure::KeyUnreadable);
    }
    // pem is destroyed after sign returns, so the key text is cleansed on every way out, success
    // or failure.
    WipedBytes pem{file.readAll()};
    return sign(spec.description(), pem.bytes);
}
