#pragma once
// Signs an Alipay order with the merchant's RSA private key: SHA-1 digest, RSA PKCS#1 v1.5
// signature, standard Base64 without line breaks, then percent-escaped (every character but
// letters, digits and "-._~", so "+", "/" and "=" are written %2B, %2F, %3D).
//
// The key is a PEM file (PKCS#8 or RSA, unencrypted) named by the setting
// alipay_private_key_file. It is read into memory for each signature, wiped after use, and never
// written anywhere; nothing of it is logged.
#include "core/payment/AlipayOrder.h"

#include <QByteArray>
#include <QString>

struct AlipaySignature
{
    enum class Failure { None, NoKeyFile, KeyUnreadable, KeyInvalid, SigningFailed };

    Failure failure = Failure::None;
    QString orderString;  // AlipayOrderString, when signed

    bool ok() const { return failure == Failure::None; }
};

namespace AlipaySigner {

// The signed order string, with the key of the settings; on any failure no order
// string (the payment screen then shows "支付请求数据不正确，请与运营商联系。").
AlipaySignature sign(const AlipayOrderSpec &spec);

// The same with a key given as PEM text (the settings' file, read).
AlipaySignature sign(const QString &orderSpec, const QByteArray &privateKeyPem);

// The escape of the Base64 text placed in the order string.
QString escapedSignature(const QByteArray &base64);

} // namespace AlipaySigner
