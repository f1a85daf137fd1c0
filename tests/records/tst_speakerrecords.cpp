// The speakers list in the meeting records: each request with its kind, place and time, each
// speech's limit and extra time, read back as the exports read them; the list kept across a
// restart of the console.
#include "records/integrity.h"
#include "records/reader.h"
#include "records/sealkey.h"
#include "records/speakersrecords.h"
#include "records/texts.h"
#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/recordsdb.h"
#include "support/registry.h"

#include <QTest>

using namespace tavenra;
using conference::SpeakerList;
using Kind = conference::SpeakerList::Kind;

namespace {

// Times are given in seconds and come back from the records in milliseconds: SpeechLimit=60 is
// read as 60000 and ParticipantBudget=100 as 100000. No budget per organization is set, so the
// records must show that one as missing. SpeechAutoClose is what ends the second speech in
// debateIsRecorded without another call to next().
test::CoreRig::Options debateOptions()
{
    test::CoreRig::Options o;
    o.sysIni = "[System]\r\nTitl=Debate\r\n[Rules]\r\nSpeechLimit=60\r\nSpeechAutoClose=1\r\n"
               "ParticipantBudget=100\r\n";
    return o;
}

// Unit 7 gets a name but no organization, which is why its rows later have a dash where the others
// have 财政部. The participant database is opened after the update so that it reads the new rows. A
// QCOMPARE that fails in here marks the test as failed but returns only from this helper.
void seat(test::CoreRig &rig)
{
    QCOMPARE(test::sqlite(
                 rig.dir.path(),
                 QStringLiteral("update mt1 set 姓名 = '张三', 单位 = '财政部' where 话筒地址 = 3;"
                                "update mt1 set 姓名 = '李四', 单位 = '财政部' where 话筒地址 = 5;"
                                "update mt1 set 姓名 = '王五' where 话筒地址 = 7;")),
             QString());
    rig->participantDb().open();
}

// Gives the list in its order as unit, letter and name, such as "3s 张三". Reply is written as r and
// every other kind as s.
QString listed(const SpeakerList &list)
{
    QStringList out;
    for (const SpeakerList::Request &r : list.requests())
        out << QStringLiteral("%1%2 %3")
                   .arg(r.unit)
                   .arg(QLatin1Char(r.kind == Kind::Reply ? 'r' : 's'))
                   .arg(r.name);
    return out.join(QStringLiteral(", "));
}

QString recordsFile(const test::CoreRig &rig) { return rig.file(QStringLiteral("records.db")); }

}  // namespace

