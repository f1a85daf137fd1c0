#pragma once

#include "records/event.h"

#include <QString>

namespace tavenra::records {

// The texts of the records in one language: the same in the records window, the exports
// and the command line. What was recorded (titles, names, option texts) stays as it was.
class Texts {
public:
    explicit Texts(bool english) : english_(english) {}

    bool english() const { return english_; }
    QString text(const char *chinese, const char *english) const
    {
        return QString::fromUtf8(english_ ? english : chinese);
    }

    // The meeting's title, or where none was ever set (Sys.ini's placeholder) its start:
    // "会议 2026-03-05 09:00" / "Meeting of 2026-03-05 09:00".
    QString meetingTitle(const Meeting &meeting) const;

    QString kindName(Kind kind) const;
    QString groupName(KindGroup group) const;
    // "3号" / "Unit 3".
    QString unitText(int unit) const;
    // " (Acme)" / "（Acme）" to follow a name; "" when there is no organization.
    QString organizationSuffix(const QString &organization) const;
    // The option text of a key, or the Not text for any other key.
    QString answerText(const QString (&options)[3], int key) const;
    // "赞成:2  反对:1  弃权:0  不投票:1": the result line's form.
    QString resultText(const QString (&options)[3], const qint32 (&counts)[4]) const;
    QString notText() const;
    QString speechModeText(int mode, int speakers) const;
    // A vote's rules in a line; "—" when they were not recorded.
    QString rulesText(const VoteDecision &decision) const;
    // "通过" / "Adopted", and so on; "" for Outcome::None.
    QString outcomeText(Outcome outcome) const;
    // The decision line as the room saw it; else why there is none ("—" when not recorded).
    QString decisionText(const VoteDecision &decision) const;
    // The answers left out of the tallies and why: "3 个回答（未签到）" / "3 answers (not
    // signed in)", "无" / "none"; "—" when not recorded.
    QString notCountedText(const VoteDecision &decision) const;
    // Under a named ballot with no answer kept: none came, or the rules left out all that did.
    QString noAnswerText(const VoteDecision &decision) const;
    // A request of the speakers list by its recorded kind: "发言" / "to speak", "回应" /
    // "reply", "程序问题" / "point of order".
    QString requestKindText(int kind) const;
    // What an event says beyond its kind, its unit and its participant.
    QString details(const Event &event) const;

    // "yyyy-MM-dd hh:mm:ss" in local time, always with the time: records are read later and
    // elsewhere, so an event at midnight keeps its time.
    static QString dateTime(qint64 ms);
    static QString timeOfDay(qint64 ms);
    // "m:ss", or "h:mm:ss" from an hour on.
    static QString duration(qint64 ms);

private:
    bool english_;
};

}  // namespace tavenra::records
