#include "display/client.h"

#include "display/roomdisplay.h"
#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/recordsdb.h"
#include "support/registry.h"
#include "voting/votelog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tavenra;
using test::CoreRig;

namespace {

CoreRig::Options language(bool english)
{
    CoreRig::Options o;
    o.english = english;
    return o;
}

// The console without windows and its room display, names at two seats, the messages of
// changes it gives.
struct Room {
    explicit Room(std::initializer_list<int> units = {3, 5, 7}, bool english = false)
        : rig(language(english))
    {
        test::sqlite(rig.dir.path(),
                     QStringLiteral("update mt1 set 姓名='张三' where 话筒地址=3;"
                                    "update mt1 set 姓名='李四' where 话筒地址=5;"));
        rig->participantDb().open();
        rig.units(units);
        display = std::make_unique<display::RoomDisplay>(rig.core());
        shown = seats(snapshot());
        QObject::connect(&display->state(), &display::RoomState::changes,
                         [this](const QByteArray &m) {
                             raw << m;
                             follow(QJsonDocument::fromJson(m).object());
                         });
    }
    // The seats as a page that took every change since the start shows them: a plan sent
    // whole replaces them, a seat's change sets the values it carries (a null key: none).
    void follow(const QJsonObject &change)
    {
        if (change.contains(QStringLiteral("plan"))) {
            shown = seats(change);
            return;
        }
        for (const auto &[address, values] : seats(change)) {
            QJsonObject &seat = shown[address];
            for (auto it = values.begin(); it != values.end(); ++it) {
                if (it.value().isNull())
                    seat.remove(it.key());
                else
                    seat.insert(it.key(), it.value());
            }
        }
    }
    // The turn of the event loop ends: its changes go out.
    void turn() { QCoreApplication::processEvents(); }
    QJsonObject last() const { return QJsonDocument::fromJson(raw.last()).object(); }
    QJsonObject snapshot() const
    {
        return QJsonDocument::fromJson(display->state().snapshot()).object();
    }
    QJsonObject projection() const { return display->state().projectionJson(); }
    void answer(int unit, int key) { rig.receive(test::keyAnswer(unit, key)); }
    void lay(const std::map<int, QPoint> &seats)
    {
        conference::SeatPlan plan;
        plan.seats = seats;
        rig->seatPlans().change(plan);
    }
    // The seats of the last message (a change's or the whole plan's), by address.
    std::map<int, QJsonObject> seats(const QJsonObject &message) const
    {
        QJsonArray list = message.value(QStringLiteral("seats")).toArray();
        if (message.contains(QStringLiteral("plan")))
            list = message.value(QStringLiteral("plan"))
                       .toObject()
                       .value(QStringLiteral("seats"))
                       .toArray();
        std::map<int, QJsonObject> out;
        for (const QJsonValue &v : list)
            out[v.toObject().value(QStringLiteral("address")).toInt()] = v.toObject();
        return out;
    }