// Qt Test runs each private slot as a test, and one with a _data partner once per row. The first
// three tests build a rig of their own, so their meetings are numbered from 1; playedBack works on
// events in memory alone.
class SpeakerRecordsTest : public QObject {
    Q_OBJECT
private slots:
    // A debate as the records keep it, in the order it happened, sealed with the meeting.
    void debateIsRecorded()
    {
        test::CoreRig rig(debateOptions());
        seat(rig);
        rig.units({3, 5, 7});
        rig.receiveHex("FE18000701000C");  // the central unit answered at start
        rig->beginMeeting();
        SpeakerList &list = rig->speakerList();
        // The list grows as 3, then 3 5, then 7 3 5, because the reply goes in front. move(2, 0)
        // takes 5 from the last place to the first, giving 5 7 3, and removing 7 leaves 5 3.
        list.request(3, Kind::Speak);
        list.request(5, Kind::Speak);
        list.request(7, Kind::Reply);
        list.move(2, 0);
        list.remove(7);
        list.next();  // 5 has the floor
        rig.time.advance(30000);
        list.giveExtraTime();
        rig.time.advance(70000);
        list.next();                   // 5 spoke 100 s of a 60 s limit and 60 s extra
        rig.time.advance(60000);       // 3 is closed at the limit
        rig->recorder().endMeeting();  // the console closes

        // Events are stamped with wall-clock milliseconds. Taking off the wall clock at virtual
        // zero leaves the time advanced so far: 30000 after the first step, 100000 after the
        // second.
        const qint64 zero = test::VirtualTime::wallClockAtZero();
        // What value1 and value2 mean depends on the kind. For 18, 19 and 20 they are the kind of
        // request and its place, counted from 0; for 22 the time just added and the sum so far;
        // for 6 the limit with the extra time in it (60000 + 60000 = 120000) and the extra time
        // alone. At 100000 the floor is given to 3 (21) before the end of 5's speech (6) is
        // written.
        QCOMPARE(test::recordRows(recordsFile(rig),
                                  QStringLiteral("select at - %1, kind, unit, name, value1, value2,"
                                                 " detail, duration from events where kind not"
                                                 " in (1, 2, 3) order by id")
                                      .arg(zero)),
                 (QStringList{
                     "0|24|-|-|100000|-|-|60000",  // the budgets in force
                     "0|18|3|张三|0|0|财政部|-",
                     "0|18|5|李四|0|1|财政部|-",
                     "0|18|7|王五|1|0|-|-",  // a reply: right after the speaker
                     "0|19|5|李四|0|0|-|-",
                     "0|20|7|王五|1|1|-|-",
                     "0|21|5|李四|0|-|-|-",
                     "0|5|5|李四|-|-|-|-",
                     "30000|22|5|李四|60000|60000|-|-",
                     "100000|21|3|张三|0|-|-|-",
                     "100000|6|5|李四|120000|60000|财政部|100000",
                     "100000|5|3|张三|-|-|-|-",
                     "160000|6|3|张三|60000|-|财政部|60000",
                 }));

        // The list's events are links of the meeting's chain like every other event.
        const records::PublicKeyFile pub =
            records::readPublicKey(rig.file(QLatin1String(records::SealKey::PublicFile)));
        // Ends the test if no key was read, since the key is dereferenced below.
        QVERIFY(pub.key);
        const records::ReadOnlyRecords read(recordsFile(rig), false);
        const std::optional<records::Integrity> intact = read.reader().integrity(1, &*pub.key);
        QVERIFY(intact);
        QCOMPARE(intact->state, records::Integrity::State::Intact);

        // What the minutes say of them.
        const records::Reader reader = read.reader();
        const records::Texts zh(false), en(true);
        QStringList lines;
        // This group leaves out the starts and ends of speeches (5 and 6), so 9 of the 13 rows
        // above appear. The texts count places from 1: a value2 of 0 reads as place 1.
        for (const records::Event &e : reader.events(1, records::KindGroup::SpeakersList))
            lines << zh.kindName(e.kind) + QLatin1Char(' ') + zh.details(e) +
                         QStringLiteral(" / ") + en.kindName(e.kind) + QLatin1Char(' ') +
                         en.details(e);
        QCOMPARE(
            lines,
            (QStringList{
                "发言时间限额 每次发言 1:00，每人 1:40，每个单位 不限 / Speaking time budgets "
                "per speech 1:00, per participant 1:40, per organization none",
                "加入发言名单 发言，第 1 位（财政部） / Request added to speak, place 1 (财政部)",
                "加入发言名单 发言，第 2 位（财政部） / Request added to speak, place 2 (财政部)",
                "加入发言名单 回应，第 1 位 / Request added reply, place 1",
                "调整发言顺序 发言，第 1 位 / Request moved to speak, place 1",
                "移出发言名单 回应，原在第 2 位 / Request removed reply, was at place 2",
                "给予发言权 发言 / Given the floor to speak",
                "延长发言时间 +1:00，共延时 1:00 / Extra time +1:00, extra time in all 1:00",
                "给予发言权 发言 / Given the floor to speak",
            }));
        // Starts and ends alternate: entries 0 and 1 belong to unit 5, entries 2 and 3 to unit 3.
        // Unit 3's row also holds a limit, 60000, but with no extra time the text gives just the
        // length of the speech.
        const std::vector<records::Event> speeches = reader.events(1, records::KindGroup::Speeches);
        QCOMPARE(zh.details(speeches[1]), QStringLiteral("发言 1:40，限时 2:00，其中延时 1:00"));
        QCOMPARE(en.details(speeches[3]), QStringLiteral("spoke 1:00"));

        const std::optional<records::RecordedBudgets> budgets = records::recordedBudgets(reader, 1);
        QVERIFY(budgets);
        QCOMPARE(budgets->participant, std::optional<qint64>(100000));
        // A budget that was not set comes back as an empty optional, not as zero.
        QCOMPARE(budgets->organization, std::optional<qint64>());
        QCOMPARE(budgets->speechLimit, std::optional<qint64>(60000));
        const std::vector<records::Speaker> spoke = reader.speakingTime(1);
        // Unit 7 left the list before it had the floor, so it has no entry. Entry 1 is unit 5, the
        // one with extra time, although it spoke first.
        QCOMPARE(int(spoke.size()), 2);
        QCOMPARE(spoke[1].organization, QStringLiteral("财政部"));
        QCOMPARE(spoke[1].extra, qint64(60000));
    }

    // With an empty list and no budgets the records hold what they did before the list.
    void emptyListRecordsNothingNew()
    {
        test::CoreRig rig;
        rig.units({3});
        rig->beginMeeting();
        rig->micPanel().toggleMic(3);
        rig.time.advance(5000);
        rig->micPanel().toggleMic(3);
        rig->recorder().endMeeting();
        // Kinds 18 to 24 are not filtered out, so a stray budget or list event would fail the
        // comparison. With no limit set, the end of the speech has neither value1 nor value2.
        QCOMPARE(test::recordRows(recordsFile(rig),
                                  QStringLiteral("select kind, value1, value2, detail from events "
                                                 "where kind not in (1, 2, 3, 16) order by id")),
                 (QStringList{"5|-|-|-", "6|-|-|-"}));
    }

