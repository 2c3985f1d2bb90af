/*
 * Wraps OpenSSL for the payment signatures: Base64 conversion, RSA-SHA1 signing and checking with
 * keys read from PEM text, HMAC-SHA256 as lowercase hex, a constant-time comparison, and random
 * hex. Each signing function reads its key anew on every call and frees the key and context before
 * returning, so no OpenSSL object outlives a call.
 */
#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace {

// Two lowercase digits per byte, high half first: a byte of value 171 gives "ab".
std::string hex(const unsigned char *data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

} // namespace

bool base64Decode(const std::string &in, std::string &out)
{
    // Only newline, carriage return and space are dropped; tabs stay and make the length or the
    // decoding fail.
    std::string clean;
    for (char c : in)
        if (c != '\n' && c != '\r' && c != ' ')
            clean += c;
    // Base64 comes in groups of four characters, so any other length is refused.
    if (clean.empty() || clean.size() % 4)
        return false;
    // EVP_DecodeBlock writes 3 bytes per group and counts padding as zero bytes: "QQ==" yields n =
    // 3 and pad = 2, leaving 1 byte.
    out.assign(clean.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(clean.data()), int(clean.size()));
    if (n < 0)
        return false;
    size_t pad = 0;
    if (clean.back() == '=')
        ++pad;
    if (clean.size() >= 2 && clean[clean.size() - 2] == '=')
        ++pad;
    out.resize(size_t(n) - pad);
    return true;
}

std::string base64Encode(const std::string &in)
{
    // Four characters per started group of three bytes, plus the terminator EVP_EncodeBlock
    // writes: 4 input bytes give 4*2 + 1 = 9; n excludes the terminator.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(in.data()), int(in.size()));
    out.resize(size_t(n));
    return out;
}

bool verifySha1(const std::string &publicPem, const std::string &data, const std::string &signature)
{
    // The memory BIO is needed only to read the key and is freed at once.
    BIO *bio = BIO_new_mem_buf(publicPem.data(), int(publicPem.size()));
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Each step runs only if the one before succeeded; only a return of 1 counts as valid, so a
    // malformed signature yields false.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1
                    && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.data()), signature.size(),
                                        reinterpret_cast<const unsigned char *>(data.data()), data.size())
                           == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

std::string signSha1(const std::string &privatePem, const std::string &data)
{
    BIO *bio = BIO_new_mem_buf(privatePem.data(), int(privatePem.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return {};
    std::string signature;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t length = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.data());
    // The first EVP_DigestSign, with no output buffer, asks for the maximum signature length; the
    // second writes it and may shorten it.
    if (ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1
        && EVP_DigestSign(ctx, nullptr, &length, bytes, data.size()) == 1) {
        signature.resize(length);
        if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length, bytes, data.size()) == 1)
            signature.resize(length);
        else
            signature.clear();
    }
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return signature;
}

std::string hmacSha256Hex(const std::string &key, const std::string &data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char *>(data.data()), data.size(),
         out, &length);
    // For SHA-256, length is 32 bytes, so the result is 64 hex characters.
    return hex(out, length);
}

bool sameSecret(const std::string &a, const std::string &b)
{
    // Lengths are compared first, so only a length difference returns early; equal lengths are
    // compared in time independent of the content.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomHex(size_t bytes)
{
    std::vector<unsigned char> buf(bytes);
    // Throws rather than return bytes RAND_bytes did not fill; the result has 2 * bytes
    // characters.
    if (RAND_bytes(buf.data(), int(bytes)) != 1)
        throw std::runtime_error("no randomness");
    return hex(buf.data(), buf.size());
}
