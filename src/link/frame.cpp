/*
 * Builds the framed form of a command and renders bytes as hex text, working only on the
 * arguments.
 */
#include "link/frame.h"

namespace tavenra::link {

QByteArray envelope(const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(payload.size() + 4);
    frame.append(char(0xFE));
    frame.append(char(0x01));
    unsigned sum = 1;
    for (char b : payload) {
        frame.append(b);
        sum += quint8(b);
    }
    // Only the low byte is kept: payload F0 20 sums to 0x111 and sends 11.
    frame.append(char(sum & 0xFF));
    frame.append(char(0xFF));
    return frame;
}

QString hexPairs(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(bytes.size() * 3);
    for (char c : bytes) {
        // A negative char would make b >> 4 a negative index into digits.
        const quint8 b = quint8(c);
        text.append(QChar(digits[b >> 4]));
        text.append(QChar(digits[b & 0x0F]));
        text.append(QChar(' '));
    }
    return text;
}

}  // namespace tavenra::link