    // The list survives the console's restart: kept with the records, the next meeting goes
    // on with it (and records it as it stood), whatever the meetings in between did.
    void listSurvivesARestart()
    {
        test::CoreRig rig;
        seat(rig);
        rig.units({3, 5, 7});
        rig->beginMeeting();
        SpeakerList &list = rig->speakerList();
        list.request(3, Kind::Speak);
        list.request(5, Kind::Reply);
        list.request(7, Kind::Speak);
        // The reply of 5 went in ahead of 3, so 5 gets the floor and leaves the list.
        list.next();
        QCOMPARE(listed(list), QStringLiteral("3s 张三, 7s 王五"));

        rig.restart();
        rig->participantDb().open();
        rig.units({3, 5, 7});
        // The restart alone does not bring the list back; beginMeeting() does. The reference taken
        // above dates from before the restart, so the list is asked of the rig again from here on.
        QVERIFY(rig->speakerList().empty());
        rig->beginMeeting();
        QCOMPARE(listed(rig->speakerList()), QStringLiteral("3s 张三, 7s 王五"));
        // The query below reads the database file, so the rows of the running meeting are
        // committed first.
        rig->records().commit();
        QCOMPARE(test::recordRows(recordsFile(rig),
                                  QStringLiteral("select unit, name, value1, value2, detail from "
                                                 "events where meeting = 2 and kind = 23 order "
                                                 "by id")),
                 (QStringList{"3|张三|0|0|财政部", "7|王五|0|1|-"}));
        // The list goes from 3 7 to 3 7 5 and then to 7 5, which both of the following meetings
        // must find.
        rig->speakerList().request(5, Kind::Speak);
        rig->speakerList().remove(3);

        // A meeting that leaves the list alone hands it on as it found it.
        rig.restart();
        rig.units({3, 5, 7});
        rig->beginMeeting();
        QCOMPARE(listed(rig->speakerList()), QStringLiteral("7s 王五, 5s 李四"));
        rig.restart();
        rig.units({3, 5, 7});
        rig->beginMeeting();
        QCOMPARE(listed(rig->speakerList()), QStringLiteral("7s 王五, 5s 李四"));
        QVERIFY(rig.notifier.errors.isEmpty());
    }

    // The list played back from its events.
    void playedBack_data()
    {
        QTest::addColumn<QStringList>("events");  // kind unit value1 value2
        QTest::addColumn<QString>("list");        // unit:kind
        // Kind 18 puts a unit in at its place and pushes the others back: 3 5 with 7 put in at
        // place 0 becomes 7 3 5.
        QTest::newRow("added in their places")
            << QStringList{"18 3 0 0", "18 5 0 1", "18 7 1 0"} << "7:1 3:0 5:0";
        QTest::newRow("moved") << QStringList{"18 3 0 0", "18 5 0 1", "19 5 0 0"} << "5:0 3:0";
        // Kind 19 sets the kind of request as well as the place: 5 goes to the front and changes
        // from 0 to 2.
        QTest::newRow("asked again with another kind")
            << QStringList{"18 3 0 0", "18 5 0 1", "19 5 2 0"} << "5:2 3:0";
        // Both 20 and 21 take a unit off: 3 5 7 becomes 3 7, then 7.
        QTest::newRow("removed and given the floor")
            << QStringList{"18 3 0 0", "18 5 0 1", "18 7 0 2", "20 5 0 1", "21 3 0 0"} << "7:0";
        QTest::newRow("carried, then added")
            << QStringList{"23 9 0 0", "23 4 1 1", "18 3 2 0"} << "3:2 9:0 4:1";
        // Place 40 in a list of one is brought down to 1, so 5 follows 3.
        QTest::newRow("a place past the end is the end")
            << QStringList{"18 3 0 0", "18 5 0 40"} << "3:0 5:0";
        QTest::newRow("a unit added twice is listed once")
            << QStringList{"18 3 0 0", "18 3 0 0"} << "3:0";
        QTest::newRow("other events change nothing")
            << QStringList{"18 3 0 0", "5 3 0 0", "6 3 0 0", "16 3 0 0"} << "3:0";
    }
    void playedBack()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, list);
        std::vector<records::Event> all;
        for (const QString &text : events) {
            const QStringList w = text.split(QLatin1Char(' '));
            // Only the kind, unit and two values are filled in, so the playback must manage
            // without a time or a name.
            records::Event e;
            e.kind = records::Kind(w[0].toInt());
            e.unit = w[1].toInt();
            e.value1 = w[2].toInt();
            e.value2 = w[3].toInt();
            all.push_back(e);
        }
        QStringList out;
        for (const records::ListedRequest &r : records::speakersListOf(all))
            out << QStringLiteral("%1:%2").arg(r.unit).arg(r.kind);
        QCOMPARE(out.join(QLatin1Char(' ')), list);
    }
};

TAVENRA_TEST(SpeakerRecordsTest)
#include "tst_speakerrecords.moc"
