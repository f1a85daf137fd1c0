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
    DisplayOpened = 18,  // detail: the address and port the room display listens on
    DisplayClosed = 19,  // value1: the most viewers it had at once since it opened
};
// The last kind there is, for walking them all.
constexpr Kind LastKind = Kind::DisplayClosed;

// Groups of kinds the records window filters by.
enum class KindGroup { All, Meeting, Speeches, SpeechModes, Checks, Votes, SignIns, Link, Login };

bool inGroup(Kind kind, KindGroup group);
// The kinds of a group, for a query's IN list.
std::vector<Kind> kindsOf(KindGroup group);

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
    qint64 total = 0;  // ms
};

}  // namespace tavenra::records
