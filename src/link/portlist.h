#pragma once

#include <QStringList>

namespace tavenra::link {

constexpr int MaxSerialPorts = 24;

// The devices that stand for COM1..COM24: TAVENRA_SERIAL_PORTS (comma-separated device
// paths) when set, otherwise the machine's serial devices in name order; at most 24.
QStringList serialSearchList();

// Same rule on given inputs, for callers that have the environment value already.
QStringList serialSearchList(const QString &environmentValue, QStringList machineDevices);

}  // namespace tavenra::link
