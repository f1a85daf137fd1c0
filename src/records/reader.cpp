/*
 * Turns the rows of a records database into the plain structs of event.h, and opens a records file
 * read-only for such reading. The Reader methods run their queries on db_ and pick values by
 * column number, so a select list and the code that reads it must change together.
 * keepsDecisions() and chained() let older files be read too: absent vote columns are selected as
 * nulls, and questions about the chain get an empty answer. A query that fails ends in fail(),
 * which throws, so no method returns a partial result. ReadOnlyRecords checks the file before it
 * hands out a connection, and owns that connection until it is destroyed.
 */
#include "records/reader.h"

#include "base/error.h"
#include "records/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <map>

namespace tavenra::records {

namespace {

QString tr2(bool english, const char *chinese, const char *englishText)
{
    return QString::fromUtf8(english ? englishText : chinese);
}

// Keeps null apart from 0: toLongLong() alone would give 0 for both, and a vote that has not ended
// would seem to have ended at the epoch.
std::optional<qint64> optionalInt(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

// voteFrom() reads these by position: 17 fixed columns, 0 to 16, then the decision columns in
// place of %1, starting at 17. A column added before %1 shifts every number after it.
const char *const voteColumns =
    "select id, meeting, title, option1, option2, option3, seconds, started, ended, count1,"
    " count2, count3, none, named, announced, saved, picture, %1 from votes";

// The columns of a vote's rules and decision (prefix: the table's alias); a file of the first
// version has none of them, and reads as if nothing was recorded.
QString decisionColumns(bool kept, const QString &prefix = QString())
{
    static const char *const names[] = {
        "rule_decide",   "rule_quorum", "rule_quorum_units",   "rule_quorum_percent",
        "rule_majority", "rule_base",   "rule_signed_in_only", "outcome",
        "decision",      "not_counted", "not_counted_why"};
    QStringList columns;
    // A literal null stands in for each absent column, so the select list has the same eleven
    // positions either way and decisionFrom() needs no second layout.
    for (const char *name : names)
        columns << (kept ? prefix + QLatin1String(name) : QStringLiteral("null"));
    return columns.join(QStringLiteral(", "));
}

// first is the position of rule_decide in the query: 17 for a vote, 19 for an event. The rules
// follow at offsets 0 to 6, then the outcome at 7, the line at 8, the count left out at 9 and the
// reason at 10.
VoteDecision decisionFrom(const QSqlQuery &q, int first)
{
    VoteDecision d;
    // rule_decide alone tells whether rules were recorded. A stored 0 is not null: it gives rules
    // with decide false, which differs from having no rules at all.
    if (!q.value(first).isNull()) {
        RecordedRules r;
        r.decide = q.value(first).toInt() != 0;
        r.quorum = q.value(first + 1).toInt();
        r.quorumUnits = q.value(first + 2).toInt();
        r.quorumPercent = q.value(first + 3).toInt();
        r.majority = q.value(first + 4).toInt();
        r.base = q.value(first + 5).toInt();
        r.signedInOnly = q.value(first + 6).toInt() != 0;
        d.rules = r;
    }
    // Null reads as 0, which is None. A number outside 0 to 3 also leaves None, so the cast cannot
    // make an Outcome that has no name.
    const int outcome = q.value(first + 7).toInt();
    if (outcome >= int(Outcome::None) && outcome <= int(Outcome::NoQuorum))
        d.outcome = Outcome(outcome);
    d.line = q.value(first + 8).toString();
    // A recorded 0 means that no answer was left out; null leaves notCounted empty, meaning not
    // recorded.
    if (!q.value(first + 9).isNull())
        d.notCounted = q.value(first + 9).toInt();
    if (q.value(first + 10).toInt() == int(LeftOut::NotSignedIn))
        d.why = LeftOut::NotSignedIn;
    return d;
}

Vote voteFrom(const QSqlQuery &q)
{
    Vote v;
    v.id = q.value(0).toLongLong();
    v.meeting = q.value(1).toLongLong();
    v.title = q.value(2).toString();
    for (int i = 0; i < 3; ++i)
        v.options[i] = q.value(3 + i).toString();
    v.seconds = q.value(6).toInt();
    v.started = q.value(7).toLongLong();
    v.ended = optionalInt(q.value(8));
    // Columns 9 to 12 are count1, count2, count3 and none, so counts[3] holds the units that gave
    // no choice.
    for (int i = 0; i < 4; ++i)
        v.counts[i] = q.value(9 + i).toInt();
    v.named = q.value(13).toInt() != 0;
    v.announced = optionalInt(q.value(14));
    v.saved = optionalInt(q.value(15));
    v.picture = q.value(16).toString();
    v.decision = decisionFrom(q, 17);
    return v;
}

// Makes each ReadOnlyRecords connection name different. Qt replaces an existing connection when a
// name is added again, which would pull the database from under another open file.
int readOnlyCounter = 0;

}  // namespace

int Reader::version() const
{
    // Queried on the first call and kept, so later calls cost nothing and do not notice a version
    // changed in the meantime.
    if (!version_) {
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("select version from schema_version")) || !q.next())
            fail(q);
        version_ = q.value(0).toInt();
    }
    return *version_;
}

