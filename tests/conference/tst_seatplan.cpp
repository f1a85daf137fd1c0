// The seat plan's file: what Seats.json holds, what a damaged or faulty one gives, and how the
// store keeps it; the rows and the horseshoe the editor lays seats out in.
#include "base/error.h"
#include "conference/seatplan.h"
#include "conference/seatplanstore.h"
#include "support/corerig.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/readonly.h"
#include "support/registry.h"
#include "support/virtualtime.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tavenra;
using conference::SeatPlan;

namespace {

using Seats = QList<QPair<int, QPoint>>;

// The plan keeps its seats in a map, so they come out by ascending address. A data row compared
// through this must list its expected seats by address, not in the order they were given: 4, 2, 9
// in rows_data() is expected as 2, 4, 9.
Seats seatsOf(const SeatPlan &plan)
{
    Seats out;
    for (const auto &[a, p] : plan.seats)
        out.append({a, p});
    return out;
}

// Refusals as "line: words of the text", so a row names what it expects without the whole
// sentence.
QStringList refusalsOf(const conference::SeatPlanReading &r)
{
    QStringList out;
    for (const conference::SeatRefusal &refusal : r.refused)
        out << QStringLiteral("%1: %2").arg(refusal.line).arg(refusal.text);
    return out;
}

const LanguageState English{1};
const LanguageState Chinese{0};

// A store on a temporary folder of its own, with a clock moved by hand and a notifier that records
// the messages. The store's constructor is given the folder, the notifier and the clock, and
// members are initialised in the order of declaration, so store has to stay last.
struct StoreRig {
    StoreRig() : store(English, dir.path() + QLatin1Char('/'), notifier, time) {}
    QString file() const { return dir.filePath(QStringLiteral("Seats.json")); }
    QTemporaryDir dir;
    test::VirtualTime time;
    test::RecordingNotifier notifier;
    conference::SeatPlanStore store;
};

// Rectangles that merely touch at an edge do not intersect in Qt, so seats may stand flush without
// counting as an overlap.
bool overlap(QPoint a, QPoint b)
{
    return conference::seatRect(a).intersects(conference::seatRect(b));
}

}  // namespace

