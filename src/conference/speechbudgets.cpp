/*
 * Adds up the time spoken per unit and per organization and turns it into a bound for the next
 * speech. The data runs in a circle: SpeakingTime asks secondsLeft() when a speech begins, and its
 * speechEnded signal brings the length to spoke(), which lowers later answers. New budgets are
 * checked, written and only then taken, and take() makes SpeakingTime ask again for the speeches
 * running.
 */
#include "conference/speechbudgets.h"

#include "base/error.h"

namespace tavenra::conference {

namespace {

constexpr const char *ParticipantKey = "ParticipantBudget";
constexpr const char *OrganizationKey = "OrganizationBudget";

// No budget is stored as 0, which load() reads back as none; check() refuses a budget of 0, so the
// two cannot be confused.
int stored(const std::optional<int> &budget) { return budget.value_or(0); }

}  // namespace

SpeechBudgets::SpeechBudgets(const LanguageState &language, SpeakingTime &speakingTime,
                             participants::ParticipantDb &database, settings::SysIni &sysIni,
                             QObject *parent)
    : QObject(parent), language_(language), speakingTime_(speakingTime), database_(database),
      sysIni_(sysIni)
{
    connect(&speakingTime_, &SpeakingTime::speechEnded, this, &SpeechBudgets::spoke);
    // The callback holds this, so SpeakingTime must not ask for a budget once this object is gone.
    speakingTime_.setBudgets([this](quint8 unit) { return secondsLeft(unit); });
}

void SpeechBudgets::load()
{
    const auto read = [this](const char *key) -> std::optional<int> {
        const int seconds = sysIni_.rule(key, 0);
        if (seconds <= 0 || seconds > MaxSeconds)
            return std::nullopt;
        return seconds;
    };
    budgets_ = {read(ParticipantKey), read(OrganizationKey)};
}

void SpeechBudgets::check(const Budgets &budgets) const
{
    // An absent budget passes both tests; only a set value is checked.
    for (const std::optional<int> &b : {budgets.participant, budgets.organization}) {
        if (b && *b <= 0)
            throw Error(language_.text("发言时间限额不能为 0：不设限额时请取消勾选。",
                                       "A speaking time budget cannot be 0: untick it for no "
                                       "budget."));
        if (b && *b > MaxSeconds)
            throw Error(language_.text("发言时间限额最多 24 小时（1440:00）。",
                                       "A speaking time budget can be at most 24 hours "
                                       "(1440:00)."));
    }
}

void SpeechBudgets::change(const Budgets &budgets)
{
    settings::SysIni::RuleValues values;
    const Budgets b = toStore(budgets, values);
    if (!values.empty())
        sysIni_.setRules(values);
    take(b);
}

SpeechBudgets::Budgets SpeechBudgets::toStore(const Budgets &budgets,
                                              settings::SysIni::RuleValues &values) const
{
    check(budgets);
    if (stored(budgets.participant) != stored(budgets_.participant))
        values.push_back({ParticipantKey, stored(budgets.participant)});
    if (stored(budgets.organization) != stored(budgets_.organization))
        values.push_back({OrganizationKey, stored(budgets.organization)});
    return budgets;
}

void SpeechBudgets::take(const Budgets &stored)
{
    if (stored == budgets_)
        return;
    budgets_ = stored;
    emit changed(budgets_);
    // Calls back into secondsLeft(), so budgets_ must already hold the new values.
    speakingTime_.budgetsChanged();
}

int SpeechBudgets::secondsLeft(quint8 unit)
{
    if (!budgets_.any())
        return -1;
    qint64 left = -1;
    const auto bound = [&left](int budgetSeconds, qint64 spoken) {
        // Clamped at 0 because a negative remainder would read as "no bound" and lift the budget
        // just when it is overdrawn.
        const qint64 l = qMax<qint64>(0, qint64(budgetSeconds) * 1000 - spoken);
        // The tighter budget wins: 300 s with 250000 ms spoken leaves 50000, 600 s with 570400 ms
        // spoken leaves 29600, so the answer is 29 s.
        if (left < 0 || l < left)
            left = l;
    };
    if (budgets_.participant)
        bound(*budgets_.participant, spoken_[unit]);
    if (budgets_.organization) {
        // A participant of no organization is bound by no organization's budget.
        const QString organization = database_.organizationOf(unit);
        if (!organization.isEmpty())
            bound(*budgets_.organization, byOrganization_.value(organization));
    }
    // Whole seconds, never beyond what is left.
    return left < 0 ? -1 : int(left / 1000);
}

void SpeechBudgets::spoke(quint8 unit, qint64 ms)
{
    spoken_[unit] += ms;
    // Looked up when the speech ends: the time goes to the organization the unit has then, and a
    // later change of organization does not move it.
    const QString organization = database_.organizationOf(unit);
    if (!organization.isEmpty())
        byOrganization_[organization] += ms;
}

}  // namespace tavenra::conference
