#include "voting/meetingrules.h"

namespace tavenra::voting {

void MeetingRules::change(const VoteRules &rules, int limitSeconds, bool autoClose)
{
    settings::SysIni::RuleValues values;
    const VoteRules stored = ruleBook_.toStore(rules, values);
    const conference::SpeakingTime::Limit limit =
        speakingTime_.toStore(limitSeconds, autoClose, values);
    if (!values.empty())
        sysIni_.setRules(values);
    ruleBook_.take(stored);
    speakingTime_.take(limit);
}

}  // namespace tavenra::voting