    CoreRig rig;
    std::unique_ptr<display::RoomDisplay> display;
    QList<QByteArray> raw;
    std::map<int, QJsonObject> shown;
};

QByteArray json(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

}  // namespace

// What the room display tells the room, against the console as it runs a meeting.
class RoomStateTest : public QObject {
    Q_OBJECT
private slots:
    // Each open microphone with its participant's name and the time of the speech, at the
    // level of the limit; a report that changes nothing sends nothing.
    void openMicrophonesWithNamesAndTimes()
    {
        Room r;
        r.rig->speakingTime().change(30, false);
        r.turn();
        r.raw.clear();
        r.rig.receiveHex("FDEF0301");
        r.rig.receiveHex("FDEF0701");
        r.turn();
        QCOMPARE(r.raw.size(), 1);  // both in one message
        QCOMPARE(json(r.last().value(QStringLiteral("speeches")).toObject().isEmpty()
                          ? QJsonObject{{QStringLiteral("s"),
                                         r.last().value(QStringLiteral("speeches"))}}
                          : QJsonObject{}),
                 QByteArray("{\"s\":[{\"level\":\"normal\",\"name\":\"张三\",\"seconds\":0,"
                            "\"speaking\":true,\"unit\":3},{\"level\":\"normal\",\"name\":\"\","
                            "\"seconds\":0,\"speaking\":true,\"unit\":7}]}"));
        r.rig.receiveHex("FDEF0301");
        r.turn();
        QCOMPARE(r.raw.size(), 1);
        r.rig.time.advance(24000);
        r.turn();
        const QJsonArray ticked = r.last().value(QStringLiteral("speeches")).toArray();
        QCOMPARE(ticked.size(), 2);
        QCOMPARE(ticked.at(0).toObject().value(QStringLiteral("seconds")).toInt(), 24);
        QCOMPARE(ticked.at(0).toObject().value(QStringLiteral("level")).toString(),
                 QStringLiteral("warning"));
        r.rig.time.advance(6000);
        r.turn();
        QCOMPARE(r.last()
                     .value(QStringLiteral("speeches"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("level")),
                 QJsonValue(QStringLiteral("over")));
        r.rig.receiveHex("FDEF0300");
        r.turn();
        QCOMPARE(
            json(QJsonObject{{QStringLiteral("s"), r.last().value(QStringLiteral("speeches"))}}),
            QByteArray("{\"s\":[{\"speaking\":false,\"unit\":3}]}"));
        const QJsonObject s = r.snapshot();
        QCOMPARE(s.value(QStringLiteral("v")).toInt(), 1);
        QCOMPARE(s.value(QStringLiteral("type")).toString(), QStringLiteral("snapshot"));
        QCOMPARE(s.value(QStringLiteral("language")).toString(), QStringLiteral("zh"));
        const QJsonObject room = s.value(QStringLiteral("room")).toObject();
        QCOMPARE(room.value(QStringLiteral("limit")).toInt(), 30);
        QCOMPARE(room.value(QStringLiteral("title")).toString(), QString());  // never set
        QCOMPARE(room.value(QStringLiteral("speeches")).toArray().size(), 1);
        QCOMPARE(s.value(QStringLiteral("seq")).toInt(),
                 r.last().value(QStringLiteral("seq")).toInt());
        // The page ignores what it does not know: nothing else is there yet.
        QCOMPARE(s.keys(), (QStringList{"language", "now", "projection", "room", "seq", "type", "v",
                                        "zone"}));
    }

    // The projection rule: the page's projection view shows what the projection window shows
    // at that moment, and nothing while the window is hidden.
    void projectionRule_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("decision");
        for (const bool shown : {false, true}) {
            const char *s = shown ? "shown" : "hidden";
            QTest::addRow("before any vote, %s", s) << "before" << shown << "none "
                                                    << ""
                                                    << "";
            QTest::addRow("countdown, %s", s) << "countdown" << shown << "countdown 剩余时间：1"
                                              << ""
                                              << "";
            QTest::addRow("collection, %s", s) << "collection" << shown << "timeUp 表决时间到！"
                                               << "赞成:1  反对:0  弃权:0  不投票:2"
                                               << "";
            QTest::addRow("decided, %s", s) << "decided" << shown << "timeUp 表决时间到！"
                                            << "赞成:2  反对:1  弃权:0  不投票:0"
                                            << "adopted";
            QTest::addRow("speech mode prompt, %s", s)
                << "prompt" << shown << "prompt 选择限制发言人数"
                << "赞成:2  反对:1  弃权:0  不投票:0"
                << "adopted";
        }
    }
    void projectionRule()
    {
        QFETCH(QString, stage);
        QFETCH(bool, shown);
        QFETCH(QString, status);
        QFETCH(QString, result);
        QFETCH(QString, decision);
        Room r;
        voting::VoteRules rules;
        rules.decide = true;
        r.rig->ruleBook().change(rules);
        if (shown)
            r.rig->projection().toggle();
        if (stage != QLatin1String("before")) {
            r.rig->vote().start(QStringLiteral("预算"), QStringLiteral("赞成"),
                                QStringLiteral("反对"), QStringLiteral("弃权"), 2);
            r.rig.time.advance(800);  // the first second of the countdown
        }
        if (stage != QLatin1String("before") && stage != QLatin1String("countdown")) {
            r.rig.time.advance(1000);  // time up: the units are read
            r.answer(3, 1);
        }
        if (stage == QLatin1String("decided") || stage == QLatin1String("prompt")) {
            r.rig.time.advance(200);
            r.answer(5, 1);
            r.rig.time.advance(200);
            r.answer(7, 2);
            r.rig.time.advance(1000);
            QVERIFY(r.rig->vote().decided());
        }
        if (stage == QLatin1String("prompt"))
            r.rig->speechMode().choose(conference::SpeechMode::Limited);
        r.turn();
        const QJsonObject p = r.projection();
        if (!shown) {
            QCOMPARE(json(p), QByteArray("{\"shown\":false}"));
            return;
        }
        QCOMPARE(p.value(QStringLiteral("title")).toString(), stage == QLatin1String("before")
                                                                  ? QStringLiteral("表决大会")
                                                                  : QStringLiteral("预算"));
        const QJsonObject st = p.value(QStringLiteral("status")).toObject();
        QCOMPARE(st.value(QStringLiteral("kind")).toString() + QLatin1Char(' ') +
                     st.value(QStringLiteral("text")).toString(),
                 status);
        if (stage == QLatin1String("countdown"))
            QCOMPARE(st.value(QStringLiteral("seconds")).toInt(), 1);
        if (stage == QLatin1String("prompt"))
            QCOMPARE(st.value(QStringLiteral("mode")).toInt(), 2);
        const QJsonValue res = p.value(QStringLiteral("result"));
        QCOMPARE(res.isNull() ? QString() : res.toObject().value(QStringLiteral("text")).toString(),
                 result);
        const QJsonValue dec = p.value(QStringLiteral("decision"));
        QCOMPARE(dec.isNull() ? QString()
                              : dec.toObject().value(QStringLiteral("outcome")).toString(),
                 decision);
        if (!decision.isEmpty()) {
            const QJsonObject text = dec.toObject().value(QStringLiteral("text")).toObject();
            QVERIFY(text.value(QStringLiteral("zh")).toString().startsWith(QStringLiteral("通过")));
            QVERIFY(
                text.value(QStringLiteral("en")).toString().startsWith(QStringLiteral("Adopted")));
        }
        const QJsonObject chart = p.value(QStringLiteral("chart")).toObject();
        QCOMPARE(chart.value(QStringLiteral("kind")).toString(), QStringLiteral("pie"));
        QCOMPARE(chart.value(QStringLiteral("title")).toString(), QStringLiteral("表决结果统计"));
        QCOMPARE(chart.value(QStringLiteral("points")).toArray().size(), 4);
        // The change message carried the same projection.
        if (!r.raw.isEmpty())
            QCOMPARE(r.last().value(QStringLiteral("projection")).toObject(), p);
    }

