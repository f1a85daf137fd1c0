/*
 * Converts between dotted IPv4 text and QHostAddress. Text that breaks a rule gives nullopt, and
 * an address with no IPv4 form gives an empty string, so callers must test for both.
 */
#include "link/address.h"

#include <QStringList>

namespace tavenra::link {

std::optional<QHostAddress> ipv4Address(const QString &text, bool allowExtra)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() < 4 || (!allowExtra && parts.size() != 4))
        return std::nullopt;
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        const QString part = parts.at(i).trimmed();
        // The limit of three characters also keeps number at 999 or less, so it can't overflow
        // before the range test.
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        int number = 0;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            number = number * 10 + (c.unicode() - '0');
        }
        if (number > 255)
            return std::nullopt;
        value = (value << 8) | quint32(number);
    }
    return QHostAddress(value);
}

QString ipv4Text(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v = address.toIPv4Address(&ok);
    if (!ok)
        return QString();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v >> 24)
        .arg((v >> 16) & 0xFF)
        .arg((v >> 8) & 0xFF)
        .arg(v & 0xFF);
}

}  // namespace tavenra::link