// Qt Test runs a slot once for every row its _data partner sets up, so a row has to fill every
// column the slot fetches. Reading and writing are tested on bytes alone, the store on a StoreRig,
// the start-up on a CoreRig, and the arrangements without any file.
class SeatPlanFileTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<Seats>("seats");
        QTest::newRow("empty") << QString() << Seats{};
        QTest::newRow("the edges of the addresses and of the room")
            << QString() << Seats{{0, {0, 0}}, {255, {20000, 20000}}, {17, {104, 64}}};
        QTest::newRow("a picture whose name needs escapes")
            << QStringLiteral("会场/“主厅” \"A\\B\"\t.png") << Seats{{3, {8, 16}}};
        QTest::newRow("an absolute picture")
            << QStringLiteral("/srv/rooms/hall.jpg") << Seats{{1, {0, 0}}, {2, {104, 0}}};
    }
    // Writes a plan, reads the bytes back and expects an equal plan. The layout is checked too,
    // because refusals name a line and so depend on where the writer breaks its lines.
    void roundTrip()
    {
        QFETCH(QString, background);
        QFETCH(Seats, seats);
        SeatPlan plan;
        plan.background = background;
        for (const auto &[a, p] : seats)
            plan.seats[a] = p;
        const QByteArray json = conference::seatPlanJson(plan);
        QVERIFY(json.startsWith("{\n  \"version\": 1,\n"));
        QVERIFY(json.endsWith("}\n"));
        QVERIFY(!json.contains('\r'));
        const conference::SeatPlanReading back = conference::readSeatPlan(json, English);
        QVERIFY2(!back.damaged(), qPrintable(back.damage));
        QVERIFY(back.refused.empty());
        QCOMPARE(back.plan, plan);
        // One seat a line, in address order: a seat refused later is found by its line.
        for (const auto &[a, p] : plan.seats)
            QVERIFY(json.contains(QStringLiteral("    {\"address\": %1, \"x\": %2, \"y\": %3}")
                                      .arg(a)
                                      .arg(p.x())
                                      .arg(p.y())
                                      .toUtf8()));
    }

    // A row with an empty damage still gives a plan: a faulty seat or background is left out and
    // reported with its line, and the rest stands. A row with a damage rejects the file as a
    // whole, and then kept and refused are both empty, even if some of its seats were well formed.
    void badInputs_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Seats>("kept");
        QTest::addColumn<QStringList>("refused");  // "line: text", in the file's order
        QTest::addColumn<QString>("damage");       // a word of the reason; empty: a plan

        const QByteArray head = "{\n  \"version\": 1,\n  \"seats\": [\n";  // seats from line 4
        QTest::newRow("an address beyond 255")
            << head + "    {\"address\": 3, \"x\": 0, \"y\": 0},\n"
                      "    {\"address\": 256, \"x\": 104, \"y\": 0},\n"
                      "    {\"address\": 4, \"x\": 208, \"y\": 0}\n  ]\n}\n"
            << Seats{{3, {0, 0}}, {4, {208, 0}}}
            << QStringList{"5: the address 256 is not in 0..255"} << QString();
        QTest::newRow("negative, fractional and written addresses")
            << head + "    {\"address\": -1, \"x\": 0, \"y\": 0},\n"
                      "    {\"address\": 2.5, \"x\": 0, \"y\": 0},\n"
                      "    {\"address\": \"7\", \"x\": 0, \"y\": 0},\n"
                      "    {\"x\": 0, \"y\": 0},\n"
                      "    {\"address\": 9, \"x\": 8, \"y\": 8}\n  ]\n}\n"
            << Seats{{9, {8, 8}}}
            << QStringList{"4: the address -1 is not in 0..255",
                           "5: the address 2.5 is not in 0..255",
                           "6: the seat has no address (a whole number 0..255)",
                           "7: the seat has no address (a whole number 0..255)"}
            << QString();
        QTest::newRow("an address given twice: the first stands")
            << head + "    {\"address\": 5, \"x\": 0, \"y\": 0},\n"
                      "    {\"address\": 6, \"x\": 104, \"y\": 0},\n"
                      "    {\"address\": 5, \"x\": 208, \"y\": 0}\n  ]\n}\n"
            << Seats{{5, {0, 0}}, {6, {104, 0}}}
            << QStringList{"6: the address 5 is given already on line 4"} << QString();
        QTest::newRow("seats over several lines, two on one")
            << QByteArray("{\"version\": 1, \"seats\": [\n"
                          "  {\n    \"x\": 0,\n    \"y\": 0,\n    \"address\": 300\n  },\n"
                          "  {\"address\": 1, \"x\": 0, \"y\": 0}, {\"address\": 1, \"x\": 8, "
                          "\"y\": 0},\n"
                          "  {\"address\": 2,\n   \"x\": -8, \"y\": 0}\n]}")
            << Seats{{1, {0, 0}}}
            << QStringList{"2: the address 300 is not in 0..255",
                           "7: the address 1 is given already on line 7",
                           "8: the position (\"x\", \"y\") of address 2 is not a pair of "
                           "numbers in 0..20000"}
            << QString();
        QTest::newRow("brackets and quotes inside texts, an escaped key, seats last")
            << QByteArray("{\n\"note\": \"[{\\\"seats\\\": [\",\n\"extra\": {\"seats\": [1, "
                          "2]},\n\"version\": 1,\n\"s\\u0065ats\": [\n"
                          "{\"address\": 1, \"x\": 0, \"y\": 0, \"label\": \"}]\"},\n"
                          "{\"address\": 999, \"x\": 0, \"y\": 0}\n]\n}")
            << Seats{{1, {0, 0}}} << QStringList{"7: the address 999 is not in 0..255"}
            << QString();
        // A coordinate must be a number, and 20001 is one past the end. Unlike an address it may
        // have a fraction: 0.4 lies in the range and comes out as 0, where an address of 2.5 is
        // refused.
        QTest::newRow("positions missing, written, beyond the room")
            << head + "    {\"address\": 1, \"x\": 0},\n"
                      "    {\"address\": 2, \"x\": \"8\", \"y\": 0},\n"
                      "    {\"address\": 3, \"x\": 0, \"y\": 20001},\n"
                      "    {\"address\": 4, \"x\": 20000, \"y\": 0.4}\n  ]\n}\n"
            << Seats{{4, {20000, 0}}}
            << QStringList{"4: the position (\"x\", \"y\") of address 1 is not a pair of numbers "
                           "in "
                           "0..20000",
                           "5: the position (\"x\", \"y\") of address 2 is not a pair of numbers "
                           "in "
                           "0..20000",
                           "6: the position (\"x\", \"y\") of address 3 is not a pair of numbers "
                           "in "
                           "0..20000"}
            << QString();
        QTest::newRow("items that are no seats")
            << head + "    7,\n    [1, 2],\n    null,\n    {\"address\": 8, \"x\": 0, \"y\": 0}\n"
                      "  ]\n}\n"
            << Seats{{8, {0, 0}}}
            << QStringList{"4: this item is no seat (a seat is {\"address\": …, \"x\": …, \"y\": "
                           "…})",
                           "5: this item is no seat (a seat is {\"address\": …, \"x\": …, \"y\": "
                           "…})",
                           "6: this item is no seat (a seat is {\"address\": …, \"x\": …, \"y\": "
                           "…})"}
            << QString();
        QTest::newRow("a background that is no file name")
            << QByteArray("{\n  \"version\": 1,\n  \"background\": 12,\n  \"seats\": [\n"
                          "    {\"address\": 1, \"x\": 0, \"y\": 0}\n  ]\n}\n")
            << Seats{{1, {0, 0}}} << QStringList{"3: the background 12 is no file name; left out"}
            << QString();
        QTest::newRow("seats given twice: the last list counts, as JSON reads it")
            << QByteArray("{\"version\": 1,\n\"seats\": [{\"address\": 1, \"x\": 0, \"y\": 0}],\n"
                          "\"seats\": [\n{\"address\": 2, \"x\": 0, \"y\": 0},\n"
                          "{\"address\": 2, \"x\": 0, \"y\": 0}]}")
            << Seats{{2, {0, 0}}} << QStringList{"5: the address 2 is given already on line 4"}
            << QString();
        // The three bytes before the brace are the mark in UTF-8 and are skipped. Missing seats
        // give an empty plan, while a missing version is damage.
        QTest::newRow("a byte order mark, no seats at all")
            << QByteArray("\xEF\xBB\xBF{\"version\": 1}") << Seats{} << QStringList{} << QString();
        // What makes the file as a whole no plan.
        QTest::newRow("empty") << QByteArray() << Seats{} << QStringList{}
                               << QStringLiteral("line 1 is not valid JSON");
        QTest::newRow("cut short")
            << head + "    {\"address\": 1, \"x\": 0, \"y\": 0},\n    {\"addr" << Seats{}
            << QStringList{} << QStringLiteral("line 5 is not valid JSON");
        // The byte E9 followed by a plain letter l is no UTF-8 sequence.
        QTest::newRow("not UTF-8")
            << QByteArray("{\"version\": 1, \"background\": \"h\xE9ll.png\", \"seats\": []}")
            << Seats{} << QStringList{} << QStringLiteral("not valid JSON");
        QTest::newRow("a list, not an object")
            << QByteArray("[{\"address\": 1, \"x\": 0, \"y\": 0}]") << Seats{} << QStringList{}
            << QStringLiteral("no seat plan");
        QTest::newRow("no version") << QByteArray("{\"seats\": []}") << Seats{} << QStringList{}
                                    << QStringLiteral("no \"version\"");
        QTest::newRow("a later version") << QByteArray("{\"version\": 2, \"seats\": []}") << Seats{}
                                         << QStringList{} << QStringLiteral("version 2 is not one");
        QTest::newRow("a version in words")
            << QByteArray("{\"version\": \"1\", \"seats\": []}") << Seats{} << QStringList{}
            << QStringLiteral("version \"1\" is not one");
        QTest::newRow("seats that are no list")
            << QByteArray("{\"version\": 1, \"seats\": {\"address\": 1}}") << Seats{}
            << QStringList{} << QStringLiteral("\"seats\" is no list");
    }
    void badInputs()
    {
        QFETCH(QByteArray, text);
        QFETCH(Seats, kept);
        QFETCH(QStringList, refused);
        QFETCH(QString, damage);
        const conference::SeatPlanReading r = conference::readSeatPlan(text, English);
        QCOMPARE(r.damaged(), !damage.isEmpty());
        // Every string contains the empty one, so for a row without damage this check passes by
        // itself and the comparison above does the work.
        QVERIFY2(r.damage.contains(damage), qPrintable(r.damage));
        QCOMPARE(refusalsOf(r), refused);
        QCOMPARE(seatsOf(r.plan), kept);
    }

    void messagesInChinese()
    {
        const conference::SeatPlanReading r = conference::readSeatPlan(
            "{\"version\": 1, \"seats\": [\n{\"address\": 256, \"x\": 0, \"y\": 0}]}", Chinese);
        QCOMPARE(refusalsOf(r), QStringList{QStringLiteral("2: 地址 256 不在 0..255 之内")});
        QCOMPARE(conference::readSeatPlan("{\"version\": 3}", Chinese).damage,
                 QStringLiteral("版本 3 不是本软件能读的版本（1）"));
    }

    // What a store of a program folder makes of what lies there.
    void missingFileIsAnEmptyPlan()
    {
        StoreRig r;
        // The spy has to stand before load(), which emits changed once even when there is no file
        // and the plan stays empty.
        QSignalSpy changed(&r.store, &conference::SeatPlanStore::changed);
        r.store.load();
        QVERIFY(r.store.plan().empty());
        QCOMPARE(changed.size(), 1);
        QVERIFY(r.notifier.infos.isEmpty() && r.notifier.errors.isEmpty());
        QVERIFY(!QFileInfo::exists(r.file()));
    }

    void damagedFileIsKeptAsideAndToldOnce_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("folder");  // a folder where the file should be
        QTest::addColumn<QString>("why");
        QTest::newRow("not JSON") << QByteArray("seats: 1, 2, 3\n") << false
                                  << QStringLiteral("not valid JSON");
        QTest::newRow("a later version")
            << QByteArray("{\"version\": 7}") << false << QStringLiteral("version 7");
        // Apart from its size this is good JSON of version 1 with an unknown key. The padding
        // alone is 1024 * 1024 bytes and the text around it takes the file past the limit, so only
        // the size can refuse it.
        QTest::newRow("larger than a plan can be")
            << QByteArray("{\"version\": 1, \"pad\": \"") + QByteArray(1024 * 1024, 'x') + "\"}"
            << false << QStringLiteral("larger than 1 MiB");
        QTest::newRow("a folder") << QByteArray() << true << QStringLiteral("not a regular file");
    }
    // The store moves what it cannot use out of the way, unaltered, under a name made from the
    // wall clock. It reports the reason and the new path in one error and goes on with an empty
    // plan, so a later change() does not overwrite what was there.
    void damagedFileIsKeptAsideAndToldOnce()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QFETCH(QString, why);
        StoreRig r;
        if (folder)
            QVERIFY(QDir(r.dir.path()).mkdir(QStringLiteral("Seats.json")));
        else
            test::writeFile(r.file(), bytes);
        // 3723 seconds are 3600 + 120 + 3, or 1 h 2 min 3 s, so the virtual clock starts at
        // 09:00:00. The time returns as 100203 in the expected name.
        r.time.advance(3723000);  // 10:02:03 on the wall clock
        r.store.load();
        QVERIFY(r.store.plan().empty());
        QCOMPARE(r.notifier.errors.size(), 1);
        QVERIFY2(r.notifier.errors.at(0).contains(why), qPrintable(r.notifier.errors.at(0)));
        const QString aside = r.dir.filePath(QStringLiteral("Seats-2026-03-05-100203.json"));
        QVERIFY2(r.notifier.errors.at(0).contains(QDir::toNativeSeparators(aside)),
                 qPrintable(r.notifier.errors.at(0)));
        QVERIFY(!QFileInfo::exists(r.file()));
        if (!folder)
            QCOMPARE(test::readFile(aside), bytes);
        else
            QVERIFY(QFileInfo(aside).isDir());
        // A second file damaged in the same second goes aside under a name of its own.
        test::writeFile(r.file(), "{");
        // The clock has not moved, so the same name comes up again and is taken; the store adds -2
        // instead of replacing the first file.
        r.store.load();
        QCOMPARE(test::readFile(r.dir.filePath(QStringLiteral("Seats-2026-03-05-100203-2.json"))),
                 QByteArray("{"));
    }

    // The bytes are a good plan, so the error and the empty plan can only come from the failed
    // read. The file can still be moved, because a rename needs rights to the folder, not to the
    // file.
    void unreadableFileIsKeptAside()
    {
        StoreRig r;
        test::writeFile(r.file(), conference::seatPlanJson(SeatPlan{{{1, {0, 0}}}, {}}));
        {
            const test::ReadOnlyPath locked(r.file(), 0000, 0600, true);
            r.store.load();
        }
        QVERIFY(r.store.plan().empty());
        QCOMPARE(r.notifier.errors.size(), 1);
        QVERIFY(r.notifier.errors.at(0).contains(QStringLiteral("cannot be read")));
        QVERIFY(r.notifier.errors.at(0).contains(QStringLiteral("moved aside")));
        QVERIFY(!QFileInfo::exists(r.file()));
    }

    void refusedSeatsAreToldOnceByLine()
    {
        StoreRig r;
        const QByteArray text = "{\n  \"version\": 1,\n  \"seats\": [\n"
                                "    {\"address\": 1, \"x\": 0, \"y\": 0},\n"
                                "    {\"address\": 1, \"x\": 104, \"y\": 0},\n"
                                "    {\"address\": 256, \"x\": 208, \"y\": 0}\n  ]\n}\n";
        test::writeFile(r.file(), text);
        r.store.load();
        QCOMPARE(seatsOf(r.store.plan()), (Seats{{1, {0, 0}}}));
        // Refused seats are not damage: the sound seat is in use, the message goes to infos
        // instead of errors, and both refusals share one message.
        QVERIFY(r.notifier.errors.isEmpty());
        QCOMPARE(r.notifier.infos.size(), 1);
        const QString told = r.notifier.infos.at(0);
        QVERIFY2(told.contains(QStringLiteral("line 5: the address 1 is given already on line 4")),
                 qPrintable(told));
        QVERIFY(told.contains(QStringLiteral("line 6: the address 256 is not in 0..255")));
        // The file is left as it was until the operator stores a plan.
        QCOMPARE(test::readFile(r.file()), text);
    }

    // change() writes the file first, and takes over the plan and emits changed only if that
    // worked. File, memory and listeners therefore still agree after a failed write, which the
    // last part brings about with a locked folder.
    void changeWritesFirst()
    {
        StoreRig r;
        r.store.load();
        SeatPlan plan;
        plan.seats[7] = QPoint(104, 64);
        plan.background = QStringLiteral("hall.png");
        QList<SeatPlan> told;
        // Connected after load(), whose own changed signal would otherwise be the first entry in
        // told.
        connect(&r.store, &conference::SeatPlanStore::changed, this,
                [&](const SeatPlan &p) { told << p; });
        r.store.change(plan);
        QCOMPARE(told, QList<SeatPlan>{plan});
        QCOMPARE(test::readFile(r.file()), conference::seatPlanJson(plan));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(r.file()).constData(), &status), 0);
        // The mask drops the file type bits, leaving the permissions: the owner may read and
        // write, others nothing.
        QCOMPARE(status.st_mode & 0777, mode_t(0600));

        // A store of another run of the console reads it back.
        test::RecordingNotifier quiet;
        conference::SeatPlanStore again(English, r.dir.path() + QLatin1Char('/'), quiet, r.time);
        again.load();
        QCOMPARE(again.plan(), plan);

        // A folder that cannot be written: nothing changes, nothing is told.
        SeatPlan other = plan;
        other.seats[8] = QPoint(0, 0);
        {
            const test::ReadOnlyPath locked(r.dir.path());
            QVERIFY_THROWS_EXCEPTION(Error, r.store.change(other));
        }
        QCOMPARE(r.store.plan(), plan);
        QCOMPARE(told.size(), 1);
        QCOMPARE(test::readFile(r.file()), conference::seatPlanJson(plan));
    }

    // The console reads the plan at its start-up, once the panel is there, and writes
    // nothing for it.
    void theStartUpReadsThePlan()
    {
        test::CoreRig::Options options;
        options.ports = {QStringLiteral("/dev/ttyX0")};
        options.serialOpen = false;
        options.english = true;
        test::CoreRig rig(options);
        rig.answerProbes();
        const QByteArray text = "{\"version\": 1, \"seats\": [\n"
                                "{\"address\": 4, \"x\": 8, \"y\": 16},\n"
                                "{\"address\": 4, \"x\": 0, \"y\": 0}]}";
        // Written after the rig is built and before startUp(): the plan is still empty in between,
        // so it is startUp() that reads the file, not the building of the console.
        test::writeFile(rig.file(QStringLiteral("Seats.json")), text);
        const QByteArray ini = test::readFile(rig.file(QStringLiteral("Sys.ini")));
        QVERIFY(rig->seatPlans().plan().empty());
        QVERIFY(rig->startUp());
        QCOMPARE(seatsOf(rig->seatPlans().plan()), (Seats{{4, {8, 16}}}));
        QCOMPARE(rig.notifier.notices.size(), 1);
        QVERIFY(rig.notifier.notices.at(0).contains(
            QStringLiteral("line 3: the address 4 is given already on line 2")));
        QCOMPARE(test::readFile(rig.file(QStringLiteral("Seats.json"))), text);
        QCOMPARE(test::readFile(rig.file(QStringLiteral("Sys.ini"))), ini);
        QVERIFY(!rig->panelView().seatPlan());
    }

    // The editor's arrangements.
    void rows_data()
    {
        QTest::addColumn<QList<int>>("addresses");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<Seats>("seats");
        // The order of the list decides the places, not the address: 4 gets x 0, 2 gets 104 and 9
        // gets 208.
        QTest::newRow("three in a row of four") << QList<int>{4, 2, 9} << QPoint(0, 0) << 4
                                                << Seats{{2, {104, 0}}, {4, {0, 0}}, {9, {208, 0}}};
        // The start (13, 20) is first moved onto the grid, to (16, 24). From there a column is 104
        // to the right and a row 64 down, so the fifth seat, alone in the third row, is at y 24 +
        // 2 * 64 = 152.
        QTest::newRow("five in rows of two, from a point off the grid")
            << QList<int>{1, 2, 3, 4, 5} << QPoint(13, 20) << 2
            << Seats{{1, {16, 24}}, {2, {120, 24}}, {3, {16, 88}}, {4, {120, 88}}, {5, {16, 152}}};
        // A row length of 0 is taken as 1, so the second seat goes one row down, to y 64, instead
        // of finding no place.
        QTest::newRow("rows of none are rows of one")
            << QList<int>{1, 2} << QPoint(0, 0) << 0 << Seats{{1, {0, 0}}, {2, {0, 64}}};
    }
    void rows()
    {
        QFETCH(QList<int>, addresses);
        QFETCH(QPoint, from);
        QFETCH(int, perRow);
        QFETCH(Seats, seats);
        SeatPlan plan;
        plan.seats = conference::inRows({addresses.begin(), addresses.end()}, from, perRow);
        QCOMPARE(seatsOf(plan), seats);
    }

    void horseshoe_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QPoint>("centre");
        for (const int n : {2, 3, 7, 16, 40, 256})
            QTest::addRow("%d seats", n) << n << QPoint(800, 300);
        // An arc about (0, 0) would reach into negative coordinates, so it has to be brought into
        // the room with its shape and spacing kept.
        QTest::newRow("about the room's corner") << 12 << QPoint(0, 0);
    }
    void horseshoe()
    {
        QFETCH(int, count);
        QFETCH(QPoint, centre);
        std::vector<int> addresses;
        for (int a = 0; a < count; ++a)
            addresses.push_back(a);
        const std::map<int, QPoint> seats = conference::inArc(addresses, centre);
        QCOMPARE(int(seats.size()), count);
        for (const auto &[a, p] : seats) {
            QVERIFY(p.x() >= 0 && p.y() >= 0);
            QVERIFY(p.x() + conference::SeatWidth <= conference::MaxPlanCoordinate);
            QCOMPARE(p.x() % conference::GridStep, 0);
            QCOMPARE(p.y() % conference::GridStep, 0);
            // Every pair is compared, 65536 times for 256 seats; a seat overlaps itself, hence the
            // a == b.
            for (const auto &[b, q] : seats)
                QVERIFY2(a == b || !overlap(p, q),
                         qPrintable(QStringLiteral("%1 and %2 overlap").arg(a).arg(b)));
        }
        // Open to the top: the ends stand highest, the first on the left, the middle lowest.
        const QPoint first = seats.at(0), last = seats.at(count - 1);
        // For two seats count / 2 is 1, the last seat itself, so the middle is compared only from
        // three seats on. y grows downwards, so the greater y is the lower seat.
        const QPoint middle = seats.at(count / 2);
        QVERIFY(first.x() < last.x());
        if (count >= 3) {
            QVERIFY(middle.y() > first.y());
            QVERIFY(middle.y() > last.y());
        }
    }
};

TAVENRA_TEST(SeatPlanFileTest)
#include "tst_seatplan.moc"
