#pragma once

#include "conference/speakingtime.h"
#include "conference/speechbudgets.h"
#include "settings/sysini.h"
#include "voting/rulebook.h"
#include "voting/voterules.h"

namespace tavenra::voting {

// The rules of the meeting as the rules dialog sets them: how votes are decided (RuleBook)
// and how long a speech may last (SpeakingTime, and the budgets of SpeechBudgets). Each owner says
// which of its [Rules] keys change; they go to Sys.ini together, in one write, and only then does
// each owner put its settings in force. So the file never holds half of a change, and the console
// never holds settings the file does not.
class MeetingRules {
public:
    MeetingRules(RuleBook &ruleBook, conference::SpeakingTime &speakingTime,
                 conference::SpeechBudgets &budgets, settings::SysIni &sysIni)
        : ruleBook_(ruleBook), speakingTime_(speakingTime), budgets_(budgets), sysIni_(sysIni)
    {
    }

    const RuleBook &ruleBook() const { return ruleBook_; }
    const conference::SpeakingTime &speakingTime() const { return speakingTime_; }
    const conference::SpeechBudgets &budgets() const { return budgets_; }

    // Throws tavenra::Error when Sys.ini cannot be written: the file, the vote rules and the
    // speaking time then stay as they were. The budgets stay as they are.
    void change(const VoteRules &rules, int limitSeconds, bool autoClose);
    // The same with the speaking time budgets; a budget out of range is refused (it throws)
    // before anything is written.
    void change(const VoteRules &rules, int limitSeconds, bool autoClose,
                const conference::SpeechBudgets::Budgets &budgets);

private:
    RuleBook &ruleBook_;
    conference::SpeakingTime &speakingTime_;
    conference::SpeechBudgets &budgets_;
    settings::SysIni &sysIni_;
};

}  // namespace tavenra::voting
