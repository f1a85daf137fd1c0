#include "voting/vote.h"

#include "link/messages.h"

#include "base/guard.h"
#include "conference/micpanel.h"
#include "voting/signin.h"

namespace tavenra::voting {

VoteProcedure::VoteProcedure(const LanguageState &language, link::Link &link,
                             const conference::MicPanel &panel, SignIn &signIn,
                             const RuleBook &ruleBook, TimeSource &time, Notifier &notifier,
                             QObject *parent)
    : QObject(parent), language_(language), link_(link), panel_(panel), signIn_(signIn),
      ruleBook_(ruleBook), time_(time), notifier_(notifier),
      countdown_(time.makeTimer(CountdownMs, false,
                                guardedHandler(&notifier, [this] { countdownTick(); }))),
      // A read that cannot be sent is reported once and ends the collection, rather than
      // raising a message for every unit of the panel.
      collect_(panel, time, CollectMs, &notifier, true,
               [this](quint8 address) {
                   link_.sendRaw(link::msg::direct(address, 0x0A, 0x00, link::msg::ReadEnd));
               }),
      decideTimer_(time.makeTimer(CollectMs, true, guardedHandler(&notifier, [this] { decide(); })))
{
    answered_.fill(NoAnswer);
    // The last unit's answer comes after its read: the vote is decided one read later.
    collect_.setFinished([this] {
        emit collectionEnded();
        if (rules_.decide)
            decideTimer_->start();
    });
}

void VoteProcedure::halt()
{
    countdown_->stop();
    collect_.stop();
    decideTimer_->stop();
}

QString VoteProcedure::chartTitleText() const
{
    return language_.text("表决结果统计", "Voting statistics");
}

Points VoteProcedure::tallyPoints() const
{
    return {{tally_.VoteLabel1, tally_.VoteCount1},
            {tally_.VoteLabel2, tally_.VoteCount2},
            {tally_.VoteLabel3, tally_.VoteCount3},
            {language_.text("不投票", "Not"), tally_.VoteNone}};
}

QString VoteProcedure::resultLineText() const
{
    const QString gap = QStringLiteral("  ");
    return tally_.VoteLabel1 + QLatin1Char(':') + QString::number(tally_.VoteCount1) + gap +
           tally_.VoteLabel2 + QLatin1Char(':') + QString::number(tally_.VoteCount2) + gap +
           tally_.VoteLabel3 + QLatin1Char(':') + QString::number(tally_.VoteCount3) + gap +
           language_.text("不投票:", "Not:") + QString::number(tally_.VoteNone);
}

void VoteProcedure::start(const QString &title, const QString &option1, const QString &option2,
                          const QString &option3, int seconds)
{
    signIn_.endKeyCollection();
    emit chartTitle(Chart::Pie, chartTitleText());

    // The charts start from zero under the labels of the previous vote; the new labels
    // appear with the first refill.
    const Points zero{{tally_.VoteLabel1, 0},
                      {tally_.VoteLabel2, 0},
                      {tally_.VoteLabel3, 0},
                      {language_.text("不投票", "Not"), 0}};
    emit seriesFilled(Chart::Pie, zero);
    emit seriesFilled(Chart::Bar, zero);

    emit statusLine(QString(), false);
    emit resultLine(QString());
    emit titleLine(title.trimmed());
    decideTimer_->stop();
    decided_ = false;
    rules_ = ruleBook_.rules();
    emit decisionLine(QString(), Outcome::None);

    tally_.VoteLabel1 = option1.trimmed();
    tally_.VoteLabel2 = option2.trimmed();
    tally_.VoteLabel3 = option3.trimmed();

    link_.sendRaw(link::msg::direct(0xFF, 0x09, 0x00));

    answered_.fill(NoAnswer);
    answeredUnits_ = 0;
    notCounted_.fill(false);
    notCountedUnits_ = 0;
    tally_.VoteCount1 = 0;
    tally_.VoteCount2 = 0;
    tally_.VoteCount3 = 0;
    tally_.VoteNone = 0;
    emit unitVotesCleared();
    voteSeconds_ = qBound(MinSeconds, seconds, MaxSeconds);
    voteElapsed_ = 0;
    countdown_->start();
    emit started(title.trimmed(), tally_.VoteLabel1, tally_.VoteLabel2, tally_.VoteLabel3,
                 voteSeconds_);
    // Said once the vote is out, without holding it up: answers that will not count, a
    // quorum the panel cannot reach.
    const QStringList warnings = ruleWarnings(rules_);
    if (!warnings.isEmpty())
        notifier_.notice(warnings.join(QLatin1Char('\n')));
    time_.pause(StartPauseMs);
}

void VoteProcedure::countdownTick()
{
    ++voteElapsed_;
    if (voteElapsed_ < voteSeconds_) {
        emit statusLine(
            language_.text("剩余时间：", "Time left：") + QString::number(secondsLeft()), false);
        return;
    }
    // Past the end can only happen when a test drives the tick by hand after it stopped.
    if (voteElapsed_ > voteSeconds_)
        return;
    countdown_->stop();
    emit statusLine(language_.text("表决时间到！", "Voting time！"), true);
    link_.sendRaw(link::msg::direct(0xFF, 0x09, 0x01));
    collect_.start();
    tally_.VoteNone =
        panel_.buttonCount() - tally_.VoteCount1 - tally_.VoteCount2 - tally_.VoteCount3;
    refill(Chart::Pie);
    refill(Chart::Bar);
}

qint32 &VoteProcedure::counter(quint8 key)
{
    switch (key) {
    case 1:
        return tally_.VoteCount1;
    case 2:
        return tally_.VoteCount2;
    case 3:
        return tally_.VoteCount3;
    default:
        return tally_.VoteNone;
    }
}

void VoteProcedure::voteKey(quint8 unit, quint8 key)
{
    if (rules_.decide && rules_.signedInOnly && !signIn_.isSignedIn(unit)) {
        // Left out of the tallies, and counted only to be shown.
        if (!notCounted_[unit]) {
            notCounted_[unit] = true;
            ++notCountedUnits_;
        }
        emit answerNotCounted(unit, key, NotCounted::NotSignedIn);
        if (decided_)
            showDecision();
        return;
    }

    // A unit that answers again changes its vote instead of voting twice.
    const qint16 before = answered_[unit];
    if (before >= 1 && before <= 3)
        --counter(quint8(before));
    if (before == NoAnswer)
        ++answeredUnits_;
    answered_[unit] = key;
    ++counter(key);

    tally_.VoteNone =
        panel_.state().MicCount - tally_.VoteCount1 - tally_.VoteCount2 - tally_.VoteCount3;
    emit resultLine(resultLineText());
    refill(mode_);
    emit answered(unit, key);
    emit unitVoted(unitVote(unit));
    if (decided_)
        showDecision();
}

UnitVote VoteProcedure::unitVote(quint8 unit) const
{
    UnitVote v;
    v.unit = unit;
    v.answered = answered_[unit] != NoAnswer;
    if (v.answered && rules_.ballot == Ballot::Named)
        v.key = quint8(answered_[unit]);
    return v;
}

VoteFigures VoteProcedure::figures() const
{
    VoteFigures f;
    f.yes = tally_.VoteCount1;
    f.no = tally_.VoteCount2;
    f.abstain = tally_.VoteCount3;
    f.answered = answeredUnits_;
    f.signInRan = signIn_.ran();
    f.signedIn = int(signIn_.signedIn().size());
    f.panel = panel_.buttonCount();
    f.notCounted = notCountedUnits_;
    return f;
}

QStringList VoteProcedure::ruleWarnings(const VoteRules &rules) const
{
    VoteFigures attendance;
    attendance.signInRan = signIn_.ran();
    attendance.signedIn = int(signIn_.signedIn().size());
    attendance.panel = panel_.buttonCount();
    return voting::ruleWarnings(rules, attendance, language_);
}

void VoteProcedure::decide()
{
    // A collection left running by an earlier vote ends while the next one counts down:
    // that vote is decided when its own collection is over.
    if (countingDown() || !rules_.decide)
        return;
    decided_ = true;
    showDecision();
}

void VoteProcedure::showDecision()
{
    const VoteFigures f = figures();
    const Decision d = evaluate(rules_, f);
    emit decisionLine(decisionText(d, rules_, f, tally_.VoteLabel1, tally_.VoteLabel2, language_),
                      d.outcome);
}

void VoteProcedure::setMode(Chart chart)
{
    mode_ = chart;
    emit chartShown(chart);
    emit chartTitle(chart, chartTitleText());
    refill(chart);
}

void VoteProcedure::refill(Chart chart) { emit seriesFilled(chart, tallyPoints()); }

}  // namespace tavenra::voting