    // Hiding the projection takes everything off the page's projection view at once, in one
    // message.
    void hidingTakesItAllOff()
    {
        Room r;
        r.rig->projection().toggle();
        r.rig->vote().start(QStringLiteral("预算"), QStringLiteral("赞成"), QStringLiteral("反对"),
                            QStringLiteral("弃权"), 2);
        r.turn();
        QVERIFY(r.last()
                    .value(QStringLiteral("projection"))
                    .toObject()
                    .value(QStringLiteral("shown"))
                    .toBool());
        r.rig->projection().toggle();
        r.turn();
        QCOMPARE(json(r.last().value(QStringLiteral("projection")).toObject()),
                 QByteArray("{\"shown\":false}"));
    }

    // No unit's key ever reaches the display under a secret ballot: every message of a vote is
    // the same whoever pressed which key, as long as the keys came in the same order, and the
    // same with the seat plan in the messages (whose seats show who has answered, the same
    // units in both runs). Without a plan a named ballot shows its tallies alone too; with one,
    // aNamedBallotShowsItsKeysOnThePlan.
    void aVoteTellsNoUnitsKey_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("plan");
        QTest::newRow("secret ballot") << false << false;
        QTest::newRow("named ballot") << true << false;
        QTest::newRow("secret ballot, the seat plan in the messages") << false << true;
    }
    void aVoteTellsNoUnitsKey()
    {
        QFETCH(bool, named);
        QFETCH(bool, plan);
        const auto run = [named, plan](std::initializer_list<int> units,
                                       std::initializer_list<int> keys) {
            Room r(units);
            if (plan) {
                std::map<int, QPoint> seats;
                for (const int unit : units)
                    seats[unit] = QPoint(104 * int(seats.size()), 0);
                r.lay(seats);
            }
            voting::VoteRules rules;
            rules.decide = true;
            rules.ballot = named ? voting::Ballot::Named : voting::Ballot::Secret;
            r.rig->ruleBook().change(rules);
            r.rig->projection().toggle();
            r.rig->vote().start(QStringLiteral("预算"), QStringLiteral("赞成"),
                                QStringLiteral("反对"), QStringLiteral("弃权"), 2);
            r.turn();
            r.rig.time.advance(800);
            r.turn();
            r.rig.time.advance(1000);
            const int *key = keys.begin();
            for (const int unit : units) {
                // Without a plan each answer has a turn of its own; with one the seats would
                // tell who answered when, so the answers come in one turn.
                if (!plan)
                    r.turn();
                r.answer(unit, *key++);
                if (!plan)
                    r.rig.time.advance(200);
            }
            r.rig.time.advance(1000);
            r.turn();
            QList<QByteArray> all = r.raw;
            all << r.display->state().snapshot();
            return all;
        };
        const QList<QByteArray> first = run({3, 5, 7}, {1, 2, 3});
        const QList<QByteArray> second =
            plan ? run({3, 5, 7}, {3, 1, 2}) : run({4, 6, 8}, {1, 2, 3});
        QCOMPARE(first.size(), second.size());
        QVERIFY(first.size() >= (plan ? 4 : 6));
        for (qsizetype i = 0; i < first.size(); ++i) {
            QCOMPARE(first.at(i), second.at(i));
            QVERIFY(!first.at(i).contains("\"unit\""));
            QVERIFY(!first.at(i).contains("\"key\""));
        }
        if (plan) {
            // The seats did show the answers, in a change and in the snapshot.
            QVERIFY(first.at(first.size() - 2).contains("\"seats\""));
            QVERIFY(first.at(first.size() - 2).contains("\"answered\":true"));
            QVERIFY(first.last().contains("\"answered\":true"));
        }
    }

