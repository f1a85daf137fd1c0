/*
 * Checks a meeting's stored rows against their hash chain and its latest seal. checkMeeting loads
 * the seal, hashes the covered rows and works the chain out again before it compares anything with
 * the seal. The first mismatch ends the check with the table and keys of the row at fault, and a
 * failed query ends it as unreadable. A meeting without a seal has only its chain checked.
 */
#include "records/integrity.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace tavenra::records {

namespace {

struct StoredSeal {
    qint64 id = 0;
    SealContent content;
    QByteArray keyId;
    QByteArray signature;
};

// Works on a copy of the result so far, so what was already read, such as the seal's time and key,
// stays in the answer.
Integrity unreadable(Integrity i, const QSqlError &error)
{
    i.state = Integrity::State::Unreadable;
    i.error = error.text();
    return i;
}

Integrity brokenAt(Integrity i, Integrity::Fault fault, Table table, qint64 key1, qint64 key2 = 0)
{
    i.state = Integrity::State::Broken;
    i.fault = fault;
    i.table = table;
    i.key1 = key1;
    i.key2 = key2;
    return i;
}

bool sameKey(const RowEntry &a, const RowEntry &b)
{
    // The hash is left out: equal keys with different hashes mean a changed row, not another one.
    return a.table == b.table && a.key1 == b.key1 && a.key2 == b.key2;
}

// The first entry where the rows as they stand differ from those sealed.
std::optional<std::pair<Integrity::Fault, RowEntry>>
firstDifference(const std::vector<RowEntry> &sealed, const std::vector<RowEntry> &now)
{
    // Sealed keys 1, 2, 3 against 1, 3 now: at the second place 2 does not come back, so 2 is
    // missing. Sealed 1, 3 against 1, 2, 3: 3 comes later, so 2 was added.
    const size_t common = std::min(sealed.size(), now.size());
    for (size_t i = 0; i < common; ++i) {
        if (sameKey(sealed[i], now[i])) {
            if (sealed[i].hash != now[i].hash)
                return std::make_pair(Integrity::Fault::Changed, now[i]);
            continue;
        }
        // Whichever comes back later is the one that stays: the other was removed or added.
        const bool stillThere =
            std::any_of(now.begin() + qsizetype(i), now.end(),
                        [&](const RowEntry &e) { return sameKey(e, sealed[i]); });
        if (stillThere)
            return std::make_pair(Integrity::Fault::Added, now[i]);
        return std::make_pair(Integrity::Fault::Missing, sealed[i]);
    }
    // Every shared position matched, so the longer list's next entry is the difference.
    if (sealed.size() > common)
        return std::make_pair(Integrity::Fault::Missing, sealed[common]);
    if (now.size() > common)
        return std::make_pair(Integrity::Fault::Added, now[common]);
    return std::nullopt;
}

}  // namespace

