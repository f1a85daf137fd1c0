/*
 * Turns recorded meetings, events and votes into readable Chinese or English, chosen by the flag
 * given to the constructor. For an event, details() switches on the kind and builds the line from
 * the event's optional values, handing shared pieces such as requests, vote rules, tallies and
 * times to the smaller methods. Words of the records themselves, such as titles and option texts,
 * are passed through untranslated. Nothing is stored here except a UTC offset remembered per
 * thread, which dateTime() and timeOfDay() share through localMs().
 */
#include "records/texts.h"

#include "base/counted.h"
#include "settings/datetime.h"
#include "settings/sysini.h"

#include <QDateTime>
#include <QStringList>

#include <limits>

namespace tavenra::records {

QString Texts::meetingTitle(const Meeting &m) const
{
    // An empty title and the placeholder title both count as no title, so either one falls through
    // to the start time.
    if (!m.title.isEmpty() && m.title != QLatin1String(settings::SysIni::DefaultTitle))
        return m.title;
    // dateTime() gives "2026-03-05 09:00:27"; its first 16 characters stop after the minutes.
    return text("会议 ", "Meeting of ") + dateTime(m.began).left(16);
}

QString Texts::kindName(Kind kind) const
{
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // without a name. A stored number that matches no kind leaves the switch and is named
    // "Unknown".
    switch (kind) {
    case Kind::MeetingBegan:
        return text("会议开始", "Meeting began");
    case Kind::MeetingEnded:
        return text("会议结束", "Meeting ended");
    case Kind::Login:
        return text("登录", "Login");
    case Kind::PasswordChange:
        return text("修改密码", "Password change");
    case Kind::MicOpened:
        return text("话筒打开", "Microphone on");
    case Kind::MicClosed:
        return text("话筒关闭", "Microphone off");
    case Kind::SpeechModeSet:
        return text("设置发言模式", "Speech mode set");
    case Kind::UnitCheck:
        return text("话筒检测", "Microphone check");
    case Kind::VoteStarted:
        return text("表决开始", "Vote started");
    case Kind::VoteEnded:
        return text("表决结束", "Vote ended");
    case Kind::VoteAnnounced:
        return text("下发表决结果", "Result announced");
    case Kind::VoteSaved:
        return text("保存表决结果", "Result saved");
    case Kind::SignInOpened:
        return text("开始签到", "Sign-in opened");
    case Kind::SignInRead:
        return text("签到结束", "Sign-in closed");
    case Kind::SignedIn:
        return text("已签到", "Signed in");
    case Kind::LinkLost:
        return text("连接中断", "Link lost");
    case Kind::LinkRegained:
        return text("连接恢复", "Link regained");
    case Kind::RequestAdded:
        return text("加入发言名单", "Request added");
    case Kind::RequestMoved:
        return text("调整发言顺序", "Request moved");
    case Kind::RequestRemoved:
        return text("移出发言名单", "Request removed");
    case Kind::FloorGiven:
        return text("给予发言权", "Given the floor");
    case Kind::ExtraTime:
        return text("延长发言时间", "Extra time");
    case Kind::RequestCarried:
        return text("名单中的申请", "Request listed");
    case Kind::BudgetsSet:
        return text("发言时间限额", "Speaking time budgets");
    case Kind::DisplayOpened:
        return text("房间显示开启", "Room display opened");
    case Kind::DisplayClosed:
        return text("房间显示关闭", "Room display closed");
    }
    return text("未知", "Unknown");
}

QString Texts::groupName(KindGroup group) const
{
    switch (group) {
    case KindGroup::All:
        return text("全部", "All");
    case KindGroup::Meeting:
        return text("会议开始与结束", "Meeting begin and end");
    case KindGroup::Speeches:
        return text("发言", "Speeches");
    case KindGroup::SpeechModes:
        return text("发言模式", "Speech modes");
    case KindGroup::Checks:
        return text("话筒检测", "Microphone checks");
    case KindGroup::Votes:
        return text("表决", "Votes");
    case KindGroup::SignIns:
        return text("签到", "Sign-in");
    case KindGroup::Link:
        return text("设备连接", "Link");
    case KindGroup::Login:
        return text("登录与密码", "Login and password");
    case KindGroup::SpeakersList:
        return text("发言名单", "Speakers list");
    }
    return QString();
}

QString Texts::unitText(int unit) const
{
    return english_ ? QStringLiteral("Unit %1").arg(unit) : QStringLiteral("%1号").arg(unit);
}

QString Texts::organizationSuffix(const QString &organization) const
{
    if (organization.isEmpty())
        return QString();
    // The Chinese form uses full-width brackets and no leading space; the English one brings its
    // own space, so callers append the result directly to a name.
    return (english_ ? QStringLiteral(" (%1)") : QStringLiteral("（%1）")).arg(organization);
}

QString Texts::notText() const { return text("不投票", "Not"); }

QString Texts::answerText(const QString (&options)[3], int key) const
{
    // Keys count from 1 and the array from 0, so key 2 reads options[1]. The range check also
    // keeps 0, negative keys and keys above 3 from indexing outside the array.
    return key >= 1 && key <= 3 ? options[key - 1] : notText();
}

QString Texts::resultText(const QString (&options)[3], const qint32 (&counts)[4]) const
{
    const QString gap = QStringLiteral("  ");
    // counts[0] to counts[2] belong to the three options in order and counts[3] to those who did
    // not vote. The line is joined with + and not with arg(), so a "%1" inside an option text
    // stays as it is.
    return options[0] + QLatin1Char(':') + QString::number(counts[0]) + gap + options[1] +
           QLatin1Char(':') + QString::number(counts[1]) + gap + options[2] + QLatin1Char(':') +
           QString::number(counts[2]) + gap + notText() + QLatin1Char(':') +
           QString::number(counts[3]);
}

QString Texts::speechModeText(int mode, int speakers) const
{
    // The number of speakers is used by modes 1 and 2 only. details() passes -1 when no mode was
    // recorded, which ends in the default case.
    switch (mode) {
    case 0:
        return text("自由发言模式", "Free");
    case 1:
        return english_ ? QStringLiteral("Fifo, ") + counted(speakers, "speaker", "speakers")
                        : QStringLiteral("先进先出模式，%1人").arg(speakers);
    case 2:
        return english_ ? QStringLiteral("Limit, ") + counted(speakers, "speaker", "speakers")
                        : QStringLiteral("限制发言模式，%1人").arg(speakers);
    default:
        return text("未知模式", "Unknown mode");
    }
}

QString Texts::rulesText(const VoteDecision &d) const
{
    // Rules that were never recorded and rules recorded as not deciding the vote are different
    // answers: the first gives a dash, the second says that only the tallies were kept.
    if (!d.rules)
        return QStringLiteral("—");
    const RecordedRules &r = *d.rules;
    if (!r.decide)
        return text("不按规则判定（只计票）", "not decided by rules (tallies only)");
    QStringList parts;
    // Only the field that goes with the chosen quorum is read: quorumUnits for 1, quorumPercent
    // for 2. Other values read as no quorum.
    switch (r.quorum) {
    case 1:
        parts << (english_ ? QStringLiteral("quorum ") + counted(r.quorumUnits, "unit", "units")
                           : QStringLiteral("法定人数 %1 个单元").arg(r.quorumUnits));
        break;
    // arg() replaces only a % followed by a digit, so the second % stays as the percent sign: 50
    // gives "50 % of the units on the panel".
    case 2:
        parts << (english_ ? QStringLiteral("quorum %1 % of the units on the panel")
                           : QStringLiteral("法定人数为全部单元的 %1%"))
                     .arg(r.quorumPercent);
        break;
    default:
        parts << text("无法定人数", "no quorum");
        break;
    }
    QString base;
    // Worked out before the majority because cases 1 to 3 below build it into their text. A value
    // other than 1 or 2 means the votes cast.
    switch (r.base) {
    case 1:
        base = text("出席单元", "units present");
        break;
    case 2:
        base = text("全部单元", "units on the panel");
        break;
    default:
        base = text("投票数", "votes cast");
        break;
    }
    // A simple majority compares the first two options: it has no base.
    switch (r.majority) {
    case 1:
        parts << (english_ ? QStringLiteral("absolute majority of ") + base
                           : QStringLiteral("过半数（以%1计）").arg(base));
        break;
    case 2:
        parts << (english_ ? QStringLiteral("two-thirds majority of ") + base
                           : QStringLiteral("三分之二多数（以%1计）").arg(base));
        break;
    case 3:
        parts << (english_ ? QStringLiteral("three-quarters majority of ") + base
                           : QStringLiteral("四分之三多数（以%1计）").arg(base));
        break;
    default:
        parts << text("简单多数", "simple majority");
        break;
    }
    // This restriction stands apart from quorum and majority, so it is added last whichever of
    // those were chosen.
    if (r.signedInOnly)
        parts << text("只计已签到单元", "only units signed in count");
    // Quorum 1 with 10 units, majority 2 and base 0 give "quorum 10 units; two-thirds majority of
    // votes cast".
    return parts.join(english_ ? QStringLiteral("; ") : QStringLiteral("；"));
}

QString Texts::outcomeText(Outcome outcome) const
{
    // None leaves the switch and shares the empty result with a number that matches no outcome.
    switch (outcome) {
    case Outcome::None:
        break;
    case Outcome::Adopted:
        return text("通过", "Adopted");
    case Outcome::Rejected:
        return text("未通过", "Rejected");
    case Outcome::NoQuorum:
        return text("未达法定人数", "No quorum");
    }
    return QString();
}

QString Texts::decisionText(const VoteDecision &d) const
{
    // A recorded line wins, even where the rules themselves are missing. Without one, deciding
    // rules mean the vote never reached its decision; the dash is left for votes with no rules or
    // with tallies only.
    if (!d.line.isEmpty())
        return d.line;
    if (d.rules && d.rules->decide)
        return text("未判定（表决未完成）", "not decided (the vote did not finish)");
    return QStringLiteral("—");
}

QString Texts::notCountedText(const VoteDecision &d) const
{
    // An absent count and a count of 0 must stay apart: absent means nothing was recorded, 0 means
    // that no answer was left out.
    if (!d.notCounted)
        return QStringLiteral("—");
    const int n = *d.notCounted;
    if (n == 0)
        return text("无", "none");
    // The reason is looked at only once something was left out. Any reason other than NotSignedIn
    // is given as not recorded.
    const QString why = d.why == LeftOut::NotSignedIn ? text("未签到", "not signed in")
                                                      : text("原因未记录", "reason not recorded");
    return english_
               ? counted(n, "answer", "answers") + QStringLiteral(" (") + why + QLatin1Char(')')
               : QStringLiteral("%1 个回答（%2）").arg(n).arg(why);
}

QString Texts::noAnswerText(const VoteDecision &d) const
{
    // An absent count is taken as 0 here, so an older vote without that column reads as if no unit
    // answered.
    if (d.notCounted.value_or(0) > 0)
        return text("没有计入的回答（未计入的见上）。",
                    "No answer was counted (see \"Not counted\" above).");
    return text("没有单元作答。", "No unit answered.");
}

QString Texts::requestKindText(int kind) const
{
    // The default also serves 0, which details() passes when an event has no kind of request
    // recorded.
    switch (kind) {
    case 1:
        return text("回应", "reply");
    case 2:
        return text("程序问题", "point of order");
    default:
        return text("发言", "to speak");
    }
}

namespace {

// "第 3 位" / "place 3", counted from 1.
QString placeText(const Texts &t, const std::optional<qint64> &place)
{
    // The recorded place counts from 0, so 2 becomes place 3. A missing place reads as place 1.
    const qint64 p = place.value_or(0) + 1;
    return t.english() ? QStringLiteral("place %1").arg(p) : QStringLiteral("第 %1 位").arg(p);
}

}  // namespace

QString Texts::details(const Event &e) const
{
    const QString separator = english_ ? QStringLiteral(", ") : QStringLiteral("，");
    // The meaning of value1, value2, duration and detail depends on the kind: value1 is a time
    // limit when a microphone closes but a type of request in the speakers list. A change to what
    // is recorded for a kind has to be matched in its case here.
    switch (e.kind) {
    // meetingTitle() reads just the title and the start, so the event's detail and time are enough
    // and the last members are only filled in. The Meeting is built by position, so its member
    // order matters.
    case Kind::MeetingBegan:
        // The title recorded, named as the meetings list names it.
        return meetingTitle(Meeting{e.meeting, e.detail, english_, e.at, {}, 0});
    case Kind::PasswordChange:
        // Only a recorded 1 means the password was changed; a missing value reads as refused.
        return e.value1.value_or(0) == 1
                   ? text("已修改", "changed")
                   : text("原密码错误，未修改", "refused: wrong old password");
    case Kind::MicClosed: {
        QString spoke = text("发言 ", "spoke ") + duration(e.duration.value_or(0));
        // A speech given extra time names it with the limit it came to.
        if (e.value2) {
            if (e.value1)
                spoke += separator + text("限时 ", "limit ") + duration(*e.value1);
            spoke += separator + text("其中延时 ", "extra time ") + duration(*e.value2);
        }
        return spoke;
    }
    case Kind::RequestAdded:
    case Kind::RequestCarried:
    case Kind::RequestMoved:
        return requestKindText(int(e.value1.value_or(0))) + separator + placeText(*this, e.value2) +
               organizationSuffix(e.detail);
    case Kind::RequestRemoved:
        return requestKindText(int(e.value1.value_or(0))) + separator + text("原在", "was at ") +
               placeText(*this, e.value2);
    case Kind::FloorGiven:
        return requestKindText(int(e.value1.value_or(0)));
    case Kind::ExtraTime:
        // value1 is the time added by this event and value2 the total so far, so +0:30 may stand
        // beside a total of 1:30.
        return QStringLiteral("+") + duration(e.value1.value_or(0)) + separator +
               text("共延时 ", "extra time in all ") + duration(e.value2.value_or(0));
    case Kind::BudgetsSet: {
        // An absent budget means no limit, while a recorded 0 would print as 0:00.
        const auto budget = [this](const std::optional<qint64> &ms) {
            return ms ? duration(*ms) : text("不限", "none");
        };
        return text("每次发言 ", "per speech ") + budget(e.duration) + separator +
               text("每人 ", "per participant ") + budget(e.value1) + separator +
               text("每个单位 ", "per organization ") + budget(e.value2);
    }
    case Kind::SpeechModeSet:
        return speechModeText(int(e.value1.value_or(-1)), int(e.value2.value_or(0)));
    case Kind::UnitCheck: {
        const qint64 n = e.value1.value_or(0);
        // The detail holds unit numbers parted by commas. Empty parts are dropped, so "3,,7"
        // becomes "3, 7"; the number shown comes from value1, not from counting this list.
        const QString list = e.detail.split(QLatin1Char(','), Qt::SkipEmptyParts)
                                 .join(english_ ? QStringLiteral(", ") : QStringLiteral("、"));
        if (n == 0)
            return text("未找到话筒", "no unit found");
        return (english_ ? counted(n, "unit", "units") + QStringLiteral(" found: ")
                         : QStringLiteral("找到%1个话筒：").arg(n)) +
               list;
    }
    case Kind::VoteStarted: {
        const QString options = e.options[0] + QStringLiteral(" / ") + e.options[1] +
                                QStringLiteral(" / ") + e.options[2];
        QString started = english_ ? QStringLiteral("\"%1\", %2 s (%3)")
                                         .arg(e.voteTitle)
                                         .arg(e.value1.value_or(0))
                                         .arg(options)
                                   : QStringLiteral("《%1》，%2秒（%3）")
                                         .arg(e.voteTitle)
                                         .arg(e.value1.value_or(0))
                                         .arg(options);
        // Rules are named where they decide the vote; a vote without them reads as before.
        if (e.decision.rules && e.decision.rules->decide)
            started += text("；规则：", "; rules: ") + rulesText(e.decision);
        return started;
    }
    case Kind::VoteEnded: {
        QString ended =
            (english_ ? QStringLiteral("\"%1\": ") : QStringLiteral("《%1》：")).arg(e.voteTitle) +
            resultText(e.options, e.counts);
        if (!e.decision.line.isEmpty())
            ended += text("；", "; ") + e.decision.line;
        return ended;
    }
    case Kind::VoteAnnounced: {
        // The counts as they went out, under the options of the vote they belonged to.
        const QStringList sent = e.detail.split(QLatin1Char(','));
        qint32 counts[4] = {0, 0, 0, 0};
        // Parts beyond the fourth are ignored, missing ones stay 0 and a part that is not a number
        // becomes 0: "5,2,1" gives 5, 2, 1 and 0.
        for (int i = 0; i < 4 && i < sent.size(); ++i)
            counts[i] = sent.at(i).toInt();
        QString options[3] = {e.options[0], e.options[1], e.options[2]};
        // An option without a text is shown by its number, so the tallies can still be told apart,
        // as in "1:5  2:2  3:1".
        for (int i = 0; i < 3; ++i) {
            if (options[i].isEmpty())
                options[i] = QString::number(i + 1);
        }
        return resultText(options, counts);
    }
    case Kind::VoteSaved:
        return e.detail;
    case Kind::SignInRead:
        return english_ ? counted(e.value1.value_or(0), "unit", "units") + QStringLiteral(" read")
                        : QStringLiteral("读取%1个话筒").arg(e.value1.value_or(0));
    case Kind::LinkLost:
        // No device: no central unit answered when the console started.
        return e.detail.isEmpty()
                   ? text("软件与设备连接失败！", "Connect failure！")
                   : text("串口连接已断开：%1", "Serial link lost: %1").arg(e.detail);
    case Kind::LinkRegained:
        return text("连接成功，硬件程序版本：", "Connect OK，Ver：") + e.detail;
    case Kind::DisplayOpened:
        return text("地址 ", "at ") + e.detail;
    case Kind::DisplayClosed:
        return english_ ? QStringLiteral("at most %1")
                              .arg(counted(e.value1.value_or(0), "viewer", "viewers"))
                        : QStringLiteral("同时观看最多 %1 个").arg(e.value1.value_or(0));
    // These kinds say everything through their name, unit and participant. They are listed instead
    // of left to a default, so a new kind is not silently given an empty text.
    case Kind::MeetingEnded:
    case Kind::Login:
    case Kind::MicOpened:
    case Kind::SignInOpened:
    case Kind::SignedIn:
        break;
    }
    return QString();
}

namespace {

// C++ division rounds toward zero, which would put moments just before 1970 in the wrong quarter
// or day. For -1 and 900000 the quotient is 0 with a remainder and unlike signs, so the result is
// -1. b must not be 0.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

// A moment as local time, in milliseconds from the local epoch. The offset from UTC is asked
// of the system once per quarter hour: zones change it only on quarter hours, and asking is
// what costs (the zone file is looked at every time), with tens of thousands of events to
// print.
qint64 localMs(qint64 ms)
{
    constexpr qint64 Quarter = 15 * 60 * 1000;
    // Each thread keeps its own pair, so no lock is needed. The starting value lies far below any
    // quarter a 64-bit time can give, so the first call always asks the system.
    thread_local qint64 bucket = std::numeric_limits<qint64>::min();
    thread_local qint64 offset = 0;
    const qint64 b = floorDiv(ms, Quarter);
    if (b != bucket) {
        bucket = b;
        // The offset is asked for the start of the quarter hour, not for ms, so it holds for the
        // whole bucket. offsetFromUtc() gives seconds: 28800 for UTC+8 becomes 28800000 ms.
        offset = qint64(QDateTime::fromMSecsSinceEpoch(b * Quarter).offsetFromUtc()) * 1000;
    }
    return ms + offset;
}

void twoDigits(char *at, int n)
{
    // Writes exactly two characters and no terminator, so the caller must have room for them.
    // Digits above the tens are dropped.
    at[0] = char('0' + n / 10 % 10);
    at[1] = char('0' + n % 10);
}

// "hh:mm:ss" of a local time of day.
void clockText(char *at, qint64 msOfDay)
{
    // Expects 0 to 86399999 and fills eight characters. Parts of a second are cut off, not
    // rounded, so the last moment of a day stays 23:59:59.
    const int s = int(msOfDay / 1000);
    twoDigits(at, s / 3600);
    at[2] = ':';
    twoDigits(at + 3, s / 60 % 60);
    at[5] = ':';
    twoDigits(at + 6, s % 60);
}

}  // namespace

QString Texts::dateTime(qint64 ms)
{
    constexpr qint64 Day = 24 * 3600 * 1000;
    const qint64 local = localMs(ms);
    // Rounding down keeps the rest within one day, also before 1970: a local time of -1 gives day
    // -1 and a rest of 86399999 ms.
    const qint64 day = floorDiv(local, Day);
    const QDate date = QDate::fromJulianDay(day + 2440588);  // 1970-01-01
    char text[19];
    const int year = date.year();
    // The fixed 19 characters have room for a four-digit year only, so other years go through the
    // general formatting. An invalid date has year 0 and takes this way too.
    if (year < 1000 || year > 9999)
        return settings::dateText(date) + QLatin1Char(' ') +
               settings::timeText(QTime::fromMSecsSinceStartOfDay(int(local - day * Day)));
    // The year is written in two halves: 2026 as 20 and 26. Filling a small buffer by hand avoids
    // building a format string for each event printed.
    twoDigits(text, year / 100);
    twoDigits(text + 2, year % 100);
    text[4] = '-';
    twoDigits(text + 5, date.month());
    text[7] = '-';
    twoDigits(text + 8, date.day());
    text[10] = ' ';
    clockText(text + 11, local - day * Day);
    return QString::fromLatin1(text, 19);
}

QString Texts::timeOfDay(qint64 ms)
{
    constexpr qint64 Day = 24 * 3600 * 1000;
    const qint64 local = localMs(ms);
    char text[8];
    // Taking away the whole local days leaves the time of day that clockText() needs. The buffer
    // has no terminator, so its length is passed along below.
    clockText(text, local - floorDiv(local, Day) * Day);
    return QString::fromLatin1(text, 8);
}

QString Texts::duration(qint64 ms)
{
    // Rounds to the nearest second, halves upward: 1499 gives 1 and 1500 gives 2. Negative
    // durations become 0. Rounding comes before the split, so 3599500 ms carries over to "1:00:00"
    // and never shows 60 seconds.
    const qint64 seconds = qMax<qint64>(0, ms + 500) / 1000;
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    // Minutes are padded to two digits only behind an hour: 3665000 ms gives "1:01:05", 65000 ms
    // gives "1:05".
    if (h > 0)
        return QStringLiteral("%1:%2:").arg(h).arg(m, 2, 10, QLatin1Char('0')) + ss;
    return QStringLiteral("%1:").arg(m) + ss;
}

}  // namespace tavenra::records