    // A named ballot's keys on the plan's seats, as each unit pressed them: only while the
    // projection is shown, when the projection window shows the result as well.
    void aNamedBallotShowsItsKeysOnThePlan()
    {
        Room r;
        r.lay({{3, {0, 0}}, {5, {104, 0}}, {7, {208, 0}}});
        voting::VoteRules rules;
        rules.ballot = voting::Ballot::Named;
        r.rig->ruleBook().change(rules);
        r.rig->vote().start(QStringLiteral("预算"), QStringLiteral("赞成"), QStringLiteral("反对"),
                            QStringLiteral("弃权"), 2);
        r.rig.time.advance(1800);
        r.turn();
        r.answer(3, 2);
        r.answer(5, 1);
        r.turn();
        const auto keysOf = [](const std::map<int, QJsonObject> &seats) {
            QStringList out;
            for (const auto &[address, seat] : seats)
                out << QStringLiteral("%1:%2:%3")
                           .arg(address)
                           .arg(seat.value(QStringLiteral("answered")).toBool())
                           .arg(seat.value(QStringLiteral("key")).toInt(-1));
            return out.join(QLatin1Char(' '));
        };
        // Hidden: who has answered, no key.
        QCOMPARE(keysOf(r.shown), QStringLiteral("3:1:-1 5:1:-1 7:0:-1"));
        QVERIFY(!r.display->state().snapshot().contains("\"key\""));
        r.rig->projection().toggle();
        r.turn();
        QCOMPARE(keysOf(r.seats(r.last())), QStringLiteral("3:0:2 5:0:1"));  // the keys alone
        QVERIFY(r.last().contains(QStringLiteral("projection")));
        QCOMPARE(keysOf(r.shown), QStringLiteral("3:1:2 5:1:1 7:0:-1"));
        r.answer(7, 3);
        r.turn();
        QCOMPARE(keysOf(r.shown), QStringLiteral("3:1:2 5:1:1 7:1:3"));
        QCOMPARE(r.shown, r.seats(r.snapshot()));
        r.rig->projection().toggle();
        r.turn();
        QCOMPARE(keysOf(r.shown), QStringLiteral("3:1:-1 5:1:-1 7:1:-1"));
        QCOMPARE(r.shown, r.seats(r.snapshot()));
        // A sign-in takes the room over: the vote's marks go.
        r.rig->signIn().start();
        r.turn();
        QCOMPARE(keysOf(r.shown), QStringLiteral("3:0:-1 5:0:-1 7:0:-1"));
        QCOMPARE(r.shown, r.seats(r.snapshot()));
    }

