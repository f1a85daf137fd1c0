#pragma once

#include "base/state.h"
#include "conference/speakingtime.h"
#include "participants/participantdb.h"
#include "settings/sysini.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace tavenra::conference {

// How much speaking time a debate gives each participant (unit) and each organization (the
// participant database's 单位 / Organization) in all, beside the limit per speech. A speech
// that begins gets what its participant and its organization have left, in whole seconds;
// the speaking time closes it there as it closes a speech at its limit. The time spoken is
// counted from the console's start (the meeting), each speech when it ends.
//
// Owns the budgets with their keys ([Rules] ParticipantBudget, OrganizationBudget: seconds,
// 0 or missing for none) and the time spoken per unit and per organization.
class SpeechBudgets : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxSeconds = 24 * 3600;

    // A budget in seconds; none: no budget.
    struct Budgets {
        std::optional<int> participant;
        std::optional<int> organization;
        bool operator==(const Budgets &o) const
        {
            return participant == o.participant && organization == o.organization;
        }
        bool operator!=(const Budgets &o) const { return !(*this == o); }
        bool any() const { return participant || organization; }
    };

    SpeechBudgets(const LanguageState &language, SpeakingTime &speakingTime,
                  participants::ParticipantDb &database, settings::SysIni &sysIni,
                  QObject *parent = nullptr);

    // Start-up: the budgets from [Rules]; missing, 0 or out of range: none.
    void load();
    const Budgets &budgets() const { return budgets_; }

    // Stores what changed in one write and puts it in force. Throws tavenra::Error, the file
    // and the budgets in force unchanged, when a budget is 0 or beyond 24 h, or Sys.ini
    // cannot be written.
    void change(const Budgets &budgets);
    // change in two steps (the rules dialog stores them with the other rules in one write):
    // the keys that differ go into values (it throws for a budget out of range, adding
    // nothing); take puts the stored budgets in force.
    Budgets toStore(const Budgets &budgets, settings::SysIni::RuleValues &values) const;
    void take(const Budgets &stored);
    // Throws tavenra::Error for a budget of 0 or beyond 24 h.
    void check(const Budgets &budgets) const;

    // What the budgets leave a speech of the unit beginning now: whole seconds, 0 once a
    // budget is used up; -1 without a budget.
    int secondsLeft(quint8 unit);
    // Time spoken so far, in ms, ended speeches only.
    qint64 spokenMs(quint8 unit) const { return spoken_[unit]; }
    qint64 spokenMsOf(const QString &organization) const
    {
        return byOrganization_.value(organization);
    }

signals:
    // The budgets in force changed (stored first).
    void changed(const tavenra::conference::SpeechBudgets::Budgets &budgets);

private:
    void spoke(quint8 unit, qint64 ms);

    const LanguageState &language_;
    SpeakingTime &speakingTime_;
    participants::ParticipantDb &database_;
    settings::SysIni &sysIni_;
    Budgets budgets_;
    std::array<qint64, 256> spoken_{};
    QHash<QString, qint64> byOrganization_;
};

}  // namespace tavenra::conference
