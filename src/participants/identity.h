#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tavenra::participants {

// EE aa ii 00 00: tells the central unit whether unit aa is a chairman's unit (ii 11) or a
// delegate's unit (ii 10).
QByteArray identityMessage(quint8 address, bool chairman);

}  // namespace tavenra::participants