    // The seat plan in the room view: each placed seat with its participant, its microphone
    // and the level of its speech, signed in; the changes of one turn in one message with the
    // rest of the room's.
    void theSeatPlanInTheRoomView()
    {
        Room r({3, 5});
        r.rig->speakingTime().change(30, false);
        r.lay({{3, {0, 0}}, {5, {104, 0}}, {200, {0, 64}}});
        r.turn();
        QVERIFY(r.last().contains(QStringLiteral("plan")));
        const QJsonObject plan = r.snapshot().value(QStringLiteral("plan")).toObject();
        QCOMPARE(plan.value(QStringLiteral("seatWidth")).toInt(), conference::SeatWidth);
        QCOMPARE(plan.value(QStringLiteral("seatHeight")).toInt(), conference::SeatHeight);
        QCOMPARE(json(r.seats(r.snapshot()).at(3)),
                 QByteArray("{\"address\":3,\"answered\":false,\"level\":\"normal\","
                            "\"name\":\"张三\",\"online\":true,\"open\":false,"
                            "\"signedIn\":false,\"x\":0,\"y\":0}"));
        QCOMPARE(r.seats(r.snapshot()).at(200).value(QStringLiteral("online")).toBool(), false);

        r.raw.clear();
        r.rig.receiveHex("FDEF0301");
        r.rig.receiveHex("FDEF0501");
        r.rig.receiveHex("FDEF0500");
        r.turn();
        QCOMPARE(r.raw.size(), 1);  // the speeches and the seats together
        QCOMPARE(r.last().value(QStringLiteral("speeches")).toArray().size(), 2);
        // What changed, and only that; 5 opened and closed again within the turn.
        QCOMPARE(json(QJsonObject{{QStringLiteral("s"), r.last().value(QStringLiteral("seats"))}}),
                 QByteArray("{\"s\":[{\"address\":3,\"open\":true}]}"));
        r.rig.time.advance(24000);
        r.turn();
        QCOMPARE(json(QJsonObject{{QStringLiteral("s"), r.last().value(QStringLiteral("seats"))}}),
                 QByteArray("{\"s\":[{\"address\":3,\"level\":\"warning\"}]}"));
        r.raw.clear();
        r.rig.time.advance(1000);  // a second more at the same level: no seat changes
        r.turn();
        QVERIFY(!r.last().contains(QStringLiteral("seats")));
        r.rig.receiveHex("FDEF0300");
        r.turn();
        QCOMPARE(r.shown.at(3).value(QStringLiteral("level")).toString(), QStringLiteral("normal"));
        QVERIFY(!r.shown.at(3).value(QStringLiteral("open")).toBool());

        // Signed in from the sign-in's reading.
        r.rig->signIn().start();
        r.rig->signIn().stop();
        r.answer(5, 1);
        r.turn();
        QVERIFY(r.shown.at(5).value(QStringLiteral("signedIn")).toBool());
        QCOMPARE(r.shown, r.seats(r.snapshot()));

        // A plan laid out anew is sent whole; an emptied one as none, and left out of the
        // snapshot.
        r.lay({{3, {0, 0}}});
        r.turn();
        QCOMPARE(int(r.seats(r.last()).size()), 1);
        QCOMPARE(r.shown, r.seats(r.snapshot()));
        r.lay({});
        r.turn();
        QVERIFY(r.last().value(QStringLiteral("plan")).isNull());
        QVERIFY(r.last().contains(QStringLiteral("plan")));
        QVERIFY(!r.snapshot().contains(QStringLiteral("plan")));
    }

