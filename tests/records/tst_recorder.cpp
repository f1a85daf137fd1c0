// What the console records of a meeting, driven as the program wires it (Core on the
// virtual clock), read back from records.db as another program would see it.
#include "records/texts.h"
#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/recordsdb.h"
#include "support/registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace tavenra;

namespace {

// A meeting with units 3, 5, 7 and 9 on the panel, the central unit connected, and names
// at three of the seats.
struct Meeting {
    // The names go into the file before the program opens its database. Unit 9 gets none, so the
    // tests also cover a seat without a participant. The login comes last, with the link already
    // up, so no loss of link is recorded at the start.
    explicit Meeting(const QByteArray &sysIni = QByteArray()) : rig(options(sysIni))
    {
        test::sqlite(rig.dir.path(),
                     QStringLiteral("update mt1 set 姓名='张三', 身份='代表' where 话筒地址=3;"
                                    "update mt1 set 姓名='李四', 身份='代表' where 话筒地址=5;"
                                    "update mt1 set 姓名='王五', 身份='主席' where 话筒地址=7;"));
        rig->participantDb().open();
        rig.units({3, 5, 7, 9});
        rig.receiveHex("FE18000701000C");  // the central unit answered at start
        rig->beginMeeting();
    }
    // Static so that a test can build a rig with the same title without beginning a meeting. The
    // extra text follows the title line, so it may open a section of its own, as the vote test
    // does with [Rules].
    static test::CoreRig::Options options(const QByteArray &sysIni)
    {
        test::CoreRig::Options o;
        o.sysIni = "[System]\r\nTitl=Budget meeting\r\n" + sysIni;
        return o;
    }
    QString file() const { return rig.file(QStringLiteral("records.db")); }
    // The events after the login, as kind|unit|name|identity|duration|value1|value2|detail.
    QStringList events()
    {
        // The rows are read from the file, where waiting writes do not show until they are
        // committed. Kinds 1 and 3 are left out because every meeting begins with them.
        rig->records().commit();
        return test::recordRows(file(),
                                QStringLiteral("select kind, unit, name, identity, duration, "
                                               "value1, value2, detail from events where kind "
                                               "not in (1, 3) order by id"));
    }
    QStringList rows(const QString &sql)
    {
        rig->records().commit();
        return test::recordRows(file(), sql);
    }
    // Turns a time of the virtual clock into the wall-clock milliseconds the records hold.
    qint64 at(qint64 virtualMs) const { return test::VirtualTime::wallClockAtZero() + virtualMs; }

    test::CoreRig rig;
};

}  // namespace

class RecorderTest : public QObject {
    Q_OBJECT
private slots:
    void nothingIsRecordedBeforeTheLogin()
    {
        // A bare rig rather than a Meeting, whose constructor would already have logged in.
        test::CoreRig rig(Meeting::options({}));
        rig.units({3});
        rig->micPanel().toggleMic(3);
        rig.time.advance(4000);
        QCOMPARE(rig->recorder().meetingRunning(), false);
        QVERIFY(!QFileInfo::exists(rig.file(QStringLiteral("records.db"))));

        // The login begins the meeting; the speech already running starts with it.
        rig->beginMeeting();
        rig->records().commit();
        // The microphone opened at 0, but its speech is recorded from the login at 4000, the same
        // moment as the meeting itself.
        const qint64 began = test::VirtualTime::wallClockAtZero() + 4000;
        QCOMPARE(test::recordRows(rig.file(QStringLiteral("records.db")),
                                  QStringLiteral("select id, title, language, began, ended from "
                                                 "meetings")),
                 QStringList{QStringLiteral("1|Budget meeting|0|%1|-").arg(began)});
        // No central unit answered at start: the meeting begins with the link lost.
        QCOMPARE(test::recordRows(rig.file(QStringLiteral("records.db")),
                                  QStringLiteral("select at, kind, unit, detail from events "
                                                 "order by id")),
                 (QStringList{QStringLiteral("%1|1|-|Budget meeting").arg(began),
                              QStringLiteral("%1|5|3|-").arg(began),
                              QStringLiteral("%1|16|-|-").arg(began),
                              QStringLiteral("%1|3|-|-").arg(began)}));
    }

