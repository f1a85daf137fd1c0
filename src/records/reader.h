#pragma once

#include "records/event.h"
#include "records/integrity.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>
#include <vector>

namespace tavenra::records {

// The queries of the records window, the exports and the command line, on a connection to a
// records file (the console's own, or a read-only one). Failures throw tavenra::Error in the
// language given.
class Reader {
public:
    Reader(QSqlDatabase db, bool english) : db_(std::move(db)), english_(english) {}

    // The records file read ("" or ":memory:" when the records are kept in memory).
    QString file() const { return db_.databaseName(); }

    // Oldest first.
    std::vector<Meeting> meetings() const;
    std::optional<Meeting> meeting(qint64 id) const;
    // In time order; a group narrows them to its kinds.
    std::vector<Event> events(qint64 meeting, KindGroup group = KindGroup::All) const;
    qint64 eventCount(qint64 meeting) const;
    // In the order they were started.
    std::vector<Vote> votes(qint64 meeting) const;
    std::optional<Vote> vote(qint64 id) const;
    // By unit; empty for a secret ballot.
    std::vector<VoteAnswer> answers(qint64 vote) const;
    // Every sign-in of the meeting that read the units, in time order.
    std::vector<SignInSession> attendance(qint64 meeting) const;
    // Per participant (unit and name as recorded), by unit.
    std::vector<Speaker> speakingTime(qint64 meeting) const;

    // The version of the file's schema.
    int version() const;
    // Whether the file keeps the chain and the seals (written or upgraded by a console that
    // knew them); an earlier version's file is read as it is.
    bool chained() const { return version() >= 3; }
    // The head of a meeting's chain as the file holds it; none in a file without the chain.
    std::optional<ChainHead> chainHead(qint64 meeting) const;
    // The meeting checked against its chain and its seal (records/integrity.h); none in a
    // file without the chain.
    std::optional<Integrity> integrity(qint64 meeting, const PublicKey *key) const;

private:
    [[noreturn]] void fail(const QSqlQuery &query) const;
    [[noreturn]] void fail(const QSqlError &error) const;
    // Whether the file keeps votes' rules and decisions (written by a console that knew them,
    // or upgraded since): a file of the first version is read as it is.
    bool keepsDecisions() const { return version() >= 2; }

    QSqlDatabase db_;
    bool english_;
    mutable std::optional<int> version_;
};

// A records file opened read-only for the command line: nothing in it or beside it changes (a
// file of an earlier version is read as it is, not upgraded).
// Throws tavenra::Error when it is missing or not a records file.
class ReadOnlyRecords {
public:
    ReadOnlyRecords(const QString &file, bool english);
    ~ReadOnlyRecords();
    ReadOnlyRecords(const ReadOnlyRecords &) = delete;
    ReadOnlyRecords &operator=(const ReadOnlyRecords &) = delete;

    QSqlDatabase database() const;
    Reader reader() const { return Reader(database(), english_); }

private:
    QString connection_;
    bool english_;
};

}  // namespace tavenra::records
