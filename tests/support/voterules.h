#pragma once

#include "voting/voterules.h"

namespace tavenra::test {

// Rules that decide a vote by this majority of this base, with a quorum of units or of
// percent when one is given.
inline voting::VoteRules decideBy(voting::Majority majority, voting::Base base,
                                  voting::Quorum quorum = voting::Quorum::None, int quorumValue = 0)
{
    voting::VoteRules r;
    r.decide = true;
    r.majority = majority;
    r.base = base;
    r.quorum = quorum;
    if (quorum == voting::Quorum::Units)
        r.quorumUnits = quorumValue;
    if (quorum == voting::Quorum::Percent)
        r.quorumPercent = quorumValue;
    return r;
}

}  // namespace tavenra::test
