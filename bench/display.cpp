// The room display's figures: how soon a status report reaches 64 viewers, how long the
// server holds the event loop, and its memory per viewer and over many comings and goings.
#include "display/roomdisplay.h"
#include "goals.h"
#include "support/corerig.h"
#include "support/freeport.h"
#include "support/mtdb.h"
#include "support/registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace tavenra;
using bench::percentile;
using bench::report;
using bench::residentKiB;

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The windowless console with its display on, listening on loopback during a meeting; with a
// plan, 256 units online and seated, each with a name, and no meeting records.
struct Served {
    explicit Served(bool plan = false)
    {
        if (plan) {
            std::vector<quint8> units;
            std::vector<int> seats;
            QString names;
            for (int a = 0; a < 256; ++a) {
                units.push_back(quint8(a));
                seats.push_back(a);
                names += QStringLiteral("update mt1 set 姓名='代表%1' where 话筒地址=%1;").arg(a);
            }
            test::sqlite(rig.dir.path(), names);
            rig->participantDb().open();
            rig->micPanel().restore(units);
            conference::SeatPlan p;
            p.seats = conference::inRows(seats, {0, 0}, 16);
            rig->seatPlans().change(p);
        } else {
            rig.units({3, 5, 7});
        }
        settings::DisplayConfig c;
        c.on = true;
        c.port = test::freePort();
        rig->displaySettings().change(c);
        // With the plan the turns measured are the display's alone: no records to commit.
        if (!plan)
            rig->beginMeeting();
        display = std::make_unique<display::RoomDisplay>(rig.core());
        display->begin();
        url = display::RoomDisplay::pageAddress(rig->displaySettings().config())
                  .replace(QStringLiteral("http://"), QStringLiteral("ws://"))
                  .replace(QStringLiteral("/?key="), QStringLiteral("/api/events?key="));
    }
    test::CoreRig rig;
    std::unique_ptr<display::RoomDisplay> display;
    QString url;
};

bool turnUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The viewers' process, started and up, told to connect.
// The viewers' program: 64 (or more) WebSocket clients in another process, which print a line
// a step ("up", "ready", "round N", one line a change received).
struct Viewers {
    QProcess process;
    QStringList lines;

    Viewers()
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this] {
            while (process.canReadLine())
                lines << QString::fromLatin1(process.readLine()).trimmed();
        });
    }
    ~Viewers()
    {
        process.terminate();
        process.waitForFinished(5000);
    }

    // Starts them and, once they are up, tells them to connect all at once.
    bool start(const QStringList &arguments)
    {
        process.start(QStringLiteral(TAVENRA_BENCH_VIEWERS), arguments);
        if (!turnUntil([&] { return lines.contains(QStringLiteral("up")); }, 20000))
            return false;
        turnUntil([] { return false; }, 100);
        process.write("go\n");
        return true;
    }
};

// Turns the loop until the viewers say they are all connected (at most 20 s): the longest
// turn in ns, one pass of the loop over what is due, which is what a timer behind it waits.
qint64 longestTurnUntilReady(const QStringList &lines)
{
    qint64 longest = 0;
    QElapsedTimer t;
    t.start();
    while (!lines.contains(QStringLiteral("ready")) && t.elapsed() < 20000) {
        const qint64 a = steadyNs();
        QCoreApplication::processEvents();
        longest = std::max(longest, steadyNs() - a);
    }
    return longest;
}

}  // namespace