    // The speakers board's speaker, clock and next names reach the pages while the board is on
    // the projection, and nothing of the list while it is not.
    void theSpeakersListWhileOnTheProjection()
    {
        Room r({1, 2, 3, 4, 5, 6, 7});
        conference::SpeakerList &list = r.rig->speakerList();
        r.turn();
        r.raw.clear();
        list.request(3, conference::SpeakerList::Kind::Speak);
        r.turn();
        QVERIFY(r.raw.isEmpty());  // the board is off: the list is the operator's
        QVERIFY(!r.snapshot().contains(QStringLiteral("speakers")));

        r.rig->projection().showSpeakers(true);
        r.turn();
        QCOMPARE(json(r.last().value(QStringLiteral("speakers")).toObject()),
                 QByteArray("{\"floor\":null,\"next\":[{\"kind\":\"speak\",\"name\":\"张三\","
                            "\"organization\":\"\",\"unit\":3}]}"));
        for (const int unit : {1, 2, 4, 5, 6, 7})
            list.request(unit, conference::SpeakerList::Kind::Speak);
        list.request(5, conference::SpeakerList::Kind::Reply);
        list.next();
        r.turn();
        QJsonObject speakers = r.last().value(QStringLiteral("speakers")).toObject();
        QJsonObject floor = speakers.value(QStringLiteral("floor")).toObject();
        QCOMPARE(floor.value(QStringLiteral("unit")).toInt(), 5);
        QCOMPARE(floor.value(QStringLiteral("kind")).toString(), QStringLiteral("reply"));
        QCOMPARE(floor.value(QStringLiteral("countdown")).toBool(), false);
        QStringList next;
        for (const QJsonValue &v : speakers.value(QStringLiteral("next")).toArray())
            next << QString::number(v.toObject().value(QStringLiteral("unit")).toInt());
        QCOMPARE(next, (QStringList{"3", "1", "2", "4", "6"}));  // five of six
        // The speech's clock, counted down with a limit: amber in the warning, red in the
        // last ten seconds.
        r.rig->speakingTime().change(30, false);
        list.next();  // 3 has the floor now
        r.turn();
        const auto clock = [&r] {
            const QJsonObject f = r.last()
                                      .value(QStringLiteral("speakers"))
                                      .toObject()
                                      .value(QStringLiteral("floor"))
                                      .toObject();
            return QStringLiteral("%1 %2 %3")
                .arg(f.value(QStringLiteral("unit")).toInt())
                .arg(f.value(QStringLiteral("seconds")).toInt())
                .arg(f.value(QStringLiteral("tone")).toString());
        };
        QCOMPARE(clock(), QStringLiteral("3 30 normal"));
        r.rig.time.advance(24000);
        r.turn();
        QCOMPARE(clock(), QStringLiteral("3 6 red"));
        r.rig->speakerList().giveExtraTime();
        r.turn();
        QCOMPARE(clock(), QStringLiteral("3 66 normal"));
        r.rig.time.advance(48000);
        r.turn();
        QCOMPARE(clock(), QStringLiteral("3 18 amber"));
        // Off the projection: none, and nothing more.
        r.rig->projection().showSpeakers(false);
        r.turn();
        QVERIFY(r.last().value(QStringLiteral("speakers")).isNull());
        QVERIFY(r.last().contains(QStringLiteral("speakers")));
        r.raw.clear();
        list.request(7, conference::SpeakerList::Kind::PointOfOrder);
        r.turn();
        QVERIFY(r.raw.isEmpty());
    }

    // The sign-in count, from the sign-in's start: what the sign-in window counts.
    void theSignInCount()
    {
        Room r;
        r.turn();
        QVERIFY(!r.snapshot().contains(QStringLiteral("signIn")));
        r.rig->signIn().start();
        r.turn();
        QCOMPARE(json(r.last().value(QStringLiteral("signIn")).toObject()),
                 QByteArray("{\"notSignedIn\":3,\"signedIn\":0}"));
        r.rig->signIn().stop();
        r.answer(3, 1);
        r.answer(7, 1);
        r.turn();
        QCOMPARE(json(r.last().value(QStringLiteral("signIn")).toObject()),
                 QByteArray("{\"notSignedIn\":1,\"signedIn\":2}"));
        QCOMPARE(json(r.snapshot().value(QStringLiteral("signIn")).toObject()),
                 QByteArray("{\"notSignedIn\":1,\"signedIn\":2}"));
    }

