/*
 * Turns a vote's tallies and attendance into an outcome, and words that outcome for the operator.
 * evaluate() is the core: it works out the quorum and the votes needed, then compares.
 * ruleWarnings() runs the same evaluate() on the best vote imaginable, so a warning cannot
 * disagree with the real decision. decisionText() formats a finished Decision and must get the
 * same rules and figures it was made from. Nothing here keeps state between calls.
 */
#include "voting/voterules.h"

namespace tavenra::voting {

namespace {

// The fewest of `base` that reach numerator/denominator of it, and never fewer than one.
int atLeastShare(int base, int numerator, int denominator)
{
    // Adding denominator - 1 makes the integer division round up: two thirds of 10 is (20 + 2) / 3
    // = 7. A base of 0 gives 0, which the next line raises to 1. The 64-bit product cannot
    // overflow for an int base and these small numerators.
    const qint64 n = (qint64(qMax(0, base)) * numerator + denominator - 1) / denominator;
    return int(qMax<qint64>(1, n));
}

QString optionText(const QString &label, int option, const LanguageState &language)
{
    // An option left blank is named by its number, so the figures in the line still have something
    // to stand beside.
    if (!label.isEmpty())
        return label;
    return language.text("选项%1", "option %1").arg(QString::number(option));
}

// Who is counted as present, said with the number: units that replied to the read include
// those that pressed no key, so "present" beside the result line's "not voted" is not a
// contradiction.
QString presentText(int present, const VoteFigures &figures, const LanguageState &language)
{
    const QString n = QString::number(present);
    // The wording follows the same signInRan test as VoteFigures::present(); change the two
    // together, or the text will name the wrong group.
    return figures.signInRan
               ? language.text("出席 %1（已签到的单元）", "%1 present (units signed in)").arg(n)
               : language
                     .text("出席 %1（有回复的单元，含未按键的）",
                           "%1 present (units that replied, with a key or none)")
                     .arg(n);
}

}  // namespace

Decision evaluate(const VoteRules &rules, const VoteFigures &figures)
{
    // With decide off the default Decision goes back: Outcome::None and zero figures.
    Decision d;
    if (!rules.decide)
        return d;
    d.yes = figures.yes;
    d.no = figures.no;
    d.present = figures.present();

    switch (rules.quorum) {
    case Quorum::None:
        break;
    case Quorum::Units:
        d.quorumNeeded = qBound(1, rules.quorumUnits, MaxQuorumUnits);
        break;
    case Quorum::Percent: {
        // The percentage is bounded again here, so the result holds for rules that were not
        // bounded beforehand. It rounds up: 50 % of 25 units is (1250 + 99) / 100 = 13. An empty
        // panel gives 0, which any attendance meets.
        const int percent = qBound(1, rules.quorumPercent, MaxQuorumPercent);
        d.quorumNeeded = int((qint64(qMax(0, figures.panel)) * percent + 99) / 100);
        break;
    }
    }

    switch (rules.base) {
    case Base::Cast:
        d.base = figures.cast();
        break;
    case Base::Present:
        d.base = d.present;
        break;
    case Base::Panel:
        d.base = figures.panel;
        break;
    }
    switch (rules.majority) {
    case Majority::Simple:
        // A simple majority ignores the base chosen in the rules and reports the votes cast. Only
        // the second option counts against the first: at 5 to 5 the first needs 6, so a tie is
        // rejected, and abstentions change nothing.
        d.base = figures.cast();
        d.needed = qMax(0, figures.no) + 1;
        break;
    case Majority::Absolute:
        // More than half, by integer division: a base of 10 or of 11 needs 6, and a base of 0
        // still needs 1.
        d.needed = qMax(0, d.base) / 2 + 1;
        break;
    case Majority::TwoThirds:
        d.needed = atLeastShare(d.base, 2, 3);
        break;
    case Majority::ThreeQuarters:
        d.needed = atLeastShare(d.base, 3, 4);
        break;
    }

    // The quorum is tested first, so a missed one wins over any number of votes. Attendance equal
    // to the quorum is enough. The votes needed are already filled in, whichever outcome follows.
    if (rules.quorum != Quorum::None && d.present < d.quorumNeeded)
        d.outcome = Outcome::NoQuorum;
    else
        d.outcome = figures.yes >= d.needed ? Outcome::Adopted : Outcome::Rejected;
    return d;
}

QStringList ruleWarnings(const VoteRules &rules, const VoteFigures &attendance,
                         const LanguageState &language)
{
    if (!rules.decide || attendance.panel <= 0)
        return {};
    const auto n = [](int value) { return QString::number(value); };
    // This case must come first: with no unit counting, the best vote below would have no votes
    // and fail anyway, but with a message that does not tell the operator to sign in.
    if (rules.signedInOnly && attendance.signedIn <= 0) {
        return {language
                    .text("本次会议还没有单元签到。按“只计已签到单元的表决”的规则，面板上全部 %1 "
                          "个单元的回答都不会计入结果。请先签到。",
                          "No unit has signed in during this meeting. Under the rule \"Count "
                          "only the units signed in\", the answers of all %1 units on the panel "
                          "will not count. Run a sign-in first.")
                    .arg(n(attendance.panel))};
    }
    // The best a vote can do: every unit on the panel replies, and every unit that counts
    // votes for the first option. What it still cannot meet, no vote can.
    VoteFigures best = attendance;
    // More units may have signed in than the panel now holds, hence the smaller of the two.
    const int counting =
        rules.signedInOnly ? qMin(attendance.signedIn, attendance.panel) : attendance.panel;
    best.yes = counting;
    best.no = 0;
    best.abstain = 0;
    best.answered = attendance.panel;
    best.notCounted = attendance.panel - counting;
    const Decision d = evaluate(rules, best);
    // Without a sign-in the best attendance is the whole panel, so only a quorum in units can fail
    // here; a percentage up to 100 never asks for more than the panel.
    if (d.outcome == Outcome::NoQuorum) {
        return {attendance.signInRan
                    ? language
                          .text("法定人数为 %1 个单元，但本次会议只有 %2 个单元签到：表决达不到"
                                "法定人数。",
                                "The quorum is %1 units, but only %2 units have signed in during "
                                "this meeting: no vote can reach it.")
                          .arg(n(d.quorumNeeded), n(d.present))
                    : language
                          .text("法定人数为 %1 个单元，但面板上只有 %2 个单元：表决达不到法定"
                                "人数。",
                                "The quorum is %1 units, but the panel has only %2 units: no "
                                "vote can reach it.")
                          .arg(n(d.quorumNeeded), n(attendance.panel))};
    }
    // Reached when the base is larger than the units that count. With 40 on the panel, 10 signed
    // in and only those counting, an absolute majority of the panel needs 21 votes but gets 10 at
    // best.
    if (d.outcome == Outcome::Rejected) {
        return {language
                    .text("即使计入的 %1 个单元全部按 1 键，也达不到%2所需的 %3 票：表决不会"
                          "通过。",
                          "Even if all %1 units that count press key 1, the %3 votes a %2 needs "
                          "cannot be reached: no vote can be adopted.")
                    .arg(n(counting), majorityName(rules.majority, language), n(d.needed))};
    }
    return {};
}

QString majorityName(Majority majority, const LanguageState &language)
{
    switch (majority) {
    case Majority::Simple:
        return language.text("简单多数", "simple majority");
    case Majority::Absolute:
        return language.text("过半数", "absolute majority");
    case Majority::TwoThirds:
        return language.text("三分之二多数", "two-thirds majority");
    case Majority::ThreeQuarters:
        return language.text("四分之三多数", "three-quarters majority");
    }
    // Reached only by a value outside the enumeration; the switch has no default case.
    return QString();
}

QString baseName(Base base, const LanguageState &language)
{
    switch (base) {
    case Base::Cast:
        return language.text("投票数", "votes cast");
    case Base::Present:
        return language.text("出席单元", "units present");
    case Base::Panel:
        return language.text("全部单元", "units on the panel");
    }
    return QString();
}

QString decisionText(const Decision &d, const VoteRules &rules, const VoteFigures &figures,
                     const QString &option1, const QString &option2, const LanguageState &language)
{
    QString text;
    switch (d.outcome) {
    case Outcome::None:
        return QString();
    case Outcome::Adopted:
        text = language.text("通过：", "Adopted: ");
        break;
    case Outcome::Rejected:
        text = language.text("未通过：", "Rejected: ");
        break;
    case Outcome::NoQuorum:
        text = language.text("未达法定人数：", "No quorum: ");
        break;
    }

    // Every text is filled in one pass: an option's text may itself hold "%1".
    const auto n = [](int value) { return QString::number(value); };
    // Uses the same bounds as evaluate(), so the percentage shown is the one that was applied.
    const QString quorumShare =
        rules.quorum == Quorum::Percent
            ? language.text("（全部 %1 个单元的 %2%）", " (%2 % of %1 units)")
                  .arg(n(figures.panel), n(qBound(1, rules.quorumPercent, MaxQuorumPercent)))
            : QString();

    // Votes are left out when the quorum is missed, since they did not decide. In English: "No
    // quorum: 12 present (units signed in), 20 needed (50 % of 40 units)".
    if (d.outcome == Outcome::NoQuorum) {
        text += presentText(d.present, figures, language) +
                language.text("，法定人数 %1", ", %1 needed").arg(n(d.quorumNeeded)) + quorumShare;
    } else {
        const QString first = optionText(option1, 1, language);
        if (rules.majority == Majority::Simple) {
            text += language.text("%1 %2，%3 %4（%5）", "%1 %2, %3 %4 (%5)")
                        .arg(first, n(d.yes), optionText(option2, 2, language), n(d.no),
                             majorityName(rules.majority, language));
        } else {
            // The placeholders are numbered because the two languages order base name and base
            // size differently. 12 votes of 20 cast read "12, 14 needed (two-thirds majority of 20
            // votes cast)" after the option's name.
            text += language.text("%1 %2，需至少 %3（%4，%5 %6）", "%1 %2, %3 needed (%4 of %6 %5)")
                        .arg(first, n(d.yes), n(d.needed), majorityName(rules.majority, language),
                             baseName(rules.base, language), n(d.base));
        }
        // A quorum that was met is shown as well, after the votes.
        if (rules.quorum != Quorum::None)
            text += language.text("；", "; ") + presentText(d.present, figures, language) +
                    language.text("，法定人数 %1", ", quorum %1").arg(n(d.quorumNeeded)) +
                    quorumShare;
    }
    // Added for both kinds of line, even when the number is 0, so the operator sees that the
    // restriction applies.
    if (rules.signedInOnly)
        text += language.text("；未签到不计 %1", "; %1 not signed in, not counted")
                    .arg(n(figures.notCounted));
    return text;
}

}  // namespace tavenra::voting