class DisplayBench : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase()
    {
        std::printf("\n%s\n", qPrintable(bench::table()));
        std::fflush(stdout);
    }

    void reportToSixtyFourViewers()
    {
        Served s;
        QVERIFY(s.display->listening());
        const double before = residentKiB();
        Viewers viewers;
        QStringList &lines = viewers.lines;
        QVERIFY(viewers.start({s.url, QStringLiteral("64")}));
        // While they connect, the longest turn of the loop is the server taking them in.
        const qint64 longestConnect = longestTurnUntilReady(lines);
        QVERIFY(lines.contains(QStringLiteral("ready")));
        QCOMPARE(s.display->viewers(), 64);
        turnUntil([] { return false; }, 500);
        const double perViewer = (residentKiB() - before) / 64;

        std::vector<double> latencies;
        std::vector<double> holds;
        for (int i = 0; i < 200; ++i) {
            lines.clear();
            const qint64 t0 = steadyNs();
            s.rig.receiveHex(i % 2 == 0 ? "FDEF0301" : "FDEF0300");
            // The turn that sends the change to every viewer.
            const qint64 a = steadyNs();
            QCoreApplication::processEvents();
            holds.push_back(double(steadyNs() - a) / 1e6);
            QVERIFY(turnUntil([&] { return lines.size() >= 64; }, 5000));
            for (const QString &l : std::as_const(lines))
                latencies.push_back(double(l.section(QLatin1Char(' '), 3, 3).toLongLong() - t0) /
                                    1e6);
            turnUntil([] { return false; }, 10);
        }
        viewers.process.terminate();
        viewers.process.waitForFinished(5000);
        report(QStringLiteral("room display: a status report to 64 viewers on loopback, median"),
               percentile(latencies, 0.5), QStringLiteral("ms"), 50);
        report(QStringLiteral("room display: the same, 99th percentile"),
               percentile(latencies, 0.99), QStringLiteral("ms"), 100);
        report(QStringLiteral("room display: longest turn of the loop sending a change to 64"),
               *std::max_element(holds.begin(), holds.end()), QStringLiteral("ms"), 2);
        report(QStringLiteral("room display: longest turn of the loop while 64 viewers connect"),
               double(longestConnect) / 1e6, QStringLiteral("ms"), 2);
        report(QStringLiteral("room display: memory per connected viewer"), perViewer,
               QStringLiteral("KiB"), 200);
    }

    // The same with a plan of 256 seats in every snapshot: the turns while 64 viewers connect
    // at once, and those that send 256 seats changing to all of them.
    void sixtyFourViewersWithAPlan()
    {
        Served s(true);
        QVERIFY(s.display->listening());
        const double snapshotKiB = double(s.display->state().snapshot().size()) / 1024;
        Viewers viewers;
        QStringList &lines = viewers.lines;
        QVERIFY(viewers.start({s.url, QStringLiteral("64")}));
        const qint64 longestConnect = longestTurnUntilReady(lines);
        QVERIFY(lines.contains(QStringLiteral("ready")));
        QCOMPARE(s.display->viewers(), 64);
        turnUntil([] { return false; }, 500);
        std::vector<double> holds;
        for (int i = 0; i < 50; ++i) {
            lines.clear();
            for (int a = 0; a < 256; ++a) {
                QByteArray report = QByteArray::fromHex("FDEF0000");
                report[2] = char(a);
                report[3] = char(1 - i % 2);
                s.rig.receive(report);
            }
            const qint64 a = steadyNs();
            QCoreApplication::processEvents();
            holds.push_back(double(steadyNs() - a) / 1e6);
            QVERIFY(turnUntil([&] { return lines.size() >= 64; }, 5000));
            turnUntil([] { return false; }, 10);
        }
        viewers.process.terminate();
        viewers.process.waitForFinished(5000);
        report(QStringLiteral("room display, 256 seats: size of a snapshot"), snapshotKiB,
               QStringLiteral("KiB"));
        report(QStringLiteral("room display, 256 seats: longest turn while 64 viewers connect"),
               double(longestConnect) / 1e6, QStringLiteral("ms"), 2);
        report(QStringLiteral(
                   "room display, 256 seats: longest turn sending 256 seats' changes to 64"),
               *std::max_element(holds.begin(), holds.end()), QStringLiteral("ms"), 2);
    }

    void sixtyFourViewersComeAndGo()
    {
        Served s;
        Viewers viewers;
        QStringList &lines = viewers.lines;
        QVERIFY(viewers.start({s.url, QStringLiteral("64"), QStringLiteral("1000")}));
        QVERIFY(turnUntil([&] { return lines.contains(QStringLiteral("round 50")); }, 120000));
        turnUntil([] { return false; }, 200);
        const double warm = residentKiB();
        QElapsedTimer t;
        t.start();
        QVERIFY(turnUntil([&] { return viewers.process.state() == QProcess::NotRunning; }, 600000));
        const double seconds = double(t.elapsed()) / 1000;
        QVERIFY(lines.contains(QStringLiteral("round 1000")));
        turnUntil([&] { return s.display->viewers() == 0; }, 5000);
        turnUntil([] { return false; }, 500);
        report(QStringLiteral(
                   "room display: memory growth, rounds 50 to 1000 of 64 viewers coming and going"),
               (residentKiB() - warm) / warm * 100, QStringLiteral("%"), 5, true,
               QStringLiteral("%1 s").arg(seconds, 0, 'f', 1));
        report(QStringLiteral("room display: most viewers at once meanwhile"),
               s.display->server().mostViewers(), QStringLiteral("viewers"));
    }
};

TAVENRA_TEST(DisplayBench)
#include "display.moc"