    // Steps: "click N", "report N S" (FD EF N S), "alloff", "+MS" (the clock moves on),
    // "close" (the console shuts down). Expected: "on N" and "off N MS".
    void speeches_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        // Each report repeats the state its click has already set, so four steps give two events.
        // The duration is the 65000 ms between the clicks.
        QTest::newRow("a click opens, the report confirms, a click closes")
            << QStringList{"click 3", "report 3 1", "+65000", "click 3", "report 3 0"}
            << QStringList{"on 3", "off 3 65000"};
        // Status 1 after status 3 is still open and must not start a second speech; status 2 ends
        // it, 12500 ms after it began.
        QTest::newRow("the central unit opens and closes (status 3, then 2)")
            << QStringList{"report 5 3", "+12500", "report 5 1", "report 5 2"}
            << QStringList{"on 5", "off 5 12500"};
        QTest::newRow("a closed microphone reported closed records nothing")
            << QStringList{"report 7 0", "report 7 2", "+1000"} << QStringList{};
        // Unit 3 opens at 0 and unit 5 at 1000; all off comes at 3000, which gives 3000 and 2000.
        // The late report for unit 3 adds nothing.
        QTest::newRow("all off ends every speech at once")
            << QStringList{"click 3", "+1000", "click 5", "+2000", "alloff", "report 3 0"}
            << QStringList{"on 3", "on 5", "off 3 3000", "off 5 2000"};
        // Unit 200 is not among the panel's 3, 5, 7 and 9.
        QTest::newRow("a unit that has no button speaks too")
            << QStringList{"report 200 1", "+700", "report 200 0"}
            << QStringList{"on 200", "off 200 700"};
        QTest::newRow("the shutdown ends the speech still running")
            << QStringList{"click 9", "+4200", "close"} << QStringList{"on 9", "off 9 4200"};
    }
    void speeches()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        Meeting m;
        for (const QString &step : steps) {
            const QStringList w = step.split(QLatin1Char(' '));
            if (w[0] == QLatin1String("click"))
                m.rig->micPanel().toggleMic(quint8(w[1].toInt()));
            else if (w[0] == QLatin1String("report"))
                m.rig.receive(QByteArray::fromHex("FDEF") + char(w[1].toInt()) +
                              char(w[2].toInt()));
            else if (w[0] == QLatin1String("alloff"))
                m.rig->micPanel().closeAllMics();
            else if (w[0] == QLatin1String("close"))
                m.rig->shutDown();
            else
                m.rig.time.advance(w[0].mid(1).toInt());
        }
        // Brings each row into the form of the expected list: kind 5 becomes "on N", kind 6 "off N
        // MS".
        QStringList seen;
        for (const QString &row :
             m.rows(QStringLiteral("select kind, unit, duration from events where kind in (5, 6) "
                                   "order by id"))) {
            const QStringList f = row.split(QLatin1Char('|'));
            seen << (f[0] == QLatin1String("5") ? QStringLiteral("on ") + f[1]
                                                : QStringLiteral("off %1 %2").arg(f[1], f[2]));
        }
        QCOMPARE(seen, expected);
    }

    // The participant is the one at the seat when the microphone opens, and when it closes.
    void namesAreThoseOfTheMoment()
    {
        Meeting m;
        m.rig->micPanel().toggleMic(3);
        m.rig.time.advance(30000);
        // Changed in the file while the program has its database open: the closing event must
        // carry the new name, so a name kept from the opening would fail here.
        test::sqlite(m.rig.dir.path(),
                     QStringLiteral("update mt1 set 姓名='赵六' where 话筒地址=3;"));
        m.rig->micPanel().toggleMic(3);
        QCOMPARE(m.events(), (QStringList{QStringLiteral("5|3|张三|代表|-|-|-|-"),
                                          QStringLiteral("6|3|赵六|代表|30000|-|-|-")}));
    }

    void speechModeAndUnitCheck()
    {
        Meeting m;
        conference::SpeechMode &speech = m.rig->speechMode();
        // Only set() is recorded, not choose() or setNumber(): these five calls give two events of
        // kind 7. The first holds mode 1 with number 4, the second mode 0 with no number.
        speech.choose(conference::SpeechMode::FirstInFirstOut);
        speech.setNumber(4);
        speech.set();
        speech.choose(conference::SpeechMode::Free);
        speech.set();

        // The check finds 3 (a delegate's unit) and 7 (the chairman's): the record names
        // them with the identities the check has just written.
        m.rig->unitCheck().start();
        m.rig.time.advance(600);
        m.rig.receiveHex("B2030E00C0");
        m.rig.receiveHex("B2070E00C1");
        // Long enough for the check to end by itself, which CheckMode() being 0 confirms; its
        // event then holds the count 2 and the list "3,7".
        m.rig.time.advance(40000);
        QCOMPARE(m.rig->unitCheck().CheckMode(), 0);
        QCOMPARE(m.events(),
                 (QStringList{QStringLiteral("7|-|-|-|-|1|4|-"), QStringLiteral("7|-|-|-|-|0|-|-"),
                              QStringLiteral("8|-|-|-|-|2|-|3,7")}));
        QCOMPARE(m.rows(QStringLiteral("select unit, name, identity from roster order by rowid")),
                 (QStringList{QStringLiteral("3|张三|代表"), QStringLiteral("7|王五|主席")}));
    }

    void vote_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("secret ballot (the default)") << false;
        QTest::newRow("named ballot") << true;
    }

    // A vote from start to announcement: the tallies, the times, and for a named ballot who
    // answered what.
    void vote()
    {
        QFETCH(bool, named);
        Meeting m(named ? QByteArray("[Rules]\r\nBallot=1\r\n") : QByteArray());
        const qint64 started = m.rig.time.now();
        // The spaces around the title must not reach the record, which is expected to hold it
        // trimmed.
        m.rig->vote().start(QStringLiteral(" 预算 "), QStringLiteral("同意"),
                            QStringLiteral("不同意"), QStringLiteral("弃权"), 2);
        // Takes off whatever time start() itself has used, so the clock stands at exactly started
        // + 2000 and the answer times below can be exact.
        m.rig.time.advance(2000 - (m.rig.time.now() - started));  // the countdown ends
        m.rig.time.advance(200);
        m.rig.receiveHex("B2030A01");
        m.rig.time.advance(200);
        m.rig.receiveHex("B2050A02");
        m.rig.receiveHex("B2070A01");
        m.rig.time.advance(100);
        m.rig.receiveHex("B2030A03");  // unit 3 changes its answer
        m.rig.time.advance(1000);
        QVERIFY(!m.rig->vote().collecting());
        // The recorded end is 2800 ms after the start: later than the last answer at 2500, yet
        // earlier than the clock, which now stands at 3500. The announcement and the picture are
        // both recorded at 3500.
        const qint64 ended = started + 2000 + 4 * 200;
        m.rig->results().announce();
        const QString picture = m.rig->results().savePicture("BM", QStringLiteral("预算"));

        // Unit 7 chose 1, unit 5 chose 2, unit 3 ended on 3 and unit 9 gave no answer, hence
        // 1|1|1|1. The tallies are the same for both kinds of ballot.
        QCOMPARE(m.rows(QStringLiteral("select title, option1, option2, option3, seconds, "
                                       "started, ended, count1, count2, count3, none, named, "
                                       "announced, saved, picture from votes")),
                 QStringList{QStringLiteral("预算|同意|不同意|弃权|2|%1|%2|1|1|1|1|%5|%3|%3|%4")
                                 .arg(m.at(started))
                                 .arg(m.at(ended))
                                 .arg(m.at(m.rig.time.now()))
                                 .arg(picture)
                                 .arg(named ? 1 : 0)});
        // Unit 3 keeps one row, with its last key and the time of the change, 2500. A secret
        // ballot must leave no row here at all.
        const QStringList answers =
            named ? QStringList{QStringLiteral("3|3|张三|代表|%1").arg(m.at(started + 2500)),
                                QStringLiteral("5|2|李四|代表|%1").arg(m.at(started + 2400)),
                                QStringLiteral("7|1|王五|主席|%1").arg(m.at(started + 2400))}
                  : QStringList{};
        QCOMPARE(m.rows(QStringLiteral("select unit, key, name, identity, at from vote_answers "
                                       "order by unit")),
                 answers);
        // Every event of the vote refers to it by its id, 1. The start holds the 2 seconds, the
        // announcement the four tallies, and the saving the picture.
        QCOMPARE(m.rows(QStringLiteral("select kind, value1, detail, ref from events where kind "
                                       "between 9 and 12 order by id")),
                 (QStringList{QStringLiteral("9|2|-|1"), QStringLiteral("10|-|-|1"),
                              QStringLiteral("11|-|1,1,1,1|1"),
                              QStringLiteral("12|-|%1|1").arg(picture)}));

        // A late answer still counts (as on the page) and moves the end to it.
        m.rig.time.advance(300);
        // Unit 9, silent until now, chooses 2 at 3800: count2 goes from 1 to 2 and none from 1 to
        // 0.
        m.rig.receiveHex("B2090A02");
        QCOMPARE(m.rows(QStringLiteral("select count2, none, ended from votes")),
                 QStringList{QStringLiteral("2|0|%1").arg(m.at(m.rig.time.now()))});
    }

    void signIn()
    {
        Meeting m;
        voting::SignIn &signIn = m.rig->signIn();
        signIn.start();
        m.rig.time.advance(30000);
        signIn.stop();
        m.rig.time.advance(200);
        // Unit 5 answers before unit 3, so the events must follow the order of arrival and not
        // that of the units.
        m.rig.receiveHex("B2050A01");
        m.rig.time.advance(200);
        m.rig.receiveHex("B2030A01");
        m.rig.receiveHex("B2050A01");  // a second answer: still signed in once
        m.rig.time.advance(1000);
        const QStringList signIns =
            m.rows(QStringLiteral("select id, kind, unit, name, value1, ref from events where "
                                  "kind between 13 and 15 order by id"));
        QCOMPARE(signIns.size(), 4);
        // The id of the kind 14 event, which holds the 4 units; each sign-in and each roster row
        // must refer to it.
        const QString read = signIns[1].section(QLatin1Char('|'), 0, 0);
        QCOMPARE(signIns[0].section(QLatin1Char('|'), 1), QStringLiteral("13|-|-|-|-"));
        QCOMPARE(signIns[1].section(QLatin1Char('|'), 1), QStringLiteral("14|-|-|4|-"));
        QCOMPARE(signIns[2].section(QLatin1Char('|'), 1), QStringLiteral("15|5|李四|-|") + read);
        QCOMPARE(signIns[3].section(QLatin1Char('|'), 1), QStringLiteral("15|3|张三|-|") + read);
        // The roster lists all four units, whether they answered or not; unit 9 has an empty name.
        QCOMPARE(m.rows(QStringLiteral("select unit, name from roster where event = ") + read),
                 (QStringList{QStringLiteral("3|张三"), QStringLiteral("5|李四"),
                              QStringLiteral("7|王五"), QStringLiteral("9|")}));
    }

    void linkLostAndRegained()
    {
        Meeting m;
        m.rig.serial.injectError();
        m.rig.serial.injectError();  // the same loss, told again
        m.rig.time.advance(5000);
        // The bytes 01 02 0D come back in the event as version 1.2.13, since hex 0D is 13.
        m.rig.receiveHex("FE18000701020D");
        m.rig.receiveHex("FE18000701020D");  // a version reply while connected: no event
        QCOMPARE(m.events(), (QStringList{QStringLiteral("16|-|-|-|-|-|-|/dev/fake"),
                                          QStringLiteral("17|-|-|-|-|-|-|1.2.13")}));
    }

    // A change of password is recorded, and nothing of either password.
    void passwordChangeKeepsNoSecret()
    {
        const QString old = QStringLiteral("old-Secret-7");
        const QString next = QStringLiteral("next-Secret-9");
        Meeting m("[Data]\r\nPass=" + old.toUtf8() + "\r\n");
        // A change derives its key on the login's own thread; its answer comes as a signal.
        const auto changeNow = [&m](const QString &oldEntry, const QString &newEntry) {
            // The spy must exist before change() is called, or an early signal would be missed. A
            // refused call or a wait that runs out returns Damaged, which neither check below
            // expects, so both fail the test.
            QSignalSpy done(&m.rig->login(), &participants::Login::changed);
            if (!m.rig->login().change(oldEntry, newEntry) || !done.wait(30000))
                return participants::ChangeResult::Damaged;
            return done.first().at(0).value<participants::ChangeResult>();
        };
        QCOMPARE(changeNow(QStringLiteral("wrong"), next),
                 participants::ChangeResult::WrongOldPassword);
        QCOMPARE(changeNow(old, next), participants::ChangeResult::Changed);
        // Both attempts leave an event, the refused one with 0 and the successful one with 1, and
        // no text in either.
        QCOMPARE(m.events(), (QStringList{QStringLiteral("4|-|-|-|-|0|-|-"),
                                          QStringLiteral("4|-|-|-|-|1|-|-")}));
        const QString hash = m.rig->sysIni().password();
        QVERIFY(!hash.isEmpty());
        m.rig->shutDown();
        // SQLite may keep recent writes in the -wal file beside the database, so that is searched
        // as well when it is there.
        for (const char *suffix : {"", "-wal"}) {
            QFile f(m.file() + QLatin1String(suffix));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            // The stored form of the new password counts as a secret too; its last 20 characters
            // are searched for separately, to catch a shortened copy.
            for (const QString &secret : {old, next, hash, hash.right(20)})
                QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));
        }
    }

    // A burst of reports in one turn of the event loop is one transaction: nothing of it is
    // visible to another program until the loop turns, then all of it is.
    void aBurstIsOneCommit()
    {
        Meeting m;
        // Lets the writes of the meeting's start be committed first, so that both counts below
        // begin from a settled state.
        QCoreApplication::processEvents();
        const int before = m.rig->records().commits();
        const QStringList countQuery{QStringLiteral("select count(*) from events")};
        const QString committed = test::recordRows(m.file(), countQuery[0]).value(0);
        // Goes round units 3 to 6, opening all four, then closing them, and so on: i = 0 to 3 send
        // state 1, i = 4 to 7 send state 0. Each report changes its unit's state, so 1000 reports
        // make exactly 1000 events.
        for (int i = 0; i < 1000; ++i)
            m.rig.receive(QByteArray::fromHex("FDEF") + char(i % 4 + 3) + char((i / 4 + 1) % 2));
        QVERIFY(m.rig->records().writesWaiting());
        // The reader sees only what is committed, so the count must not have moved although 1000
        // events are waiting.
        QCOMPARE(test::recordRows(m.file(), countQuery[0]).value(0), committed);
        QCoreApplication::processEvents();
        QCOMPARE(m.rig->records().commits(), before + 1);
        QCOMPARE(test::recordRows(m.file(), countQuery[0]).value(0),
                 QString::number(committed.toInt() + 1000));
    }
};

TAVENRA_TEST(RecorderTest)
#include "tst_recorder.moc"