std::optional<ChainHead> Reader::chainHead(qint64 meeting) const
{
    if (!chained())
        return std::nullopt;
    ChainHead head;
    // A QSqlDatabase copy is a handle to the same connection, not a second one. It is needed
    // because db_ is const in a const method.
    QSqlDatabase db = db_;
    if (const QSqlError error = readChainHead(db, meeting, &head); error.isValid())
        fail(error);
    return head;
}

std::optional<Integrity> Reader::integrity(qint64 meeting, const PublicKey *key) const
{
    if (!chained())
        return std::nullopt;
    QSqlDatabase db = db_;
    // Only a file that could not be read becomes an exception. A broken chain or a seal by another
    // key is a finding, returned for the caller to show.
    const Integrity found = checkMeeting(db, meeting, key);
    if (found.state == Integrity::State::Unreadable)
        throw Error(tr2(english_, "读取会议记录失败：%1", "Reading the meeting records failed: %1")
                        .arg(found.error));
    return found;
}

void Reader::fail(const QSqlQuery &query) const { fail(query.lastError()); }

// Throws in every case, so the callers go on after it without a check of their own.
void Reader::fail(const QSqlError &error) const
{
    throw Error(tr2(english_, "读取会议记录失败：%1", "Reading the meeting records failed: %1")
                    .arg(error.text()));
}

std::vector<Meeting> Reader::meetings() const
{
    QSqlQuery q(db_);
    // The rows are walked once from first to last, so Qt need not cache those already passed.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select m.id, m.title, m.language, m.began, m.ended,"
                               " (select count(*) from events e where e.meeting = m.id) from "
                               "meetings m order by m.id")))
        fail(q);
    std::vector<Meeting> all;
    while (q.next()) {
        Meeting m;
        m.id = q.value(0).toLongLong();
        m.title = q.value(1).toString();
        m.english = q.value(2).toInt() == 1;
        m.began = q.value(3).toLongLong();
        m.ended = optionalInt(q.value(4));
        m.events = q.value(5).toLongLong();
        all.push_back(m);
    }
    return all;
}

std::optional<Meeting> Reader::meeting(qint64 id) const
{
    QSqlQuery q(db_);
    // The inner count is tied to the outer row by m.id, so a meeting without events still comes
    // back, with a count of 0.
    q.prepare(QStringLiteral("select id, title, language, began, ended,"
                             " (select count(*) from events e where e.meeting = m.id)"
                             " from meetings m where id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        fail(q);
    if (!q.next())
        return std::nullopt;
    Meeting m;
    m.id = q.value(0).toLongLong();
    m.title = q.value(1).toString();
    m.english = q.value(2).toInt() == 1;
    m.began = q.value(3).toLongLong();
    m.ended = optionalInt(q.value(4));
    m.events = q.value(5).toLongLong();
    return m;
}

qint64 Reader::eventCount(qint64 meeting) const
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("select count(*) from events where meeting = ?"));
    q.addBindValue(meeting);
    // count(*) without grouping gives one row even for an unknown meeting, so a missing row here
    // is a failure and not an empty result.
    if (!q.exec() || !q.next())
        fail(q);
    return q.value(0).toLongLong();
}

