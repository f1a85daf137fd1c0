#pragma once

#include "records/chain.h"
#include "records/minisign.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace tavenra::records {

// The head of a meeting's chain as the file holds it: the hash of its last event (by id), or
// the meeting's own start when it has none.
struct ChainHead {
    std::optional<qint64> lastEvent;
    qint64 events = 0;
    QByteArray hash;
};
QSqlError readChainHead(QSqlDatabase &db, qint64 meeting, ChainHead *head);

// What a seal of the meeting signs, read as its rows stand now (in the caller's transaction):
// its chain's head and the entries of its other rows.
QSqlError readSealContent(QSqlDatabase &db, qint64 meeting, SealKind kind, qint64 at,
                          SealContent *content);
// Signs content with key and stores the seal.
QSqlError insertSeal(QSqlDatabase &db, const SealContent &content, const KeyPair &key);

// The meetings with an id below `before` that have no seal (the console closed without one,
// or had no usable key then), oldest first.
QSqlError unsealedMeetings(QSqlDatabase &db, qint64 before, std::vector<qint64> *meetings);

}  // namespace tavenra::records
