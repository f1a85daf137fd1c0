#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace tavenra::records {

// What happened. The numbers are stored in records.db: never renumber, only add.
enum class Kind : int {
    MeetingBegan = 1,
    MeetingEnded = 2,
    Login = 3,
    PasswordChange = 4,  // value1: 1 changed, 0 refused (wrong old password)
    MicOpened = 5,
    MicClosed = 6,  // duration: the speech
    SpeechModeSet =
        7,          // value1: the mode (0 free, 1 first in first out, 2 limited); value2: speakers
    UnitCheck = 8,  // value1: units found; the roster holds them
    VoteStarted = 9,     // ref: the vote
    VoteEnded = 10,      // ref: the vote
    VoteAnnounced = 11,  // ref: the vote (null before any); detail: the four counts sent
    VoteSaved = 12,      // ref: the vote (null before any); detail: the picture file
    SignInOpened = 13,
    SignInRead = 14,  // value1: units read; the roster holds them
    SignedIn = 15,    // ref: the SignInRead it answered
    LinkLost = 16,    // detail: the device
    LinkRegained = 17,
    // The speakers list. value1: the request's kind (0 to speak, 1 a reply, 2 a point of
    // order); value2: its place in the list from 0 (RequestRemoved: the place it had);
    // detail: the participant's organization.
    RequestAdded = 18,
    RequestMoved = 19,  // also a request asked again with another kind
    RequestRemoved = 20,
    FloorGiven = 21,  // the request at the top was given the floor
    ExtraTime = 22,   // value1: ms given now; value2: the speech's extra time in all
    // The list as it stood when the meeting began, one request each (kept from the last
    // meeting, or from the running one).
    RequestCarried = 23,
    // The speaking time budgets in force from here: value1 per participant, value2 per
    // organization, duration the limit per speech (ms; null: none).
    BudgetsSet = 24,
    DisplayOpened = 25,  // detail: the address and port the room display listens on
    DisplayClosed = 26,  // value1: the most viewers it had at once since it opened
};
// The last kind there is, for walking them all.
constexpr Kind LastKind = Kind::DisplayClosed;

// Groups of kinds the records window filters by.
enum class KindGroup {
    All,
    Meeting,
    Speeches,
    SpeechModes,
    Checks,
    Votes,
    SignIns,
    Link,
    Login,
    SpeakersList
};

bool inGroup(Kind kind, KindGroup group);
// The kinds of a group, for a query's IN list.
std::vector<Kind> kindsOf(KindGroup group);

// What a speech could last and the extra time it was given (ms; none: no limit, no extra),
// kept with its end (MicClosed value1 and value2).
struct SpeechBudget {
    std::optional<qint64> limit;
    std::optional<qint64> extra;
};

// A participant as the participant database names a unit at one moment.
struct Participant {
    QString name;
    QString identity;
};

// The rules a vote was decided by, as they stood at its start. The numbers are those of the
// [Rules] keys of Sys.ini.
struct RecordedRules {
    bool decide = false;  // false: the vote has its tallies and nothing more
    int quorum = 0;       // 0 none, 1 at least quorumUnits units, 2 quorumPercent % of the panel
    int quorumUnits = 1;
    int quorumPercent = 50;
    int majority = 0;  // 0 simple, 1 absolute, 2 two thirds, 3 three quarters
    int base = 0;      // 0 votes cast, 1 units present, 2 units on the panel
    bool signedInOnly = false;
};

// What the rules made of a vote. The numbers are stored: never renumber.
enum class Outcome : int { None = 0, Adopted = 1, Rejected = 2, NoQuorum = 3 };
// Why answers were left out of a vote's tallies. Stored as well.
enum class LeftOut : int { None = 0, NotSignedIn = 1 };

// A vote's rules and what came of them. Files written before these were kept have none.
struct VoteDecision {
    std::optional<RecordedRules> rules;  // none: recorded before the rules were kept
    Outcome outcome = Outcome::None;
    QString line;                   // the line under the result as the room saw it; "": none
    std::optional<int> notCounted;  // answers left out of the tallies; none: not recorded
    LeftOut why = LeftOut::None;
};

// Times are milliseconds since the epoch (UTC); durations milliseconds.
struct Meeting {
    qint64 id = 0;
    QString title;
    bool english = false;  // the language the texts were recorded in
    qint64 began = 0;
    std::optional<qint64> ended;  // none: running, or the console did not close
    qint64 events = 0;
};

struct Event {
    qint64 id = 0;
    qint64 meeting = 0;
    qint64 at = 0;
    Kind kind = Kind::MeetingBegan;
    std::optional<int> unit;
    QString name;
    QString identity;
    std::optional<qint64> duration;
    std::optional<qint64> value1;
    std::optional<qint64> value2;
    QString detail;
    std::optional<qint64> ref;
    // For vote events, the vote they belong to as it stands now.
    QString voteTitle;
    qint32 counts[4] = {0, 0, 0, 0};  // options 1..3 and Not
    QString options[3];
    VoteDecision decision;
};

struct Vote {
    qint64 id = 0;
    qint64 meeting = 0;
    QString title;
    QString options[3];
    int seconds = 0;
    qint64 started = 0;
    std::optional<qint64> ended;
    qint32 counts[4] = {0, 0, 0, 0};  // options 1..3 and Not
    bool named = true;
    std::optional<qint64> announced;
    std::optional<qint64> saved;
    QString picture;
    VoteDecision decision;
};

// One unit's answer in a named vote: key 1..3, anything else a unit that answered without
// a valid key.
struct VoteAnswer {
    int unit = 0;
    int key = 0;
    QString name;
    QString identity;
    qint64 at = 0;
};

// One sign-in: the units it read, each with the time it signed in (none: not signed in).
struct AttendanceRow {
    int unit = 0;
    QString name;
    QString identity;
    std::optional<qint64> signedIn;
};
struct SignInSession {
    qint64 event = 0;
    qint64 opened = 0;  // when sign-in was opened at the units (0: not recorded)
    qint64 read = 0;    // when the units were read
    // The units read, in panel order, then any unit that signed in without being read.
    std::vector<AttendanceRow> rows;
    int signedInCount() const;
};

struct Speaker {
    int unit = 0;
    QString name;
    QString identity;
    int speeches = 0;
    qint64 total = 0;      // ms
    QString organization;  // as recorded with the speeches ("" none, or not recorded)
    qint64 extra = 0;      // ms of extra time given
};

// The speaking time budgets of a meeting as last recorded (BudgetsSet), ms; none: no budget.
struct RecordedBudgets {
    std::optional<qint64> participant;
    std::optional<qint64> organization;
    std::optional<qint64> speechLimit;
};

// One request of the speakers list as the records keep it.
struct ListedRequest {
    int unit = 0;
    int kind = 0;  // as value1 of the list's events
    QString name;
    QString organization;
};

}  // namespace tavenra::records
