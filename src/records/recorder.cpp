/*
 * Turns calls about a running meeting into writes to the store. Happenings go through event(),
 * which adds one row to the meeting's events; votes, rosters and the meeting itself have further
 * rows of their own. Two guards work together: running_ says that a meeting is on, meeting_ that
 * its row exists, and with meeting_ at 0 event() drops what it is given while the state in memory
 * goes on. That state (open speeches, the current vote, the link, the sign-in) filters out reports
 * that change nothing and supplies the references between rows. It also lets layDownAgain()
 * rebuild the meeting's beginning when the store signals a restart.
 */
#include "records/recorder.h"

#include "records/chain.h"

#include <QStringList>
#include <QVariant>

namespace tavenra::records {

namespace {

// An empty optional becomes an invalid QVariant, which Qt binds as NULL, so "not given" stays
// distinct from a real 0.
template <typename T>
QVariant value(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

QVariant text(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// An empty name is stored as empty text: the columns that need one are not null.
QVariant nonNull(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

}  // namespace

// The lambda holds a bare this, and the Recorder is no QObject that Qt could watch: the destructor
// has to cut the connection, or a later restart would call into a destroyed object.
Recorder::Recorder(Store &store, TimeSource &time) : store_(store), time_(time)
{
    restarted_ = QObject::connect(&store_, &Store::restarted, &store_, [this] { layDownAgain(); });
}

Recorder::~Recorder() { QObject::disconnect(restarted_); }

qint64 Recorder::now() const { return time_.currentMSecsSinceEpoch(); }

Participant Recorder::who(quint8 unit) const { return lookup_ ? lookup_(unit) : Participant{}; }

// Returns 0 both when the meeting has no row and when the write fails; callers use that 0 as
// "nothing to refer to".
qint64 Recorder::event(Kind kind, const EventValues &v, qint64 at, qint64 id)
{
    if (meeting_ == 0)
        return 0;
    Write &q = store_.write(Statement::InsertEvent, id);
    q.bindValue(0, meeting_);
    q.bindValue(1, at);
    q.bindValue(2, int(kind));
    q.bindValue(3, value(v.unit));
    // Without a unit, name and identity are NULL; with one, a participant who has no name gets
    // empty text instead.
    q.bindValue(4, v.unit ? nonNull(v.who.name) : QVariant());
    q.bindValue(5, v.unit ? nonNull(v.who.identity) : QVariant());
    q.bindValue(6, value(v.duration));
    q.bindValue(7, value(v.value1));
    q.bindValue(8, value(v.value2));
    q.bindValue(9, text(v.detail));
    q.bindValue(10, value(v.ref));
    if (!store_.run(q))
        return 0;
    return q.lastInsertId();
}

bool Recorder::insertMeeting(qint64 id)
{
    Write &q = store_.write(Statement::InsertMeeting, id);
    q.bindValue(0, title_);
    q.bindValue(1, english_ ? 1 : 0);
    q.bindValue(2, began_);
    if (!store_.run(q))
        return false;
    // Set only after a successful write, since event() and insertVote() take it as proof that the
    // meeting's row is there.
    meeting_ = q.lastInsertId();
    return true;
}

// Writes the vote's row, then its rules onto that row by the new id. vote_.id is set only when
// both succeeded, so a new vote that fails halfway keeps id 0 and its answers are not recorded.
bool Recorder::insertVote(qint64 id)
{
    const qint64 meeting = meeting_;
    if (meeting == 0)
        return false;
    Write &q = store_.write(Statement::InsertVote, id);
    q.bindValue(0, meeting);
    q.bindValue(1, nonNull(vote_.title));
    for (int i = 0; i < 3; ++i)
        q.bindValue(2 + i, nonNull(vote_.options[i]));
    q.bindValue(5, vote_.seconds);
    q.bindValue(6, vote_.started);
    q.bindValue(7, vote_.named ? 1 : 0);
    if (!store_.run(q))
        return false;
    const qint64 voteId = q.lastInsertId();
    const RecordedRules &r = vote_.rules;
    Write &rules = store_.write(Statement::VoteRulesSet);
    rules.bindValue(0, r.decide ? 1 : 0);
    rules.bindValue(1, r.quorum);
    rules.bindValue(2, r.quorumUnits);
    rules.bindValue(3, r.quorumPercent);
    rules.bindValue(4, r.majority);
    rules.bindValue(5, r.base);
    rules.bindValue(6, r.signedInOnly ? 1 : 0);
    rules.bindValue(7, int(r.signedInOnly ? LeftOut::NotSignedIn : LeftOut::None));
    rules.bindValue(8, voteId);
    if (!store_.run(rules))
        return false;
    vote_.id = voteId;
    // A new vote has no decision yet and skips this; a vote laid down again gets back the one kept
    // in memory.
    if (vote_.decision.outcome != Outcome::None || vote_.decision.notCounted.value_or(0) != 0)
        writeDecision();
    return true;
}

void Recorder::writeDecision()
{
    Write &q = store_.write(Statement::VoteDecided);
    q.bindValue(0, int(vote_.decision.outcome));
    q.bindValue(1, text(vote_.decision.line));
    q.bindValue(2, vote_.decision.notCounted.value_or(0));
    q.bindValue(3, int(vote_.decision.why));
    q.bindValue(4, vote_.id);
    store_.run(q);
}

void Recorder::layDownAgain()
{
    // The old file went aside with this meeting's beginning: the new one gets the meeting
    // and the vote answers still count for, under the ids already handed out, so what still
    // waits to be written and what follows has somewhere to go. A row still waiting is
    // written anyway, with its own event. Their events keep their ids too: the chain of the
    // new file follows its events in the order of their ids.
    signInSession_ = 0;
    // The meeting goes first because the vote's row and both events carry its id. Counts are not
    // written here: each later answer brings whole tallies, not increments, so the vote's row
    // catches up with the next one.
    if (!running_ || meeting_ == 0)
        return;
    if (insertMeeting(meeting_))
        event(Kind::MeetingBegan, {{}, {}, {}, {}, {}, title_, {}}, began_, beganEvent_);
    if (vote_.id != 0 && insertVote(vote_.id))
        event(Kind::VoteStarted, {{}, {}, {}, vote_.seconds, {}, {}, vote_.id}, vote_.started,
              vote_.startedEvent);
}

// A meeting still running is ended first, so its speeches are closed and it is sealed before the
// state is reset. The meeting's row must precede its first event, as event() needs meeting_.
void Recorder::beginMeeting(const QString &title, bool english,
                            const std::array<quint8, 256> &micOpen, bool linkFound)
{
    if (running_)
        endMeeting();
    // Opened while running_ is still false: a restart signalled up to here finds no meeting to lay
    // down.
    store_.open();
    running_ = true;
    title_ = title;
    english_ = english;
    began_ = now();
    vote_ = CurrentVote{};
    signInSession_ = 0;
    speechSince_.fill(0);
    insertMeeting();
    beganEvent_ = event(Kind::MeetingBegan, {{}, {}, {}, {}, {}, title, {}}, began_);
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would never
    // end.
    for (int unit = 0; unit < 256; ++unit) {
        if (micOpen[size_t(unit)] != 0) {
            speechSince_[size_t(unit)] = began_;
            event(Kind::MicOpened, {unit, who(quint8(unit)), {}, {}, {}, {}, {}}, began_);
        }
    }
    // Starting as lost keeps linkLost() from recording the same loss twice, and lets the first
    // linkAnswered() record the link as regained.
    linkLost_ = !linkFound;
    if (linkLost_)
        event(Kind::LinkLost, {}, began_);
}

// The order matters: speeches are closed while meeting_ is still set, then come the closing event
// and the end time, and the seal last, because it signs the meeting's rows as they stand. All of
// them share one time.
void Recorder::endMeeting()
{
    if (!running_)
        return;
    const qint64 at = now();
    for (int unit = 0; unit < 256; ++unit) {
        if (speechSince_[size_t(unit)] != 0)
            closeSpeech(quint8(unit), at);
    }
    event(Kind::MeetingEnded, {}, at);
    if (meeting_ != 0) {
        Write &q = store_.write(Statement::EndMeeting);
        q.bindValue(0, at);
        q.bindValue(1, meeting_);
        store_.run(q);
        Write &seal = store_.write(Statement::SealMeeting);
        seal.bindValue(0, meeting_);
        seal.bindValue(1, int(SealKind::AtItsEnd));
        seal.bindValue(2, at);
        store_.run(seal);
    }
    // Commits even when the meeting has no row; the state is cleared only afterwards.
    store_.commit();
    running_ = false;
    meeting_ = 0;
    vote_ = CurrentVote{};
    signInSession_ = 0;
}

void Recorder::login()
{
    if (running_)
        event(Kind::Login, {});
}

void Recorder::passwordChange(bool changed)
{
    if (running_)
        event(Kind::PasswordChange, {{}, {}, {}, changed ? 1 : 0, {}, {}, {}});
}

void Recorder::micReport(quint8 unit, bool open)
{
    if (!running_)
        return;
    // 0 stands for a closed microphone, so comparing open with since != 0 finds real changes: a
    // second "open" for a unit already speaking returns here and leaves its start time alone.
    qint64 &since = speechSince_[unit];
    if (open == (since != 0))
        return;
    const qint64 at = now();
    if (open) {
        since = at;
        event(Kind::MicOpened, {unit, who(unit), {}, {}, {}, {}, {}}, at);
    } else {
        closeSpeech(unit, at);
    }
}

// The unit's speech must be open: with a start of 0 the duration would be the whole time since the
// epoch. Opened at 1000 and closed at 61000, it is recorded as 60000 ms. The start is cleared
// whether or not the event can be written.
void Recorder::closeSpeech(quint8 unit, qint64 at)
{
    const qint64 duration = at - speechSince_[unit];
    speechSince_[unit] = 0;
    const SpeechBudget budget = budgetLookup_ ? budgetLookup_(unit) : SpeechBudget{};
    const QString organization = organizationLookup_ ? organizationLookup_(unit) : QString();
    event(Kind::MicClosed,
          {unit, who(unit), duration, budget.limit, budget.extra, organization, {}}, at);
}

void Recorder::allMicsClosed()
{
    if (!running_)
        return;
    // Read once, so that speeches closed together end at the same moment.
    const qint64 at = now();
    for (int unit = 0; unit < 256; ++unit) {
        if (speechSince_[size_t(unit)] != 0)
            closeSpeech(quint8(unit), at);
    }
}

void Recorder::speechModeSet(int mode, int speakers)
{
    if (!running_)
        return;
    // Mode 0 leaves the number of speakers NULL, whatever was passed; another mode keeps it, even
    // when it is 0.
    std::optional<qint64> counted;
    if (mode != 0)
        counted = speakers;
    event(Kind::SpeechModeSet, {{}, {}, {}, mode, counted, {}, {}});
}

// Lists the units under the event they belong to, with the names as they are now. An event that
// was not written (0) gets no list, and the first failing row ends it.
void Recorder::roster(qint64 event, const std::vector<quint8> &units)
{
    if (event == 0)
        return;
    for (const quint8 unit : units) {
        const Participant p = who(unit);
        Write &q = store_.write(Statement::InsertRoster);
        q.bindValue(0, event);
        q.bindValue(1, int(unit));
        q.bindValue(2, nonNull(p.name));
        q.bindValue(3, nonNull(p.identity));
        if (!store_.run(q))
            return;
    }
}

void Recorder::unitCheck(const std::vector<quint8> &units)
{
    if (!running_)
        return;
    // Units 3, 7 and 12 give the count 3 and the detail "3,7,12"; no units give the count 0 and a
    // NULL detail.
    QStringList list;
    for (const quint8 unit : units)
        list << QString::number(unit);
    const qint64 id = event(
        Kind::UnitCheck, {{}, {}, {}, qint64(units.size()), {}, list.join(QLatin1Char(',')), {}});
    roster(id, units);
}

void Recorder::voteStarted(const QString &title, const QString &option1, const QString &option2,
                           const QString &option3, int seconds, bool named,
                           const RecordedRules &rules)
{
    if (!running_)
        return;
    // Replaces the previous vote entirely, its id and decision included, so nothing of it can
    // attach to the new one.
    vote_ = CurrentVote{};
    vote_.title = title;
    vote_.options[0] = option1;
    vote_.options[1] = option2;
    vote_.options[2] = option3;
    vote_.seconds = seconds;
    vote_.started = now();
    vote_.named = named;
    vote_.rules = rules;
    // Comes before the event, which refers to the vote by the id set here. If it fails there is no
    // VoteStarted event either.
    insertVote();
    if (vote_.id != 0)
        vote_.startedEvent =
            event(Kind::VoteStarted, {{}, {}, {}, seconds, {}, {}, vote_.id}, vote_.started);
}

void Recorder::writeVoteCounts(const TallyState &tally, bool end, qint64 at)
{
    Write &q = store_.write(Statement::UpdateVoteCounts);
    q.bindValue(0, tally.VoteCount1);
    q.bindValue(1, tally.VoteCount2);
    q.bindValue(2, tally.VoteCount3);
    q.bindValue(3, tally.VoteNone);
    q.bindValue(4, end ? 1 : 0);
    q.bindValue(5, at);
    q.bindValue(6, at);
    q.bindValue(7, vote_.id);
    store_.run(q);
}

void Recorder::voteAnswer(quint8 unit, quint8 key, const TallyState &tally)
{
    if (!running_ || vote_.id == 0)
        return;
    const qint64 at = now();
    // Only a named vote stores who pressed which key; for a secret ballot the unit and key go no
    // further than this method, and just the tallies are written.
    if (vote_.named) {
        const Participant p = who(unit);
        Write &q = store_.write(Statement::UpsertAnswer);
        q.bindValue(0, vote_.id);
        q.bindValue(1, int(unit));
        q.bindValue(2, int(key));
        q.bindValue(3, nonNull(p.name));
        q.bindValue(4, nonNull(p.identity));
        q.bindValue(5, at);
        // If the answer could not be written, the counts are left as they were too, so they do not
        // run ahead of the answers.
        if (!store_.run(q) || vote_.id == 0)
            return;
    }
    writeVoteCounts(tally, false, at);
}

void Recorder::voteEnded(const TallyState &tally)
{
    if (!running_ || vote_.id == 0)
        return;
    const qint64 at = now();
    // vote_.id stays set after the end, so that announcing, saving and deciding still reach this
    // vote.
    vote_.ended = true;
    writeVoteCounts(tally, true, at);
    event(Kind::VoteEnded, {{}, {}, {}, {}, {}, {}, vote_.id}, at);
}

void Recorder::voteAnnounced(const TallyState &tally)
{
    if (!running_)
        return;
    const qint64 at = now();
    const QString counts = QStringLiteral("%1,%2,%3,%4")
                               .arg(tally.VoteCount1)
                               .arg(tally.VoteCount2)
                               .arg(tally.VoteCount3)
                               .arg(tally.VoteNone);
    // Without a vote row the announcement is still recorded, with its counts (such as "12,5,3,2",
    // the last being those without an answer) but no reference.
    std::optional<qint64> ref;
    if (vote_.id != 0) {
        ref = vote_.id;
        Write &q = store_.write(Statement::VoteAnnounced);
        q.bindValue(0, at);
        q.bindValue(1, vote_.id);
        store_.run(q);
    }
    event(Kind::VoteAnnounced, {{}, {}, {}, {}, {}, counts, ref}, at);
}

void Recorder::voteSaved(const QString &file)
{
    if (!running_)
        return;
    const qint64 at = now();
    std::optional<qint64> ref;
    if (vote_.id != 0) {
        ref = vote_.id;
        Write &q = store_.write(Statement::VoteSaved);
        q.bindValue(0, at);
        q.bindValue(1, file);
        q.bindValue(2, vote_.id);
        store_.run(q);
    }
    event(Kind::VoteSaved, {{}, {}, {}, {}, {}, file, ref}, at);
}

void Recorder::voteDecided(Outcome outcome, const QString &line, int notCounted, LeftOut why)
{
    if (!running_ || vote_.id == 0)
        return;
    // Kept in memory before it is written, so insertVote() can restore it after a restart. No
    // event is added, and a repeated call replaces the earlier decision.
    vote_.decision.outcome = outcome;
    vote_.decision.line = line;
    vote_.decision.notCounted = notCounted;
    vote_.decision.why = why;
    writeDecision();
}

void Recorder::signInOpened()
{
    if (!running_)
        return;
    // Until signInRead() sets a new session, sign-ins are recorded without a reference rather than
    // under the previous one.
    signInSession_ = 0;
    event(Kind::SignInOpened, {});
}

void Recorder::signInRead(const std::vector<quint8> &units)
{
    if (!running_)
        return;
    const qint64 id = event(Kind::SignInRead, {{}, {}, {}, qint64(units.size()), {}, {}, {}});
    roster(id, units);
    // A failed event leaves 0 here, which signedIn() turns into a NULL reference.
    signInSession_ = id;
}

void Recorder::signedIn(quint8 unit)
{
    if (!running_)
        return;
    std::optional<qint64> session;
    if (signInSession_ != 0)
        session = signInSession_;
    event(Kind::SignedIn, {unit, who(unit), {}, {}, {}, {}, session});
}

void Recorder::linkLost(const QString &device)
{
    // Only the change is recorded: repeated losses stop here until linkAnswered() clears the flag,
    // and that method in turn ignores answers while the link is up.
    if (!running_ || linkLost_)
        return;
    linkLost_ = true;
    event(Kind::LinkLost, {{}, {}, {}, {}, {}, device, {}});
}

void Recorder::linkAnswered(const QString &version)
{
    if (!running_ || !linkLost_)
        return;
    linkLost_ = false;
    event(Kind::LinkRegained, {{}, {}, {}, {}, {}, version, {}});
}

void Recorder::displayOpened(const QString &where)
{
    if (!running_)
        return;
    event(Kind::DisplayOpened, {{}, {}, {}, {}, {}, where, {}});
}

void Recorder::displayClosed(int mostViewers)
{
    if (!running_)
        return;
    event(Kind::DisplayClosed, {{}, {}, {}, mostViewers, {}, {}, {}});
}

}  // namespace tavenra::records
