/*
 * Keeps the vote rules in memory in step with their integer keys in Sys.ini. Loading replaces the
 * rules without emitting changed. A change goes through toStore, which bounds the numbers and
 * lists the differing keys, then the write, then take, which emits the signal. Differences are
 * measured against the rules in force, so a prepared change has to be written and taken before the
 * next one is prepared.
 */
#include "voting/rulebook.h"

namespace tavenra::voting {

namespace {

// The [Rules] keys of the vote.
constexpr const char *DecideKey = "Decide";
constexpr const char *QuorumKey = "Quorum";
constexpr const char *QuorumUnitsKey = "QuorumUnits";
constexpr const char *QuorumPercentKey = "QuorumPercent";
constexpr const char *MajorityKey = "Majority";
constexpr const char *BaseKey = "Base";
constexpr const char *SignedInOnlyKey = "SignedInOnly";
constexpr const char *BallotKey = "Ballot";

int readBounded(const settings::SysIni &sysIni, const char *key, int low, int high, int fallback)
{
    const int value = sysIni.rule(key, fallback);
    return value < low || value > high ? fallback : value;
}

}  // namespace

void RuleBook::load()
{
    const settings::SysIni &sysIni = sysIni_;
    const VoteRules d;
    VoteRules r;
    r.decide = readBounded(sysIni, DecideKey, 0, 1, int(d.decide)) == 1;
    // The range check runs before the cast, so a stored number outside 0 to 2 never becomes a
    // Quorum.
    r.quorum = Quorum(readBounded(sysIni, QuorumKey, 0, 2, int(d.quorum)));
    r.quorumUnits = readBounded(sysIni, QuorumUnitsKey, 1, MaxQuorumUnits, d.quorumUnits);
    r.quorumPercent = readBounded(sysIni, QuorumPercentKey, 1, MaxQuorumPercent, d.quorumPercent);
    r.majority = Majority(readBounded(sysIni, MajorityKey, 0, 3, int(d.majority)));
    r.base = Base(readBounded(sysIni, BaseKey, 0, 2, int(d.base)));
    r.signedInOnly = readBounded(sysIni, SignedInOnlyKey, 0, 1, int(d.signedInOnly)) == 1;
    r.ballot = Ballot(readBounded(sysIni, BallotKey, 0, 1, int(d.ballot)));
    rules_ = r;
}

void RuleBook::change(const VoteRules &wanted)
{
    settings::SysIni::RuleValues values;
    const VoteRules r = toStore(wanted, values);
    if (!values.empty())
        sysIni_.setRules(values);
    take(r);
}

VoteRules RuleBook::toStore(const VoteRules &wanted, settings::SysIni::RuleValues &values) const
{
    VoteRules r = wanted;
    // Unlike load, which falls back to the default, this clamps to the nearest bound: 0 units
    // becomes 1.
    r.quorumUnits = qBound(1, r.quorumUnits, MaxQuorumUnits);
    r.quorumPercent = qBound(1, r.quorumPercent, MaxQuorumPercent);
    // Only what changed is written: a file that never had the rules set keeps no [Rules].
    const auto store = [&](const char *key, int now, int before) {
        // The bounded value is compared, so asking for 0 units while 1 is in force adds no key.
        if (now != before)
            values.push_back({key, now});
    };
    store(DecideKey, int(r.decide), int(rules_.decide));
    store(QuorumKey, int(r.quorum), int(rules_.quorum));
    store(QuorumUnitsKey, r.quorumUnits, rules_.quorumUnits);
    store(QuorumPercentKey, r.quorumPercent, rules_.quorumPercent);
    store(MajorityKey, int(r.majority), int(rules_.majority));
    store(BaseKey, int(r.base), int(rules_.base));
    store(SignedInOnlyKey, int(r.signedInOnly), int(rules_.signedInOnly));
    store(BallotKey, int(r.ballot), int(rules_.ballot));
    // This bounded copy is what take must receive; passing wanted instead could put numbers in
    // force that differ from the stored ones.
    return r;
}

void RuleBook::take(const VoteRules &stored)
{
    if (stored == rules_)
        return;
    rules_ = stored;
    emit changed(rules_);
}

}  // namespace tavenra::voting
