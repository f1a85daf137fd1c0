#pragma once

#include "base/state.h"
#include "base/time.h"
#include "link/link.h"
#include "settings/sysini.h"

#include <QString>

namespace tavenra::link {

// The network connection commands: switch to the UDP link, set the central unit's own
// address, go back to the serial link. Owns the address the network link is opened to
// ([Costname] IP and PORT of Sys.ini).
class NetworkConnect {
public:
    NetworkConnect(const LanguageState &language, settings::SysIni &sysIni, Link &link,
                   TimeSource &time);

    // The address as last stored (the defaults when it never was), to offer it again.
    QString storedIP() const { return sysIni_.costIP(); }
    QString storedPort() const { return sysIni_.costPort(); }

    // FE 00 23 01: asks the central unit for its address.
    void queryAddress();

    // Validates the port before anything else (nothing written, switched or sent on bad
    // input), stores both settings, switches to the network link, opens the socket (kept
    // with its first port if already open), waits 100 ms and sends the connect probe.
    // Throws tavenra::Error; settings already written stay written. When the socket cannot
    // be opened the link in use stays the one it was.
    void connectNetwork(const QString &ip, const QString &port);

    // FE 00 24 01 aa bb cc dd. Returns false (nothing sent) when the text is not four
    // numbers 0..255 separated by dots; parts after the fourth are ignored.
    bool setDeviceAddress(const QString &ip);

    void useSerial();

    // "本机IP地址  10.0.0.7" / "Dev IP  10.0.0.7".
    static QString addressText(const LanguageState &language, quint8 a, quint8 b, quint8 c,
                               quint8 d);
    static QString addressErrorText(const LanguageState &language);

private:
    const LanguageState &language_;
    settings::SysIni &sysIni_;
    Link &link_;
    TimeSource &time_;
};

}  // namespace tavenra::link
