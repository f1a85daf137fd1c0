/*
 * Sorts event kinds into the groups the records are filtered by, and counts who signed in during a
 * session. inGroup() holds the membership rules and kindsOf() asks it about one kind after
 * another, so a group is defined in a single place.
 */
#include "records/event.h"

namespace tavenra::records {

bool inGroup(Kind kind, KindGroup group)
{
    switch (group) {
    case KindGroup::All:
        return true;
    case KindGroup::Meeting:
        return kind == Kind::MeetingBegan || kind == Kind::MeetingEnded;
    case KindGroup::Speeches:
        return kind == Kind::MicOpened || kind == Kind::MicClosed;
    case KindGroup::SpeechModes:
        return kind == Kind::SpeechModeSet;
    case KindGroup::Checks:
        return kind == Kind::UnitCheck;
    case KindGroup::Votes:
        return kind == Kind::VoteStarted || kind == Kind::VoteEnded ||
               kind == Kind::VoteAnnounced || kind == Kind::VoteSaved;
    case KindGroup::SignIns:
        return kind == Kind::SignInOpened || kind == Kind::SignInRead || kind == Kind::SignedIn;
    case KindGroup::Link:
        return kind == Kind::LinkLost || kind == Kind::LinkRegained;
    case KindGroup::Login:
        return kind == Kind::Login || kind == Kind::PasswordChange;
    }
    return false;
}

std::vector<Kind> kindsOf(KindGroup group)
{
    std::vector<Kind> kinds;
    // Walks the stored numbers from 1 up to LastKind, so they must stay without gaps and LastKind
    // must move when a kind is added. Votes gives 9, 10, 11, 12.
    for (int k = int(Kind::MeetingBegan); k <= int(LastKind); ++k) {
        if (inGroup(Kind(k), group))
            kinds.push_back(Kind(k));
    }
    return kinds;
}

int SignInSession::signedInCount() const
{
    int n = 0;
    for (const AttendanceRow &row : rows)
        n += row.signedIn ? 1 : 0;
    return n;
}

}  // namespace tavenra::records