    // On, the display listens once the meeting has begun; the records keep when it opened
    // and closed and its most viewers, never its key. The settings keep the key in Sys.ini.
    void openedAndClosedInTheRecords()
    {
        Room r;
        const quint16 port = test::freePort();
        settings::DisplayConfig c;
        c.on = true;
        c.port = port;
        r.rig->displaySettings().change(c);
        const QString key = r.rig->displaySettings().config().key;
        QCOMPARE(key.size(), 26);
        QVERIFY(!r.display->listening());
        r.rig->beginMeeting();
        r.display->begin();
        QVERIFY(r.display->listening());
        {
            test::Viewer a(port, key.toLatin1());
            test::Viewer b(port, key.toLatin1());
            QVERIFY(a.waitForMessages(1));
            QVERIFY(b.waitForMessages(1));
            QCOMPARE(a.messages.first().value(QStringLiteral("type")).toString(),
                     QStringLiteral("snapshot"));
            // A status report reaches the viewers.
            r.rig.receiveHex("FDEF0501");
            QVERIFY(a.waitForMessages(2));
            QCOMPARE(a.messages.at(1)
                         .value(QStringLiteral("speeches"))
                         .toArray()
                         .at(0)
                         .toObject()
                         .value(QStringLiteral("name")),
                     QJsonValue(QStringLiteral("李四")));
        }
        QVERIFY(test::waitFor([&] { return r.display->viewers() == 0; }));
        r.display->end();
        QVERIFY(!r.display->listening());
        r.rig->shutDown();
        const QString where = QStringLiteral("127.0.0.1:%1").arg(port);
        QCOMPARE(test::recordRows(r.rig.file(QStringLiteral("records.db")),
                                  QStringLiteral("select kind, value1, detail from events where "
                                                 "kind in (25, 26) order by id")),
                 (QStringList{QStringLiteral("25|-|") + where, QStringLiteral("26|2|-")}));
        QFile records(r.rig.file(QStringLiteral("records.db")));
        QVERIFY(records.open(QIODevice::ReadOnly));
        QVERIFY(!records.readAll().contains(key.toLatin1()));
        QFile ini(r.rig.file(QStringLiteral("Sys.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("[Display]\r\nOn=1\r\nPort=" + QByteArray::number(port) +
                                       "\r\nKey=" + key.toLatin1()));
    }

    // Off (the default), the display listens on nothing, meeting or not.
    void offListensOnNothing()
    {
        Room r;
        r.rig->beginMeeting();
        r.display->begin();
        QVERIFY(!r.display->listening());
        QVERIFY(r.display->problem().isEmpty());
        QVERIFY(r.rig.notifier.notices.isEmpty());
        QFile ini(r.rig.file(QStringLiteral("Sys.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("Display"));
    }

    // A port already in use is said plainly, and the console goes on without the display.
    void aPortInUseIsSaid_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("text");
        QTest::newRow("chinese") << false
                                 << "房间显示无法在 127.0.0.1:%1 上监听：该端口已被其他程序占用。"
                                    "控制台照常运行，但不提供房间显示。";
        QTest::newRow("english") << true
                                 << "The room display cannot listen on 127.0.0.1:%1: the port is "
                                    "already in use. The console goes on without the room display.";
    }
    void aPortInUseIsSaid()
    {
        QFETCH(bool, english);
        QFETCH(QString, text);
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        Room r({3, 5, 7}, english);
        settings::DisplayConfig c;
        c.on = true;
        c.port = taken.serverPort();
        r.rig->displaySettings().change(c);
        r.rig->beginMeeting();
        r.display->begin();
        QVERIFY(!r.display->listening());
        QCOMPARE(r.rig.notifier.notices, QStringList{text.arg(taken.serverPort())});
        QCOMPARE(r.display->problem(), text.arg(taken.serverPort()));
        // Moved to a free port, it listens.
        c = r.rig->displaySettings().config();
        c.port = test::freePort();
        r.rig->displaySettings().change(c);
        QVERIFY(r.display->listening());
        QVERIFY(r.display->problem().isEmpty());
    }
};

TAVENRA_TEST(RoomStateTest)
#include "tst_roomstate.moc"
