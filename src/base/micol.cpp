#include "base/micol.h"

#include <QStringList>

#include <bitset>

namespace tavenra {

QString micOLText(const std::array<quint8, 256> &unitState)
{
    QString text = QStringLiteral("0");
    for (int address = 0; address < 256; ++address) {
        if (unitState[size_t(address)] == 1 || unitState[size_t(address)] == 2)
            text += QLatin1Char(',') + QString::number(address);
    }
    return text;
}

std::vector<quint8> micOLAddresses(const QString &text)
{
    std::vector<quint8> addresses;
    if (text == QLatin1String("0"))
        return addresses;
    // A unit has one button: a list repeating addresses (a damaged or crafted file) restores
    // each once, at its first place, so at most 256 buttons whatever the text holds.
    std::bitset<256> seen;
    const QStringList items = text.split(QLatin1Char(','));
    for (int i = 1; i < items.size() && addresses.size() < 256; ++i) {
        const QString item = items.at(i).trimmed();
        if (item.isEmpty() || item.size() > 3)
            continue;
        bool digitsOnly = true;
        for (QChar c : item)
            digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int value = digitsOnly ? item.toInt() : -1;
        if (value >= 0 && value <= 255 && !seen.test(size_t(value))) {
            seen.set(size_t(value));
            addresses.push_back(quint8(value));
        }
    }
    return addresses;
}

}  // namespace tavenra
