#pragma once

#include "support/corerig.h"

#include <QString>

namespace tavenra::test {

// A short meeting as a secretary would have it recorded, on the virtual clock (it begins at
// 2026-03-05 09:00:00): units 3, 5, 7 and 9, named in the participant table of the language;
// three speeches (unit 3 twice: 1:05 and 0:20, unit 5 once: 0:30), a vote on "预算"/"Budget"
// (units 3 and 7 answer 1, unit 5 answers 2, unit 9 does not answer), announced; a sign-in
// that units 3, 5 and 7 answer; then the console closes at 09:05:00.
//
// rules: more keys of Sys.ini's [Rules] for the vote (CRLF lines), such as "Decide=1\r\n".
struct SampleMeeting {
    explicit SampleMeeting(bool english = false, const QByteArray &rules = {});

    QString recordsFile() const { return rig.file(QStringLiteral("records.db")); }
    // The participants at the four seats, in the meeting's language.
    QString name(int unit) const;
    QString identity(int unit) const;

    bool english;
    CoreRig rig;
};

}  // namespace tavenra::test
