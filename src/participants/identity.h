#pragma once

#include "link/link.h"

#include <QByteArray>
#include <QtGlobal>

namespace tavenra::participants {

// EE aa ii 00 00: tells the central unit whether unit aa is a chairman's unit (ii 11) or a
// delegate's unit (ii 10).
QByteArray identityMessage(quint8 address, bool chairman);

// The identity window's command: the central unit is told a unit's identity. The participant
// database is not touched; its identities follow the unit kinds the central unit reports.
class UnitIdentity {
public:
    explicit UnitIdentity(link::Link &link) : link_(link) {}

    // Sends identityMessage on the link. Throws tavenra::Error when the link cannot carry it.
    void set(quint8 address, bool chairman);

private:
    link::Link &link_;
};

}  // namespace tavenra::participants