Integrity checkMeeting(QSqlDatabase &db, qint64 meeting, const PublicKey *key)
{
    Integrity result;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select chained_late from meetings where id = ?"));
    q.addBindValue(meeting);
    if (!q.exec())
        return unreadable(result, q.lastError());
    result.chainedLate = q.next() && q.value(0).toInt() == 1;
    q.finish();

    // The latest seal, if any.
    std::optional<StoredSeal> seal;
    // The latest is the one with the highest id, whatever its time; earlier seals are not
    // consulted.
    q.prepare(QStringLiteral("select id, kind, at, last_event, events, head, manifest, key_id,"
                             " signature from seals where meeting = ? order by id desc limit 1"));
    q.addBindValue(meeting);
    if (!q.exec())
        return unreadable(result, q.lastError());
    if (q.next()) {
        StoredSeal s;
        s.id = q.value(0).toLongLong();
        s.content.meeting = meeting;
        s.content.kind = q.value(1).toInt();
        s.content.at = q.value(2).toLongLong();
        if (!q.value(3).isNull())
            s.content.lastEvent = q.value(3).toLongLong();
        s.content.events = q.value(4).toLongLong();
        s.content.head = q.value(5).toByteArray();
        s.content.manifest = q.value(6).toByteArray();
        s.keyId = q.value(7).toByteArray();
        s.signature = q.value(8).toByteArray();
        seal = s;
        // Set before any comparison, so that a broken result also tells which seal it was held
        // against.
        result.sealKind = SealKind(s.content.kind);
        result.sealedAt = s.content.at;
        result.sealKeyId = s.keyId;
    }
    q.finish();

    std::vector<RowEntry> rows;
    // A covered table that cannot be read ends the check here, so a partly filled list is never
    // compared.
    if (const QSqlError error = meetingRows(db, meeting, &rows); error.isValid())
        return unreadable(result, error);
    std::optional<std::vector<RowEntry>> sealedRows;
    if (seal)
        sealedRows = manifestEntries(seal->content.manifest);

    // The chain, worked out again from the meeting's start, event by event in the order of
    // their ids. The hash at the sealed head is kept on the way.
    QByteArray start;
    if (const QSqlError error = readChainStart(db, meeting, &start); error.isValid())
        return unreadable(result, error);
    QByteArray head = start;
    std::optional<QByteArray> atSealedEvent;
    std::optional<qint64> firstAfterSeal;
    q.prepare(QStringLiteral("select %1, hash from events where meeting = ? order by id")
                  .arg(QLatin1String(eventColumns)));
    q.addBindValue(meeting);
    if (!q.exec())
        return unreadable(result, q.lastError());
    QVariantList values;
    qint64 events = 0;
    std::optional<qint64> lastEvent;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        values.clear();
        for (int i = 1; i < 12; ++i)
            values << q.value(i);
        const QVariant stored = q.value(12);
        // Built on the link just worked out. With event 6 removed from 5, 6, 7, the link of 7 is
        // worked out over that of 5 and no longer equals the stored one, so the break is reported
        // at 7.
        const QByteArray link = eventHash(head, id, values);
        if (stored.isNull() || stored.toByteArray() != link) {
            // Events are counted after their link has held, so 0 means this is the meeting's
            // first.
            const bool first = events == 0;
            // A meeting row changed breaks its first link: the row itself is named, where the
            // seal tells.
            if (first && sealedRows && !rows.empty() && !sealedRows->empty() &&
                rows.front().table == Table::Meetings &&
                sameKey(rows.front(), sealedRows->front()) &&
                rows.front().hash != sealedRows->front().hash)
                return brokenAt(result, Integrity::Fault::Changed, Table::Meetings, meeting);
            return brokenAt(result,
                            stored.isNull() ? Integrity::Fault::NoLink : Integrity::Fault::Changed,
                            Table::Events, id);
        }
        head = link;
        ++events;
        lastEvent = id;
        if (seal && seal->content.lastEvent) {
            // With 7 as the sealed last event and rows 6, 7, 9, the link of 7 is kept for the
            // comparison with the sealed head and 9 is noted as the first one after it.
            if (id == *seal->content.lastEvent)
                atSealedEvent = link;
            else if (id > *seal->content.lastEvent && !firstAfterSeal)
                firstAfterSeal = id;
        } else if (seal && !firstAfterSeal) {
            // The seal was made without events, so the first event found already comes after it.
            firstAfterSeal = id;
        }
    }
    q.finish();
    // Filled in once the whole chain has held, so an unsealed meeting returns its head too.
    result.head.events = events;
    result.head.lastEvent = lastEvent;
    result.head.hash = head;
    if (!seal) {
        result.state = Integrity::State::Unsealed;
        return result;
    }

    // The seal: its signature first, over what it says; then what it says, against the rows.
    const SealContent &c = seal->content;
    // The signature is verified only with the key that made it. Without a key, or with another
    // one, the comparisons below still run and sealChecked is not set.
    if (key) {
        if (seal->keyId == key->id) {
            if (!key->verify(sealMessage(c), seal->signature))
                return brokenAt(result, Integrity::Fault::SealChanged, Table::Seals, seal->id);
            result.sealChecked = true;
        }
    }
    // A manifest that is not a whole number of entries is reported only now, after the signature
    // had its turn.
    if (!sealedRows)
        return brokenAt(result, Integrity::Fault::SealChanged, Table::Seals, seal->id);
    // Removing the last events leaves a chain whose links all still fit; only the sealed id shows
    // that the end is gone.
    if (c.lastEvent && !atSealedEvent)
        return brokenAt(result, Integrity::Fault::Missing, Table::Events, *c.lastEvent);
    if (firstAfterSeal)
        return brokenAt(result, Integrity::Fault::Added, Table::Events, *firstAfterSeal);
    // Here each link fits its row, so a different head means the hashes were worked out anew over
    // other content. The check for a missing last event above must come first: it ensures that
    // atSealedEvent holds a value.
    if ((c.lastEvent ? *atSealedEvent : start) != c.head || events != c.events)
        return brokenAt(result, Integrity::Fault::ChainRewritten, Table::Events,
                        c.lastEvent.value_or(0));
    // Votes, answers and rosters are not part of the event chain, so a change there shows only
    // against the manifest.
    if (const auto difference = firstDifference(*sealedRows, rows))
        return brokenAt(result, difference->first, difference->second.table,
                        difference->second.key1, difference->second.key2);
    // From here the rows agree with the seal; what is left is how much that says. Another key's
    // seal comes first, since its signature was not verified, then a seal or chain made after the
    // fact.
    if (key && seal->keyId != key->id)
        result.state = Integrity::State::OtherKey;
    else if (c.kind == int(SealKind::AfterTheFact) || result.chainedLate)
        result.state = Integrity::State::AfterTheFact;
    else
        result.state = Integrity::State::Intact;
    return result;
}

}  // namespace tavenra::records
