#pragma once

#include "settings/sysini.h"
#include "voting/voterules.h"

#include <QObject>

namespace tavenra::voting {

// The rules votes are decided by: read from [Rules] of Sys.ini at start, changed by the rules
// dialog. Owns VoteRules and their keys of [Rules]; a vote takes a copy when it starts, so a
// change applies from the next vote on.
class RuleBook : public QObject {
    Q_OBJECT
public:
    // sysIni: where the rules are read from and stored.
    explicit RuleBook(settings::SysIni &sysIni, QObject *parent = nullptr)
        : QObject(parent), sysIni_(sysIni)
    {
    }

    const VoteRules &rules() const { return rules_; }

    // Start-up. A missing key, or a value outside its range, reads as its default.
    void load();
    // Stores the keys that differ from the rules in force, in one write of Sys.ini, then
    // takes the new rules. Throws tavenra::Error when Sys.ini cannot be written; the file and
    // the rules in force then stay as they were.
    void change(const VoteRules &rules);

    // A change in two steps, for storing it in one write with other settings: the rules that
    // wanted gives (bounded as change bounds them), with the keys that differ from the rules
    // in force added to values; then, once values are stored, take makes them the rules in
    // force.
    VoteRules toStore(const VoteRules &wanted, settings::SysIni::RuleValues &values) const;
    void take(const VoteRules &stored);

signals:
    void changed(const voting::VoteRules &rules);

private:
    settings::SysIni &sysIni_;
    VoteRules rules_;
};

}  // namespace tavenra::voting
