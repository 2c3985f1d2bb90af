#pragma once
// Pictures of codes for the code reader's tests: a QR code made with libqrencode and an EAN-13
// bar code drawn with QPainter, black on white with a quiet zone around.
#include <QImage>
#include <QPainter>
#include <QString>
#include <qrencode.h>

namespace CodePictures {

// The QR code of the text's UTF-8 bytes; a null picture when libqrencode refuses it.
inline QImage qr(const QString &text, int module = 4)
{
    const QByteArray bytes = text.toUtf8();
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M);
    if (!code)
        return {};
    const int quiet = 4;
    const int side = (code->width + 2 * quiet) * module;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quiet) * module, (y + quiet) * module, module, module, Qt::black);
        }
    }
    QRcode_free(code);
    return picture;
}

// The EAN-13 bar code of twelve digits (the check digit is added) or of thirteen (taken as
// they are); a null picture for anything else.
inline QImage ean13(QString digits, int module = 3, int barHeight = 90)
{
    if (digits.size() == 12) {
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
        digits.append(QChar(u'0' + (10 - sum % 10) % 10));
    }
    if (digits.size() != 13)
        return {};
    static const char *const l[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                      "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char *const g[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                      "0111001", "0000101", "0010001", "0001001", "0010111"};
    static const char *const r[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                      "1001110", "1010000", "1000100", "1001000", "1110100"};
    static const char *const parity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                           "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    QString bits = QStringLiteral("101");
    const int first = digits.at(0).digitValue();
    for (int i = 1; i <= 6; ++i) {
        const int d = digits.at(i).digitValue();
        bits += QLatin1String(parity[first][i - 1] == 'L' ? l[d] : g[d]);
    }
    bits += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        bits += QLatin1String(r[digits.at(i).digitValue()]);
    bits += QStringLiteral("101");

    const int quiet = 12;
    QImage picture((int(bits.size()) + 2 * quiet) * module, barHeight + 2 * quiet, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int i = 0; i < bits.size(); ++i) {
        if (bits.at(i) == u'1')
            painter.fillRect((quiet + i) * module, quiet, module, barHeight, Qt::black);
    }
    return picture;
}

} // namespace CodePictures
