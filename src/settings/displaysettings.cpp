/*
 * Keeps the room display's settings in step between Sys.ini, the copy in force and whoever listens
 * to changed(). Reading is lenient: load() replaces each unusable value by its default and neither
 * writes nor emits. Changing is strict: change() checks first, writes only the differences, and
 * then updates the copy and emits. drawNewKey() takes the same path, so a new key is stored before
 * it is announced.
 */
#include "settings/displaysettings.h"

#include "base/error.h"

#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace tavenra::settings {

namespace {

constexpr const char *OnKey = "On";
constexpr const char *AddressKey = "Address";
constexpr const char *PortKey = "Port";
constexpr const char *KeyKey = "Key";

// Accepts 16 to 64 characters of the alphabet drawKey() uses, so a stored key need not have the 26
// characters of a drawn one; capitals and the digits 0, 1, 8 and 9 are refused.
bool usableKey(const QString &key)
{
    if (key.size() < 16 || key.size() > 64)
        return false;
    for (const QChar c : key) {
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('2') && c <= QLatin1Char('7'))))
            return false;
    }
    return true;
}

}  // namespace

bool DisplaySettings::usableAddress(const QString &address)
{
    // Four numbers 0..255 (IPv4), or hexadecimal groups between colons (IPv6); the server
    // says what it cannot listen on.
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() == 4) {
        for (const QString &p : parts) {
            bool ok = false;
            const int n = p.toInt(&ok);
            // toInt() accepts a leading plus sign, hence the separate test for it.
            if (!ok || p.isEmpty() || p.size() > 3 || n < 0 || n > 255 ||
                p.startsWith(QLatin1Char('+')))
                return false;
        }
        return true;
    }
    // A host name such as localhost has neither four parts nor a colon and is refused here.
    if (!address.contains(QLatin1Char(':')) || address.size() > 45)
        return false;
    for (const QChar c : address) {
        if (!(c.isDigit() || c == QLatin1Char(':') || c == QLatin1Char('.') ||
              (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

QString DisplaySettings::drawKey()
{
    // Rounded up to whole 32-bit words: 16 bytes take (16 + 3) / 4 = 4.
    std::array<quint32, (KeyBytes + 3) / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const auto *bytes = reinterpret_cast<const quint8 *>(words.data());
    // Base32 (RFC 4648) in lower case, without padding: letters and digits only, so the key
    // reads aloud, fits a QR code and needs no escaping in an address.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
    QString key;
    quint32 buffer = 0;
    int bits = 0;
    for (int i = 0; i < KeyBytes; ++i) {
        buffer = (buffer << 8) | bytes[i];
        bits += 8;
        // At most 4 bits wait from the previous byte, so 12 are pending at most; older bits drift
        // up the buffer and the mask ignores them.
        while (bits >= 5) {
            key += QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    // 128 bits give 25 full groups and leave 3 bits, which are shifted left by 2 to form the 26th
    // character.
    if (bits > 0)
        key += QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]);
    return key;
}

void DisplaySettings::load()
{
    // Starts from the defaults, so a value that fails its check below simply leaves its default
    // standing.
    DisplayConfig c;
    c.on = sysIni_.display(OnKey, QStringLiteral("0")) == QLatin1String("1");
    const QString address = sysIni_.display(AddressKey, c.address);
    if (usableAddress(address))
        c.address = address;
    bool ok = false;
    const int port = sysIni_.display(PortKey, QString::number(c.port)).toInt(&ok);
    if (ok && port >= 1 && port <= 65535)
        c.port = port;
    const QString key = sysIni_.display(KeyKey, QString());
    if (usableKey(key))
        c.key = key;
    // Without a key nobody could open a page: the display stays off until one is drawn.
    if (c.key.isEmpty())
        c.on = false;
    config_ = c;
}

void DisplaySettings::change(DisplayConfig c)
{
    if (!usableAddress(c.address))
        throw Error(
            language_
                .text("房间显示的地址 %1 无法使用。", "The room display cannot use the address %1.")
                .arg(c.address));
    if (c.port < 1 || c.port > 65535)
        throw Error(language_
                        .text("房间显示的端口 %1 无法使用（1–65535）。",
                              "The room display cannot use the port %1 (1–65535).")
                        .arg(c.port));
    // This also replaces a key that is present but malformed; while the display is off, the key is
    // kept as given.
    if (c.on && !usableKey(c.key))
        c.key = drawKey();
    SysIni::DisplayValues values;
    if (c.on != config_.on)
        values.push_back({OnKey, c.on ? QStringLiteral("1") : QStringLiteral("0")});
    if (c.address != config_.address)
        values.push_back({AddressKey, c.address});
    if (c.port != config_.port)
        values.push_back({PortKey, QString::number(c.port)});
    if (c.key != config_.key)
        values.push_back({KeyKey, c.key});
    // Nothing differs, so there is no write and no signal.
    if (values.empty())
        return;
    // Stored first: if this throws, config_ is untouched and nothing is emitted. config_ is set
    // before the signal so that a slot calling config() sees the new values.
    sysIni_.setDisplay(values);
    config_ = c;
    emit changed(config_);
}

void DisplaySettings::drawNewKey()
{
    // Copying the settings in force leaves the key as the only difference to write.
    DisplayConfig c = config_;
    c.key = drawKey();
    change(c);
}

}  // namespace tavenra::settings