std::vector<Event> Reader::events(qint64 meeting, KindGroup group) const
{
    QString where = QStringLiteral("e.meeting = ?");
    if (group != KindGroup::All) {
        QStringList kinds;
        // The numbers come from the enum and not from input, so they can go straight into the SQL.
        // The Meeting group makes "e.kind in (1,2)".
        for (const Kind k : kindsOf(group))
            kinds << QString::number(int(k));
        where += QStringLiteral(" and e.kind in (%1)").arg(kinds.join(QLatin1Char(',')));
    }
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // The left join keeps events that have no vote. Its test on the kind matters because ref has
    // other uses: a SignedIn event with ref 3 points at event 3, and without the test it would
    // pick up the title and counts of vote 3. arg() fills the lowest number left, so the four
    // kinds go to %1 to %4, then the condition to %5 and the decision columns to %6, although %6
    // stands earlier in the text. Events at the same millisecond are ordered by id.
    q.prepare(QStringLiteral("select e.id, e.at, e.kind, e.unit, e.name, e.identity, e.duration,"
                             " e.value1, e.value2, e.detail, e.ref, v.title, v.option1, v.option2,"
                             " v.option3, v.count1, v.count2, v.count3, v.none, %6"
                             " from events e left join votes v on v.id = e.ref and e.kind in"
                             " (%1, %2, %3, %4) where %5 order by e.at, e.id")
                  .arg(int(Kind::VoteStarted))
                  .arg(int(Kind::VoteEnded))
                  .arg(int(Kind::VoteAnnounced))
                  .arg(int(Kind::VoteSaved))
                  .arg(where, decisionColumns(keepsDecisions(), QStringLiteral("v."))));
    q.addBindValue(meeting);
    if (!q.exec())
        fail(q);
    // The extra count query runs only for All. For a group the reservation is 0 and the vector
    // grows as it fills.
    std::vector<Event> all;
    // A long meeting has tens of thousands: one allocation, not a growing copy.
    all.reserve(size_t(group == KindGroup::All ? eventCount(meeting) : 0));
    while (q.next()) {
        Event e;
        e.id = q.value(0).toLongLong();
        e.meeting = meeting;
        e.at = q.value(1).toLongLong();
        e.kind = Kind(q.value(2).toInt());
        if (!q.value(3).isNull())
            e.unit = q.value(3).toInt();
        e.name = q.value(4).toString();
        e.identity = q.value(5).toString();
        e.duration = optionalInt(q.value(6));
        e.value1 = optionalInt(q.value(7));
        e.value2 = optionalInt(q.value(8));
        e.detail = q.value(9).toString();
        e.ref = optionalInt(q.value(10));
        e.voteTitle = q.value(11).toString();
        // Positions 12 to 14 are the options and 15 to 18 the counts. Without a joined vote they
        // are null and read as empty texts and zeros.
        for (int i = 0; i < 3; ++i)
            e.options[i] = q.value(12 + i).toString();
        for (int i = 0; i < 4; ++i)
            e.counts[i] = q.value(15 + i).toInt();
        // Other kinds, and vote events recorded before any vote, keep the default decision: no
        // rules, no outcome.
        if (e.ref && inGroup(e.kind, KindGroup::Votes))
            e.decision = decisionFrom(q, 19);
        all.push_back(std::move(e));
    }
    return all;
}

std::vector<Vote> Reader::votes(qint64 meeting) const
{
    QSqlQuery q(db_);
    // The decision columns go in before the where clause is added; voteFrom() relies on them
    // coming last in the select list.
    q.prepare(QString::fromLatin1(voteColumns).arg(decisionColumns(keepsDecisions())) +
              QStringLiteral(" where meeting = ? order by started, id"));
    q.addBindValue(meeting);
    if (!q.exec())
        fail(q);
    std::vector<Vote> all;
    while (q.next())
        all.push_back(voteFrom(q));
    return all;
}

