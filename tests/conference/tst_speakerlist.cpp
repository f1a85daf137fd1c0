/*
 * Plays short meetings on a simulated console and checks who waits to speak, who has the floor,
 * which microphones are open and which bytes go out to the central unit. A data row gives the
 * meeting as short text steps, which run() turns into calls on the speakers list, the microphone
 * panel and the speech mode; listed() and openMics() turn the result back into text to compare.
 * Units must be put online before they ask, and the rig's take() empties the sent bytes, so a test
 * calls it just before the action whose bytes it wants. Refusals are expected as a thrown Error
 * that leaves everything as it was.
 */
#include "base/error.h"
#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavenra;
using conference::SpeakerList;
using Kind = conference::SpeakerList::Kind;

namespace {

// The list as "3s 5r 7p" (unit and kind: to speak, reply, point of order).
QString listed(const SpeakerList &list)
{
    QStringList out;
    for (const SpeakerList::Request &r : list.requests())
        out << QString::number(r.unit) + QLatin1Char(r.kind == Kind::Reply          ? 'r'
                                                     : r.kind == Kind::PointOfOrder ? 'p'
                                                                                    : 's');
    return out.join(QLatin1Char(' '));
}

// The units whose microphone is open, in address order.
QString openMics(const PanelState &panel)
{
    QStringList out;
    for (int a = 0; a < 256; ++a) {
        if (panel.MicOpen[size_t(a)] != 0)
            out << QString::number(a);
    }
    return out.join(QLatin1Char(' '));
}

// Steps of a meeting: "s N", "r N", "p N" (unit N asks to speak, replies, raises a point of
// order), "move A B", "remove N", "next", "click N" (the operator's click on N), "fifo N",
// "limited N" (the speech mode and its number). A refused step stops the test.
void run(test::CoreRig &rig, const QStringList &steps)
{
    SpeakerList &list = rig->speakerList();
    for (const QString &step : steps) {
        const QStringList w = step.split(QLatin1Char(' '));
        // value() gives an empty string past the end and toInt() makes 0 of it, so next, which has
        // no number, passes here with an n it does not use. For move, n is a place in the list
        // counted from 0, not a unit.
        const int n = w.value(1).toInt();
        if (w[0] == QLatin1String("s"))
            list.request(n, Kind::Speak);
        else if (w[0] == QLatin1String("r"))
            list.request(n, Kind::Reply);
        else if (w[0] == QLatin1String("p"))
            list.request(n, Kind::PointOfOrder);
        else if (w[0] == QLatin1String("move"))
            list.move(n, w.value(2).toInt());
        else if (w[0] == QLatin1String("remove"))
            list.remove(quint8(n));
        else if (w[0] == QLatin1String("next"))
            list.next();
        else if (w[0] == QLatin1String("click"))
            rig->micPanel().toggleMic(quint8(n));
        else if (w[0] == QLatin1String("fifo") || w[0] == QLatin1String("limited")) {
            rig->speechMode().choose(w[0] == QLatin1String("fifo")
                                         ? conference::SpeechMode::FirstInFirstOut
                                         : conference::SpeechMode::Limited);
            rig->speechMode().setNumber(n);
        } else
            qFatal("unknown step %s", qPrintable(step));
    }
}

}  // namespace

