#pragma once

#include "settings/sysini.h"

#include <QObject>
#include <QString>

namespace tavenra::settings {

// How the room display is reached: on or off, the address and port it listens on, and the
// room key a page needs in its address.
struct DisplayConfig {
    static constexpr const char *DefaultAddress = "127.0.0.1";
    static constexpr int DefaultPort = 8088;

    bool on = false;
    QString address = QLatin1String(DefaultAddress);
    int port = DefaultPort;
    // A secret: never written to a log or to the records.
    QString key;

    bool operator==(const DisplayConfig &o) const
    {
        return on == o.on && address == o.address && port == o.port && key == o.key;
    }
    bool operator!=(const DisplayConfig &o) const { return !(*this == o); }
};

// [Display] of Sys.ini: On, Address, Port, Key. Owns the keys. A file without the section (or
// with a value that cannot be used) has the display off, on 127.0.0.1:8088; a key is written
// only once it differs from what is in force, so a file whose display was never set keeps no
// [Display].
class DisplaySettings : public QObject {
    Q_OBJECT
public:
    static constexpr int KeyBytes = 16;  // 128 bits, 26 characters

    DisplaySettings(SysIni &sysIni, const LanguageState &language, QObject *parent = nullptr)
        : QObject(parent), sysIni_(sysIni), language_(language)
    {
    }

    // Start-up: the settings as stored.
    void load();
    const DisplayConfig &config() const { return config_; }

    // Stores what differs from the settings in force in one write of Sys.ini, then puts them
    // in force and emits them. A display switched on without a key gets a new one. Throws
    // tavenra::Error when the address or port cannot be used or the file cannot be written;
    // the file and the settings in force then stay as they were.
    void change(DisplayConfig config);
    // A new room key, stored and in force at once: pages that hold the old one are closed.
    void drawNewKey();

    // A new key from the system's random source: KeyBytes in lowercase base32.
    static QString drawKey();
    // The address is one a server can listen on (IPv4 or IPv6, written as such).
    static bool usableAddress(const QString &address);

signals:
    void changed(const tavenra::settings::DisplayConfig &config);

private:
    SysIni &sysIni_;
    const LanguageState &language_;
    DisplayConfig config_;
};

}  // namespace tavenra::settings