std::optional<Vote> Reader::vote(qint64 id) const
{
    QSqlQuery q(db_);
    q.prepare(QString::fromLatin1(voteColumns).arg(decisionColumns(keepsDecisions())) +
              QStringLiteral(" where id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        fail(q);
    // No such vote is an ordinary answer and gives an empty optional; only a failing query throws.
    if (!q.next())
        return std::nullopt;
    return voteFrom(q);
}

std::vector<VoteAnswer> Reader::answers(qint64 vote) const
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral(
        "select unit, key, name, identity, at from vote_answers where vote = ? order by unit"));
    q.addBindValue(vote);
    if (!q.exec())
        fail(q);
    std::vector<VoteAnswer> all;
    while (q.next()) {
        VoteAnswer a;
        a.unit = q.value(0).toInt();
        a.key = q.value(1).toInt();
        a.name = q.value(2).toString();
        a.identity = q.value(3).toString();
        a.at = q.value(4).toLongLong();
        all.push_back(a);
    }
    return all;
}

// Works in two passes: first one session for each SignInRead event, then the rows of each session
// from its roster and from the SignedIn events whose ref names it.
std::vector<SignInSession> Reader::attendance(qint64 meeting) const
{
    std::vector<SignInSession> sessions;
    {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("select id, at, kind from events where meeting = ? and kind in"
                                 " (%1, %2) order by at, id")
                      .arg(int(Kind::SignInOpened))
                      .arg(int(Kind::SignInRead)));
        q.addBindValue(meeting);
        if (!q.exec())
            fail(q);
        // The time of the latest opening not yet matched with a reading. Openings at 100 and 200
        // followed by readings at 300 and 400 give two sessions: opened 200, read 300, and opened
        // 0, read 400. An opening that no reading follows gives no session.
        qint64 opened = 0;
        while (q.next()) {
            if (Kind(q.value(2).toInt()) == Kind::SignInOpened) {
                opened = q.value(1).toLongLong();
                continue;
            }
            SignInSession s;
            s.event = q.value(0).toLongLong();
            s.read = q.value(1).toLongLong();
            s.opened = opened;
            // Used up by this reading, so that a later one without its own opening shows 0, not
            // recorded.
            opened = 0;
            sessions.push_back(s);
        }
    }
    // Both queries are prepared once and run again for each session. After exec() addBindValue()
    // starts again at the first placeholder, so the values must be bound anew, in order, every
    // time.
    QSqlQuery roster(db_);
    roster.prepare(
        QStringLiteral("select unit, name, identity from roster where event = ? order by rowid"));
    QSqlQuery signedIn(db_);
    signedIn.prepare(QStringLiteral("select unit, name, identity, at from events where meeting = ?"
                                    " and kind = %1 and ref = ? order by at, id")
                         .arg(int(Kind::SignedIn)));
    for (SignInSession &s : sessions) {
        roster.addBindValue(s.event);
        if (!roster.exec())
            fail(roster);
        // Maps a unit to its index in s.rows. An index stays right when push_back moves the rows
        // to new memory; a pointer or reference would not.
        std::map<int, size_t> rowOf;
        while (roster.next()) {
            AttendanceRow row;
            row.unit = roster.value(0).toInt();
            row.name = roster.value(1).toString();
            row.identity = roster.value(2).toString();
            rowOf.emplace(row.unit, s.rows.size());
            s.rows.push_back(row);
        }
        signedIn.addBindValue(meeting);
        signedIn.addBindValue(s.event);
        if (!signedIn.exec())
            fail(signedIn);
        while (signedIn.next()) {
            const int unit = signedIn.value(0).toInt();
            const qint64 at = signedIn.value(3).toLongLong();
            const auto found = rowOf.find(unit);
            if (found != rowOf.end()) {
                AttendanceRow &row = s.rows[found->second];
                // A unit that signs in twice keeps its first time: sign-ins at 1000 and 1500 leave
                // 1000, since the events come in order of time.
                if (!row.signedIn)
                    row.signedIn = at;
                // The name at the moment of signing in is the one that signed.
                row.name = signedIn.value(1).toString();
                row.identity = signedIn.value(2).toString();
                continue;
            }
            AttendanceRow row;
            row.unit = unit;
            row.name = signedIn.value(1).toString();
            row.identity = signedIn.value(2).toString();
            row.signedIn = at;
            // A unit missing from the roster gets a row at the end. Entering it in the map makes a
            // second sign-in by it update this row and not add another.
            rowOf.emplace(unit, s.rows.size());
            s.rows.push_back(row);
        }
    }
    return sessions;
}

