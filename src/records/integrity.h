#pragma once

#include "records/chain.h"
#include "records/minisign.h"
#include "records/seal.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace tavenra::records {

// What a check of one meeting of a records file found: its chain worked out again from its
// rows, and its seal checked against the rows and the public key.
struct Integrity {
    enum class State {
        Intact,        // chained as recorded, sealed at its end, and every row as sealed
        AfterTheFact,  // as sealed, but sealed at a later start (or chained at an upgrade)
        Unsealed,      // the chain holds; no seal (running, or no usable key at its end)
        OtherKey,      // the chain and rows hold, but the seal is by another key
        Broken,        // a row does not fit: fault, table and keys name the first
        Unreadable,    // the file could not be read: error says why
    };
    // How the first row that does not fit fails.
    enum class Fault {
        None,
        Changed,         // its content differs from what was chained or sealed
        NoLink,          // an event without a link in the chain: inserted
        Missing,         // a row the seal covers is gone
        Added,           // a row the seal does not cover
        SealChanged,     // the seal does not match its signature
        ChainRewritten,  // the chain holds but does not end at the sealed head
    };

    State state = State::Unsealed;
    bool chainedLate = false;  // the rows were chained when an earlier version's file was upgraded
    ChainHead head;            // as worked out from the rows (where the chain holds)
    // The seal checked (the meeting's latest), when there is one.
    std::optional<SealKind> sealKind;
    qint64 sealedAt = 0;
    QByteArray sealKeyId;
    bool sealChecked = false;  // its signature was checked against the public key given
    // Broken: the first row that does not fit.
    Fault fault = Fault::None;
    Table table = Table::Events;
    qint64 key1 = 0;  // the row's id; the vote (answers) or the event (roster)
    qint64 key2 = 0;  // the unit (answers, roster)
    QString error;

    bool broken() const { return state == State::Broken; }
};

// Checks a meeting of a file of this version (one that keeps the chain). key: the public key
// the seal is checked against; none: only the rows are checked against the seal.
Integrity checkMeeting(QSqlDatabase &db, qint64 meeting, const PublicKey *key);

}  // namespace tavenra::records
