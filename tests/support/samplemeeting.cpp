/*
 * Plays one complete meeting on a CoreRig inside the constructor, so the console has already shut
 * down when a test gets the object. optionsFor() supplies the settings, the constructor fills the
 * participant table and then acts out a script of operator actions and received frames at fixed
 * moments of the virtual clock. name() and identity() feed that table and also give tests the
 * values to expect.
 */
#include "support/samplemeeting.h"

#include "settings/gb18030.h"
#include "support/mtdb.h"

#include <QCoreApplication>

namespace tavenra::test {

namespace {

// The extra rules land between Ballot=1 and the [System] header, so they belong to [Rules] and
// must end in CRLF; without it the header would run on from the last rule's line.
CoreRig::Options optionsFor(bool english, const QByteArray &rules)
{
    CoreRig::Options o;
    o.english = english;
    // A named ballot: the sample's vote keeps each unit's answer.
    o.sysIni = "[Rules]\r\nBallot=1\r\n" + rules + "[System]\r\nTitl=" +
               settings::toGb18030(english ? QStringLiteral("Plenary session")
                                           : QStringLiteral("第一次全体会议")) +
               "\r\n";
    return o;
}

}  // namespace

// Unit 9 takes part without a name: it gets an empty string here and no update in the constructor.
QString SampleMeeting::name(int unit) const
{
    switch (unit) {
    case 3:
        return english ? QStringLiteral("Zhang San") : QStringLiteral("张三");
    case 5:
        return english ? QStringLiteral("Li Si, Jr.") : QStringLiteral("李四");
    case 7:
        return english ? QStringLiteral("Wang Wu") : QStringLiteral("王五");
    default:
        return QString();
    }
}

// Unlike name(), this answers "Delegate" for units outside the meeting too.
QString SampleMeeting::identity(int unit) const
{
    if (unit == 7)
        return english ? QStringLiteral("Chairman") : QStringLiteral("主席");
    if (unit == 9)
        return QString();
    return english ? QStringLiteral("Delegate") : QStringLiteral("代表");
}

SampleMeeting::SampleMeeting(bool english_, const QByteArray &rules)
    : english(english_), rig(optionsFor(english_, rules))
{
    QString names;
    for (const int unit : {3, 5, 7}) {
        QString quotedName = name(unit);
        // A quote is doubled to stay inside the SQL literal. The identity goes in as it is, so it
        // must not contain one.
        quotedName.replace(QLatin1Char('\''), QLatin1String("''"));
        names += english ? QStringLiteral("update mt2 set Name='%1', Identity='%2' where "
                                          "MICaddress=%3;")
                               .arg(quotedName, identity(unit))
                               .arg(unit)
                         : QStringLiteral("update mt1 set 姓名='%1', 身份='%2' where 话筒地址=%3;")
                               .arg(quotedName, identity(unit))
                               .arg(unit);
    }
    sqlite(rig.dir.path(), names);
    rig->participantDb().open();
    rig.units({3, 5, 7, 9});
    rig.receiveHex("FE18000701000C");
    rig->beginMeeting();

    // Takes a moment, not a duration: at(65000) followed by at(70000) advances by 5000. Moments
    // must ascend, as advance() treats a negative step as zero.
    const auto at = [this](qint64 ms) { rig.time.advance(ms - rig.time.now()); };
    conference::MicPanel &panel = rig->micPanel();
    panel.toggleMic(3);
    at(65000);
    panel.toggleMic(3);
    at(70000);
    panel.toggleMic(5);
    at(100000);
    panel.toggleMic(5);
    at(120000);
    panel.toggleMic(3);
    at(140000);
    panel.toggleMic(3);

    at(150000);
    rig->vote().start(english ? QStringLiteral("Budget") : QStringLiteral("预算"),
                      english ? QStringLiteral("Yes") : QStringLiteral("同意"),
                      english ? QStringLiteral("No") : QStringLiteral("不同意"),
                      english ? QStringLiteral("Abstain") : QStringLiteral("弃权"), 2);
    at(152200);
    // The second byte is the unit and the last its answer: unit 3 answers 1 here, and B2050A02
    // below is unit 5 answering 2.
    rig.receiveHex("B2030A01");
    at(152400);
    rig.receiveHex("B2050A02");
    at(152600);
    rig.receiveHex("B2070A01");
    at(153000);
    rig->results().announce();

    at(200000);
    rig->signIn().start();
    at(230000);
    rig->signIn().stop();
    // The sign-in answers come after stop(), 200 ms apart, in the same frame form as the vote's.
    at(230200);
    rig.receiveHex("B2030A01");
    at(230400);
    rig.receiveHex("B2050A01");
    at(230600);
    rig.receiveHex("B2070A01");
    at(300000);
    rig->shutDown();
    // Lets events still queued by the shutdown be handled before a test looks at the file.
    QCoreApplication::processEvents();
}

}  // namespace tavenra::test
