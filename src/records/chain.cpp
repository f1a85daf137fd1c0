/*
 * Turns a meeting's rows into canonical bytes and hashes them, the events as a chain and the other
 * rows as a manifest. RowHash collects the encoded values and hashOf reduces them to 32 bytes. A
 * chain is worked out by giving the result of readChainStart to eventHash as previous for the
 * first event, then each link to the next. meetingRows hashes the other rows, and sealMessage ties
 * head, event count and manifest together. Stored hashes depend on the encoding, the domains and
 * the column orders, so changing one of them makes existing records fail their check.
 */
#include "records/chain.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>

#include <sodium.h>

namespace tavenra::records {

namespace {

// These bytes are part of what is hashed: they keep the integer 1 apart from the text "1". A new
// number for a type changes the hash of each row that holds one.
enum Type : char { Null = 0, Integer = 1, Text = 2, Blob = 3, Real = 4 };

// The length keeps neighbouring values apart: without it the texts "ab", "c" and "a", "bc" would
// differ in no more than where a type byte falls.
void appendLength(QByteArray &buffer, qsizetype length)
{
    char bytes[4];
    qToLittleEndian(quint32(length), bytes);
    buffer.append(bytes, 4);
}

const char *const genesisDomain = "tavenra-chain-1";
const char *const rowDomain = "tavenra-row-1";
const char *const sealDomain = "tavenra-seal-1";

// The columns of each table a seal covers, in their order, and the order of the rows.
struct CoveredTable {
    Table table;
    // meetingRows takes the first two columns as keys and hashes from the third on, so a key that
    // the hash must cover is listed twice.
    const char *columns;
    // Takes exactly one bound value. The order matters as well: sealed and present rows are
    // compared position by position.
    const char *from;  // the rows of meeting ? in their canonical order
};
// The first two columns are the entry's keys (the second 0 where the row has one key).
const CoveredTable covered[] = {
    {Table::Meetings, "id, 0, id, title, language, began, ended, chained_late",
     "from meetings where id = ?"},
    {Table::Votes,
     "id, 0, id, meeting, title, option1, option2, option3, seconds, started, ended, count1,"
     " count2, count3, none, named, announced, saved, picture, rule_decide, rule_quorum,"
     " rule_quorum_units, rule_quorum_percent, rule_majority, rule_base, rule_signed_in_only,"
     " outcome, decision, not_counted, not_counted_why",
     "from votes where meeting = ? order by id"},
    {Table::VoteAnswers, "a.vote, a.unit, a.vote, a.unit, a.key, a.name, a.identity, a.at",
     "from vote_answers a join votes v on v.id = a.vote where v.meeting = ?"
     " order by a.vote, a.unit"},
    {Table::Roster, "r.event, r.unit, r.event, r.unit, r.name, r.identity",
     "from roster r join events e on e.id = r.event where e.meeting = ?"
     " order by r.event, r.rowid"},
};

}  // namespace

// checkMeeting reads these by position, id at 0 and the other eleven at 1 to 11, and appends the
// stored hash as column 12. A column added here moves that one.
const char *const eventColumns =
    "id, meeting, at, kind, unit, name, identity, duration, value1, value2, detail, ref";

RowHash::RowHash(const char *domain) : buffer_(domain) { buffer_.reserve(256); }

// previous goes in raw, without type byte or length. A link from chainStart or eventHash has
// HashSize bytes, so it is clear where the row's own values begin.
RowHash::RowHash(const QByteArray &previous) : buffer_(previous) { buffer_.reserve(256); }

RowHash &RowHash::null()
{
    buffer_.append(char(Null));
    return *this;
}

RowHash &RowHash::integer(qint64 value)
{
    // One type byte and eight value bytes: 258 becomes 01 02 01 00 00 00 00 00 00.
    char bytes[9];
    bytes[0] = char(Integer);
    qToLittleEndian(value, bytes + 1);
    buffer_.append(bytes, 9);
    return *this;
}

RowHash &RowHash::text(const QString &value)
{
    // An empty text still writes its type byte and a length of 0, so it hashes differently from
    // null. Telling a null QString from an empty one is left to value().
    const QByteArray utf8 = value.toUtf8();
    buffer_.append(char(Text));
    appendLength(buffer_, utf8.size());
    buffer_.append(utf8);
    return *this;
}

RowHash &RowHash::blob(const QByteArray &value)
{
    buffer_.append(char(Blob));
    appendLength(buffer_, value.size());
    buffer_.append(value);
    return *this;
}

RowHash &RowHash::value(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return null();
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        // In Qt 6 a variant that holds a null QString does not itself report null, so the string
        // is asked too.
        return s.isNull() ? null() : text(s);
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return b.isNull() ? null() : blob(b);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // A real keeps its own type byte, so 2.0 and the integer 2 hash differently. A float is
        // widened to double first.
        char bytes[9];
        bytes[0] = char(Real);
        qToLittleEndian(v.toDouble(), bytes + 1);
        buffer_.append(bytes, 9);
        return *this;
    }
    default:
        return integer(v.toLongLong());
    }
}

