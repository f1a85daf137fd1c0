#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

namespace tavenra::link {

// The one reading of an IPv4 address text in the console: four parts of decimal digits, each
// 0..255, separated by dots. A leading zero is a decimal digit like any other ("010" is 10,
// never octal 8), so the address the operator typed is the address used everywhere. With
// allowExtra, parts after the fourth are ignored (the central unit's own address message).
std::optional<QHostAddress> ipv4Address(const QString &text, bool allowExtra = false);

// The address in its usual form, "192.168.1.10" for "192.168.1.010".
QString ipv4Text(const QHostAddress &address);

}  // namespace tavenra::link
