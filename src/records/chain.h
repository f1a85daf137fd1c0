#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace tavenra::records {

// The hash chain of the records: every event row carries a hash over its own content and the
// hash of the meeting's event before it, so that a row changed, removed, inserted or moved
// breaks every later link. The first event's previous hash is the meeting's own (its row's
// fixed fields). Anyone can re-implement it from docs/ARCHITECTURE.md ("Sealed records"):
// BLAKE2b with 32 bytes of output over a canonical encoding of the row.
constexpr int HashSize = 32;

// The canonical encoding of a row's values, hashed once complete: each value a type byte,
// then an integer as 8 bytes little-endian, a text as its UTF-8 bytes and a blob as its
// bytes, each with a 4-byte little-endian length first; null is the type byte alone.
class RowHash {
public:
    // domain: what the hash is of, so that no two kinds of hash can stand for each other.
    explicit RowHash(const char *domain);
    explicit RowHash(const QByteArray &previous);

    RowHash &null();
    RowHash &integer(qint64 value);
    RowHash &text(const QString &value);
    RowHash &blob(const QByteArray &value);
    // As SQLite stores the value bound: null (an invalid variant, or a null text or blob, as
    // Qt's SQLite driver binds them), an integer, a text, a blob or a real.
    RowHash &value(const QVariant &value);

    QByteArray bytes() const { return buffer_; }
    // hashOf what was added.
    QByteArray finish() const;

private:
    QByteArray buffer_;
};

// The fields of a meeting row that start its chain (those that never change once written).
struct MeetingStart {
    qint64 id = 0;
    QVariant title, language, began, chainedLate;
};
QByteArray chainStart(const MeetingStart &meeting);
// The same, of the meeting row as it stands in db (a meeting without a row starts from its id
// alone). Returns the error of the query that failed.
QSqlError readChainStart(QSqlDatabase &db, qint64 meeting, QByteArray *start);

// The hash of an event: previous, then the row's values in the events table's order (id,
// meeting, at, kind, unit, name, identity, duration, value1, value2, detail, ref).
QByteArray eventHash(const QByteArray &previous, qint64 id, const QVariantList &values);

// The columns of the events table whose values the hash covers, in order (from id to ref).
extern const char *const eventColumns;

// The other rows of a meeting a seal covers, each by its table, its key and the hash of its
// whole row: the meeting row, its votes, their answers, the rosters of its events.
enum class Table : quint8 {
    Meetings = 1,
    Votes = 2,
    VoteAnswers = 3,
    Roster = 4,
    Events = 5,
    Seals = 6
};
struct RowEntry {
    Table table = Table::Meetings;
    qint64 key1 = 0;
    qint64 key2 = 0;
    QByteArray hash;
};
// Each entry is 1 + 8 + 8 + HashSize bytes: the table, the two keys (little-endian), the
// row's hash.
constexpr int EntrySize = 1 + 8 + 8 + HashSize;

// The entries of a meeting's other rows as they stand, in their canonical order. Returns the
// error of a query that failed.
QSqlError meetingRows(QSqlDatabase &db, qint64 meeting, std::vector<RowEntry> *rows);
QByteArray manifestBytes(const std::vector<RowEntry> &rows);
// The entries of a stored manifest; none when it is not a whole number of entries.
std::optional<std::vector<RowEntry>> manifestEntries(const QByteArray &bytes);

// What a seal signs.
struct SealContent {
    qint64 meeting = 0;
    int kind = 0;
    qint64 at = 0;
    std::optional<qint64> lastEvent;
    qint64 events = 0;
    QByteArray head;
    QByteArray manifest;
};
QByteArray sealMessage(const SealContent &seal);

// A seal's kinds, as stored.
enum class SealKind : int { AtItsEnd = 1, AfterTheFact = 2 };

// BLAKE2b with HashSize bytes of output, no key.
QByteArray hashOf(const QByteArray &bytes);
// Lowercase hexadecimal, as the reports print a hash.
QString hexOf(const QByteArray &bytes);

}  // namespace tavenra::records
