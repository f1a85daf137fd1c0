/*
 * Applies one edit of the meeting's rules by gathering the changed keys of three owners into a
 * single list, writing that list, and then handing each owner the settings it prepared.
 */
#include "voting/meetingrules.h"

namespace tavenra::voting {

void MeetingRules::change(const VoteRules &rules, int limitSeconds, bool autoClose)
{
    change(rules, limitSeconds, autoClose, budgets_.budgets());
}

void MeetingRules::change(const VoteRules &rules, int limitSeconds, bool autoClose,
                          const conference::SpeechBudgets::Budgets &budgets)
{
    settings::SysIni::RuleValues values;
    const VoteRules stored = ruleBook_.toStore(rules, values);
    const conference::SpeakingTime::Limit limit =
        speakingTime_.toStore(limitSeconds, autoClose, values);
    const conference::SpeechBudgets::Budgets storedBudgets = budgets_.toStore(budgets, values);
    // An edit that changes no key skips the write, but the take calls below still run.
    if (!values.empty())
        sysIni_.setRules(values);
    ruleBook_.take(stored);
    speakingTime_.take(limit);
    budgets_.take(storedBudgets);
}

}  // namespace tavenra::voting