QByteArray RowHash::finish() const { return hashOf(buffer_); }

QByteArray chainStart(const MeetingStart &m)
{
    // The end time is left out because a running meeting has none yet; the meeting's row in the
    // manifest covers it.
    return RowHash(genesisDomain)
        .integer(m.id)
        .value(m.title)
        .value(m.language)
        .value(m.began)
        .value(m.chainedLate)
        .finish();
}

QByteArray eventHash(const QByteArray &previous, qint64 id, const QVariantList &values)
{
    // Values beyond the eleventh are ignored and absent ones count as null: a list of three gets
    // the same link as one with eight nulls after them.
    RowHash h(previous);
    h.integer(id);
    // The meeting, at, kind, unit, name, identity, duration, value1, value2, detail, ref.
    for (int i = 0; i < 11; ++i)
        h.value(i < values.size() ? values.at(i) : QVariant());
    return h.finish();
}

QSqlError readChainStart(QSqlDatabase &db, qint64 meeting, QByteArray *start)
{
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("select title, language, began, chained_late from meetings where id = ?"));
    q.addBindValue(meeting);
    if (!q.exec())
        return q.lastError();
    // Fields of a meeting without a row stay invalid variants, which value() encodes as null.
    MeetingStart m;
    m.id = meeting;
    if (q.next()) {
        m.title = q.value(0);
        m.language = q.value(1);
        m.began = q.value(2);
        m.chainedLate = q.value(3);
    }
    *start = chainStart(m);
    return {};
}

QSqlError meetingRows(QSqlDatabase &db, qint64 meeting, std::vector<RowEntry> *rows)
{
    // If a later query fails, the entries of the tables before it are still in rows, so use them
    // only when no error is returned.
    rows->clear();
    for (const CoveredTable &t : covered) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(
            QStringLiteral("select %1 %2").arg(QLatin1String(t.columns), QLatin1String(t.from)));
        q.addBindValue(meeting);
        if (!q.exec())
            return q.lastError();
        while (q.next()) {
            RowEntry e;
            e.table = t.table;
            e.key1 = q.value(0).toLongLong();
            e.key2 = q.value(1).toLongLong();
            RowHash h(rowDomain);
            // With the table's number in the hash, equal values in two tables give different
            // hashes.
            h.integer(int(t.table));
            const int count = q.record().count();
            for (int i = 2; i < count; ++i)
                h.value(q.value(i));
            e.hash = h.finish();
            rows->push_back(std::move(e));
        }
    }
    return {};
}

QByteArray manifestBytes(const std::vector<RowEntry> &rows)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(rows.size()) * EntrySize);
    for (const RowEntry &e : rows) {
        // Offsets within an entry: table at 0, key1 at 1, key2 at 9, hash at 17, 49 bytes in all.
        // manifestEntries cuts at the same places, so each hash must be exactly HashSize bytes.
        char keys[16];
        qToLittleEndian(e.key1, keys);
        qToLittleEndian(e.key2, keys + 8);
        bytes.append(char(e.table));
        bytes.append(keys, 16);
        bytes.append(e.hash);
    }
    return bytes;
}

std::optional<std::vector<RowEntry>> manifestEntries(const QByteArray &bytes)
{
    // Empty bytes pass and give an empty list, which is not the same as no list.
    if (bytes.size() % EntrySize != 0)
        return std::nullopt;
    std::vector<RowEntry> rows;
    rows.reserve(size_t(bytes.size() / EntrySize));
    for (qsizetype at = 0; at < bytes.size(); at += EntrySize) {
        RowEntry e;
        e.table = Table(quint8(bytes[at]));
        e.key1 = qFromLittleEndian<qint64>(bytes.constData() + at + 1);
        e.key2 = qFromLittleEndian<qint64>(bytes.constData() + at + 9);
        e.hash = bytes.mid(at + 17, HashSize);
        rows.push_back(std::move(e));
    }
    return rows;
}

QByteArray sealMessage(const SealContent &s)
{
    RowHash m(sealDomain);
    m.integer(s.meeting).integer(s.kind).integer(s.at);
    // Null marks a seal made without any event, which an id of 0 would not tell apart.
    if (s.lastEvent)
        m.integer(*s.lastEvent);
    else
        m.null();
    // The manifest enters as its hash, so the message stays short however many rows the meeting
    // has.
    m.integer(s.events).blob(s.head).blob(hashOf(s.manifest));
    return m.bytes();
}

QByteArray hashOf(const QByteArray &bytes)
{
    QByteArray out(HashSize, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), HashSize,
                       reinterpret_cast<const unsigned char *>(bytes.constData()),
                       quint64(bytes.size()), nullptr, 0);
    return out;
}

QString hexOf(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()); }

}  // namespace tavenra::records