std::vector<Speaker> Reader::speakingTime(qint64 meeting) const
{
    QSqlQuery q(db_);
    // Grouped by unit and name, so two people who spoke from unit 4 get a row each, the one with
    // the earlier first event first. max() picks one text where a group holds several. A speech
    // without a duration still counts as a speech but adds nothing to the sum.
    q.prepare(QStringLiteral("select unit, name, max(identity), count(*), sum(duration),"
                             " max(detail), sum(value2) from events"
                             " where meeting = ? and kind = %1 group by unit, name"
                             " order by unit, min(id)")
                  .arg(int(Kind::MicClosed)));
    q.addBindValue(meeting);
    if (!q.exec())
        fail(q);
    std::vector<Speaker> all;
    while (q.next()) {
        Speaker s;
        s.unit = q.value(0).toInt();
        s.name = q.value(1).toString();
        s.identity = q.value(2).toString();
        s.speeches = q.value(3).toInt();
        s.total = q.value(4).toLongLong();
        s.organization = q.value(5).toString();
        // sum() over nothing but nulls is null, which reads as 0: no extra time given.
        s.extra = q.value(6).toLongLong();
        all.push_back(s);
    }
    return all;
}

// Checks from the cheapest to the most telling: the file exists, it starts as an SQLite file, it
// opens, and its version is one this program knows. Each failure throws an Error in the chosen
// language.
ReadOnlyRecords::ReadOnlyRecords(const QString &file, bool english)
    : connection_(QStringLiteral("tavenra-records-read-%1").arg(++readOnlyCounter)),
      english_(english)
{
    const QString shown = QDir::toNativeSeparators(file);
    if (!QFileInfo(file).isFile())
        throw Error(
            tr2(english, "找不到会议记录文件 %1。", "The meeting records file %1 does not exist.")
                .arg(shown));
    // SQLite does not read the file when it opens it and takes an empty file for an empty
    // database, so the header is checked first. It is 16 bytes long: 15 characters and the closing
    // zero byte, which is why the size is given explicitly.
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly) || probe.read(16) != QByteArray("SQLite format 3\0", 16))
        throw Error(
            tr2(english, "%1 不是会议记录文件。", "%1 is not a meeting records file.").arg(shown));
    probe.close();
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(file);
        // Read-only, so nothing done here can alter the records; a file locked by a writer is
        // waited for up to 2000 ms before the query fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            reason = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // A query that succeeds without a row leaves no error text, so that case gets words of
            // its own. The version must lie between 1 and Store::SchemaVersion: a newer file may
            // hold things this program would misread.
            if (!q.exec(QStringLiteral("select version from schema_version")) || !q.next())
                reason = q.lastError().isValid()
                             ? q.lastError().text()
                             : tr2(english, "不是会议记录文件", "not a meeting records file");
            else if (q.value(0).toInt() < 1 || q.value(0).toInt() > Store::SchemaVersion)
                reason = tr2(english, "版本 %1 的记录文件", "records of version %1")
                             .arg(q.value(0).toInt());
        }
    }
    // The destructor does not run when a constructor throws, so the connection has to be removed
    // here. The reason was copied into a string first, as the query is gone by now.
    if (!reason.isEmpty()) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
        // Path and reason go into one arg() call, so a "%2" within the path is not taken for a
        // placeholder.
        throw Error(tr2(english, "无法读取会议记录文件 %1：%2",
                        "The meeting records file %1 cannot be read: %2")
                        .arg(shown, reason));
    }
}

// Handles taken from database() and queries made on them must be gone before this, as removing the
// connection leaves them unusable.
ReadOnlyRecords::~ReadOnlyRecords()
{
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase ReadOnlyRecords::database() const
{
    // false: hands over the connection as it stands, without trying to open it if it is closed.
    return QSqlDatabase::database(connection_, false);
}

}  // namespace tavenra::records
