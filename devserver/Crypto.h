#pragma once
// Signatures of the payment services and their merchant: RSA-SHA1 with PEM keys, HMAC-SHA256.
#include <string>

bool base64Decode(const std::string &in, std::string &out); // blanks and line breaks are skipped
std::string base64Encode(const std::string &in);

// RSA-SHA1 signature check with a PEM public key; false for a key that cannot be read.
bool verifySha1(const std::string &publicPem, const std::string &data, const std::string &signature);
// RSA-SHA1 signature with a PEM private key; "" when the key cannot be read.
std::string signSha1(const std::string &privatePem, const std::string &data);

std::string hmacSha256Hex(const std::string &key, const std::string &data);
// Compares without telling by its time where the texts differ.
bool sameSecret(const std::string &a, const std::string &b);
std::string randomHex(size_t bytes);