// The speakers list's order, Next in each speech mode, and what it refuses.
class SpeakerListTest : public QObject {
    Q_OBJECT
private slots:
    // Points of order come first, then replies, then speeches, each kind in the order of asking,
    // until the operator moves an entry. A floor of -1 means that nobody has it.
    void orderRules_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("floor");
        QTest::newRow("speakers in the order they ask")
            << QStringList{"s 3", "s 5", "s 7"} << "3s 5s 7s" << -1;
        // Whoever has the floor is no longer waiting in the list, so right after the speaker means
        // ahead of the waiting speeches: 7 passes both 3 and 5.
        QTest::newRow("a reply goes right after the speaker")
            << QStringList{"s 3", "s 5", "r 7"} << "7r 3s 5s" << -1;
        QTest::newRow("replies keep their order")
            << QStringList{"s 3", "r 5", "r 7"} << "5r 7r 3s" << -1;
        QTest::newRow("a point of order goes to the top")
            << QStringList{"s 3", "r 5", "p 7"} << "7p 5r 3s" << -1;
        QTest::newRow("points of order keep their order, ahead of replies")
            << QStringList{"r 5", "p 7", "p 9", "s 3"} << "7p 9p 5r 3s" << -1;
        QTest::newRow("a reply behind a point of order")
            << QStringList{"p 3", "s 9", "r 5"} << "3p 5r 9s" << -1;
        QTest::newRow("the same person twice is listed once")
            << QStringList{"s 3", "s 5", "s 3"} << "3s 5s" << -1;
        // Asking again with another kind adds no second entry: 5 leaves its place behind 3 and
        // enters anew by the rule for a reply.
        QTest::newRow("asked again as a reply, the request takes a reply's place")
            << QStringList{"s 3", "s 5", "r 5"} << "5r 3s" << -1;
        QTest::newRow("a point of order asked again as a speech goes to the end")
            << QStringList{"p 3", "s 5", "s 3"} << "5s 3s" << -1;
        // The second number is the place the entry ends up in once it has been taken out, so from
        // 0 to 2 makes 3 the last of three.
        QTest::newRow("moved down by the operator")
            << QStringList{"s 3", "s 5", "s 7", "move 0 2"} << "5s 7s 3s" << -1;
        QTest::newRow("moved up by the operator")
            << QStringList{"s 3", "s 5", "s 7", "move 2 0"} << "7s 3s 5s" << -1;
        // Two entries have the places 0 and 1, so 2 and -1 both lie outside. They are ignored
        // without a throw, which would end run().
        QTest::newRow("a move out of the list does nothing")
            << QStringList{"s 3", "s 5", "move 1 2", "move -1 0"} << "3s 5s" << -1;
        QTest::newRow("removed") << QStringList{"s 3", "s 5", "s 7", "remove 5", "remove 9"}
                                 << "3s 7s" << -1;
        QTest::newRow("a point of order goes ahead of a speaker moved to the top")
            << QStringList{"s 3", "s 5", "move 1 0", "p 7"} << "7p 5s 3s" << -1;
        QTest::newRow("Next gives the floor to the first")
            << QStringList{"s 3", "p 5", "next"} << "3s" << 5;
        // Next took 3 off the list when it gave it the floor, so the next request lists 3 anew
        // behind 5. The one after that finds it listed and changes nothing.
        QTest::newRow("the speaker asks again while speaking, and is listed once")
            << QStringList{"s 3", "s 5", "next", "s 3", "s 3"} << "5s 3s" << 3;
        QTest::newRow("a reply after Next goes right after the new speaker")
            << QStringList{"s 3", "s 5", "s 7", "next", "r 9"} << "9r 5s 7s" << 3;
    }
    void orderRules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, list);
        QFETCH(int, floor);
        test::CoreRig rig;
        // The units have to be online before run(), as a request for any other is refused.
        rig.units({3, 5, 7, 9});
        run(rig, steps);
        QCOMPARE(listed(rig->speakerList()), list);
        QCOMPARE(rig->speakerList().floor(), floor);
    }

    // Next as the operator's clicks would do it, in each speech mode, with the count full or
    // not: the bytes of the last Next exactly, the microphones open afterwards.
    void next_data()
    {
        QTest::addColumn<QStringList>("steps");  // the last Next is the one sent
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("list");
        const auto hex = [](const char *h) { return QByteArray::fromHex(h); };
        // In these frames the second byte is the unit, and the fourth is 01 to open and 00 to
        // close: B1010B01C2 opens unit 1, B1010B00C2 closes it.
        QTest::newRow("free: the first one's microphone opens")
            << QStringList{"s 1", "s 2"} << hex("B1010B01C2") << "1"
            << "2s";
        // The steps already give 1 the floor, so the Next under test closes 1 first and only then
        // opens 2.
        QTest::newRow("free: the speaker's closes, the next one's opens")
            << QStringList{"s 1", "s 2", "next"} << hex("B1010B00C2B1020B01C2") << "2"
            << "";
        // 5 and 6 were opened by clicks and do not have the floor; in this mode Next closes the
        // microphone of the floor's holder and no other.
        QTest::newRow("free: others speaking stay on")
            << QStringList{"click 5", "click 6", "s 1"} << hex("B1010B01C2") << "1 5 6"
            << "";
        // Although no byte goes out, the request is used up and 1 gets the floor.
        QTest::newRow("free: the next one already speaks, nothing is sent")
            << QStringList{"click 1", "s 1"} << QByteArray() << "1"
            << "";
        QTest::newRow("first in first out, room left")
            << QStringList{"fifo 2", "click 5", "s 1"} << hex("B1010B01C2") << "1 5"
            << "";
        // Earliest goes by the time of opening, not by address: 6 was clicked before 5, so 6 is
        // closed to keep the count at two.
        QTest::newRow("first in first out, full: the earliest speech makes room")
            << QStringList{"fifo 2", "click 6", "click 5", "s 1"} << hex("B1060B00C2B1010B01C2")
            << "1 5"
            << "";
        // 5 and 1 fill both places. 5 has been open longer, but closing 1, which has the floor,
        // already frees a place, so 5 stays open.
        QTest::newRow("first in first out, full: the speaker's close makes room")
            << QStringList{"fifo 2", "click 5", "s 1", "s 2", "next"} << hex("B1010B00C2B1020B01C2")
            << "2 5"
            << "";
        QTest::newRow("first in first out of 1: the only speech ends")
            << QStringList{"fifo 1", "click 5", "s 1"} << hex("B1050B00C2B1010B01C2") << "1"
            << "";
        QTest::newRow("limited, room left")
            << QStringList{"limited 2", "click 5", "s 1"} << hex("B1010B01C2") << "1 5"
            << "";
        QTest::newRow("limited, full: the speaker's close makes room")
            << QStringList{"limited 2", "click 5", "s 1", "s 2", "next"}
            << hex("B1010B00C2B1020B01C2") << "2 5"
            << "";
        // The count is full with 5 and 1, but 1 needs no further place, so there is nothing for
        // the limit to refuse.
        QTest::newRow("limited, full: the next one already speaks")
            << QStringList{"limited 2", "click 5", "click 1", "s 1"} << QByteArray() << "1 5"
            << "";
    }
    void next()
    {
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, sent);
        QFETCH(QString, open);
        QFETCH(QString, list);
        test::CoreRig rig;
        rig.units({1, 2, 3, 4, 5, 6});
        run(rig, steps);
        QVERIFY(!rig->speakerList().empty());
        // Read before Next, which takes this entry off the list. front() of an empty list would be
        // undefined, hence the check before it.
        const int next = rig->speakerList().requests().front().unit;
        // Drops the bytes the steps have sent, so that the take() after Next returns those of that
        // one call.
        rig.take();
        rig->speakerList().next();
        QCOMPARE(rig.take().toHex(' '), sent.toHex(' '));
        QCOMPARE(openMics(rig->micPanel().state()), open);
        QCOMPARE(listed(rig->speakerList()), list);
        QCOMPARE(rig->speakerList().floor(), next);
        // As after a click on the next one's button.
        QCOMPARE(rig->micPanel().state().SelectedMic, next);
        QVERIFY(rig.notifier.errors.isEmpty());
    }

    // What Next refuses: nothing is sent, and the list and the floor stay as they were.
    void nextRefused_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "empty" << false << QStringLiteral("发言名单是空的。");
        QTest::newRow("empty, English") << "empty" << true << "The speakers list is empty.";
        QTest::newRow("limited, full")
            << "full" << false
            << QStringLiteral("限制发言模式最多同时打开 2 个话筒，现已打开 2 个：请先关闭一个话筒。"
                              "发言名单保持不变。");
        QTest::newRow("limited, full, English")
            << "full" << true
            << "The Limit speech mode allows 2 open microphones and 2 are open: close one "
               "first. The speakers list stays as it is.";
        QTest::newRow("link down")
            << "link" << false
            << QStringLiteral("与主机的连接已断开，无法切换话筒。发言名单保持不变。");
        QTest::newRow("link down, English")
            << "link" << true
            << "The link to the central unit is down: the microphones cannot be switched. "
               "The speakers list stays as it is.";
        QTest::newRow("not online (a list kept from an earlier run)")
            << "offline" << false
            << QStringLiteral("9号不在线，不能给予发言权。发言名单保持不变。");
    }
    // Each case begins by giving unit 1 the floor. A Next that got halfway before refusing would
    // show there, by a closing frame sent or the floor gone.
    void nextRefused()
    {
        QFETCH(QString, why);
        QFETCH(bool, english);
        QFETCH(QString, message);
        test::CoreRig::Options options;
        options.english = english;
        test::CoreRig rig(options);
        rig.units({1, 2, 5, 6});
        SpeakerList &list = rig->speakerList();
        run(rig, {"s 1", "next"});
        // The empty case needs no further steps, since Next has used up the only request. For
        // offline, restore() puts in unit 9, which request() would refuse. Unit 2 behind it is
        // online, yet Next must refuse and not skip ahead to it.
        if (why == QLatin1String("full"))
            run(rig, {"limited 2", "click 5", "click 6", "s 2"});
        else if (why == QLatin1String("offline"))
            list.restore({{9, Kind::Speak, {}, {}}, {2, Kind::Speak, {}, {}}});
        else if (why != QLatin1String("empty"))
            run(rig, {"s 2"});
        if (why == QLatin1String("link"))
            rig.serial.injectError();
        const QString before = listed(list);
        const QString openBefore = openMics(rig->micPanel().state());
        rig.take();
        try {
            list.next();
            QFAIL("Next was not refused");
        } catch (const Error &e) {
            QCOMPARE(e.message(), message);
        }
        QVERIFY(rig.take().isEmpty());
        QCOMPARE(listed(list), before);
        QCOMPARE(list.floor(), 1);
        QCOMPARE(openMics(rig->micPanel().state()), openBefore);
    }

    // A request the list cannot take is refused with a word, the list as it was.
    void requestRefused_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        QTest::newRow("no unit address")
            << -1 << QString() << false
            << QStringLiteral("该参会人没有话筒地址，不能加入发言名单。");
        QTest::newRow("no unit address, named")
            << -1 << QStringLiteral("张三") << false
            << QStringLiteral("张三没有话筒地址，不能加入发言名单。");
        QTest::newRow("no unit address, English")
            << -1 << QStringLiteral("Zhang San") << true
            << "Zhang San has no unit address and cannot be added to the speakers list.";
        // 300 is refused as no address instead of being cut to eight bits, which would turn it
        // into unit 300 - 256 = 44.
        QTest::newRow("an address beyond 255")
            << 300 << QString() << true
            << "The participant has no unit address and cannot be added to the speakers list.";
        // 9 is a possible address, but only 3 and 5 are online here, so the message can name the
        // unit.
        QTest::newRow("not online")
            << 9 << QString() << false << QStringLiteral("9号不在线，不能加入发言名单。");
        QTest::newRow("not online, English")
            << 9 << QStringLiteral("Li Si") << true
            << "Unit 9 Li Si is not online and cannot be added to the speakers list.";
    }
    void requestRefused()
    {
        QFETCH(int, address);
        QFETCH(QString, name);
        QFETCH(bool, english);
        QFETCH(QString, message);
        test::CoreRig::Options options;
        options.english = english;
        test::CoreRig rig(options);
        rig.units({3, 5});
        run(rig, {"s 3", "r 5"});
        // Set up after the steps, whose own changes would otherwise be counted.
        QSignalSpy changes(&rig->speakerList(), &SpeakerList::changed);
        try {
            rig->speakerList().request(address, Kind::Speak, name);
            QFAIL("the request was not refused");
        } catch (const Error &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(listed(rig->speakerList()), QStringLiteral("5r 3s"));
        QCOMPARE(changes.size(), 0);
        QVERIFY(rig.take().isEmpty());
    }

    // One request a unit: the list holds at most every unit once. A list kept longer than
    // that (a damaged file) is not taken.
    void longestList()
    {
        test::CoreRig rig;
        std::vector<quint8> all;
        // The counter is an int because an eight-bit one would wrap from 255 to 0 and the loop
        // would not end.
        for (int a = 0; a < 256; ++a)
            all.push_back(quint8(a));
        // Brings all 256 units online, without which the requests that follow would be refused.
        rig->micPanel().restore(all);
        SpeakerList &list = rig->speakerList();
        for (int a = 0; a < 256; ++a)
            list.request(a, Kind::Speak);
        QCOMPARE(int(list.requests().size()), SpeakerList::MaxRequests);
        // A full list still takes a request for a unit it already holds, as that needs no further
        // room.
        list.request(7, Kind::Speak);
        QCOMPARE(int(list.requests().size()), SpeakerList::MaxRequests);

        // One entry more than there are addresses: i % 256 gives unit 0 a second time at index
        // 256.
        std::vector<SpeakerList::Request> kept(257, SpeakerList::Request{});
        for (size_t i = 0; i < kept.size(); ++i)
            kept[i].unit = quint8(i % 256);
        // Makes the present list differ from the one to be restored: had restore() taken over
        // anything before it threw, unit 0 could be back and the size no longer 255.
        list.remove(0);
        try {
            list.restore(kept);
            QFAIL("a list of 257 was taken");
        } catch (const Error &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("保存的发言名单有 257 个申请，超过 256 个，未恢复。"));
        }
        QCOMPARE(int(list.requests().size()), 255);
        QCOMPARE(list.indexOf(0), -1);
    }

    // The floor is the speaker's until the microphone closes, whoever closes it; a link lost
    // and regained changes nothing of the list.
    void floorFollowsTheMicrophone()
    {
        test::CoreRig rig;
        rig.units({1, 2, 3});
        SpeakerList &list = rig->speakerList();
        QSignalSpy floors(&list, &SpeakerList::floorChanged);
        run(rig, {"s 1", "s 2", "s 3", "next"});
        QCOMPARE(list.floor(), 1);
        rig.serial.injectError();
        rig.time.advance(5000);
        rig.serial.open(QStringLiteral("/dev/fake"));
        rig.receiveHex("FE18000701000C");
        QCOMPARE(listed(list), QStringLiteral("2s 3s"));
        QCOMPARE(list.floor(), 1);
        rig.receiveHex("FDEF0100");  // the central unit closed it
        QCOMPARE(list.floor(), -1);
        // With nobody speaking, Next opens the next one and closes nothing.
        rig.take();
        list.next();
        QCOMPARE(rig.take(), QByteArray::fromHex("B1020B01C2"));
        rig->micPanel().closeAllMics();
        QCOMPARE(list.floor(), -1);
        // The four changes are 1 getting the floor, 1 losing it when the central unit closes the
        // microphone, 2 getting it, and 2 losing it through closeAllMics(). The broken and
        // regained link adds none.
        QCOMPARE(floors.size(), 4);
        QCOMPARE(listed(list), QStringLiteral("3s"));
    }

    // The names come from the participant database when the request is made.
    void requestsAreNamed()
    {
        test::CoreRig rig;
        QCOMPARE(test::sqlite(rig.dir.path(),
                              QStringLiteral("update mt1 set 姓名 = '张三', 单位 = '财政部' where "
                                             "话筒地址 = 3;")),
                 QString());
        rig->participantDb().open();
        rig.units({3, 5});
        run(rig, {"s 3", "s 5"});
        const std::vector<SpeakerList::Request> &r = rig->speakerList().requests();
        QCOMPARE(r[0].name, QStringLiteral("张三"));
        QCOMPARE(r[0].organization, QStringLiteral("财政部"));
        // A unit for which no name is found is listed all the same, with empty texts.
        QCOMPARE(r[1].name, QString());
        QCOMPARE(r[1].organization, QString());
    }
};

TAVENRA_TEST(SpeakerListTest)
#include "tst_speakerlist.moc"
