// Figures of this machine: throughput of the receive path, the costly steps of the console
// with 256 units, start-up, idle memory and the accuracy of the protocol's pacing.
#include "app/console.h"
#include "support/fakes.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "support/simprocess.h"
#include "ui/conferencepage.h"
#include "ui/tform13.h"
#include "ui/tfrmmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tavenra;

namespace {

qint64 residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> f = statm.readAll().split(' ');
    return f.size() > 1 ? f[1].toLongLong() * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Blocks as the central unit sends them, in the mix of a busy meeting.
QList<QByteArray> mixedBlocks(int n)
{
    QRandomGenerator dice(3);
    QList<QByteArray> blocks;
    for (int i = 0; i < n; ++i) {
        const char a = char(dice.bounded(256));
        switch (i % 6) {
        case 0:
        case 1:
        case 2:
            blocks << QByteArray("\xFD\xEF", 2) + a + char(dice.bounded(4));
            break;
        case 3:
            blocks << QByteArray(1, char(0xB2)) + a + char(0x0A) + char(1 + dice.bounded(3));
            break;
        case 4:
            blocks << QByteArray::fromHex("BE0302010001020300");
            break;
        default:
            blocks << QByteArray::fromHex("FE180C0A0101010104040000FF");
        }
    }
    return blocks;
}

// Times when windows of the start-up are shown.
class ShowWatch : public QObject {
public:
    QElapsedTimer clock;
    qint64 splashShown = -1, splashGone = -1, loginShown = -1;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (object->inherits("tavenra::ui::TWelCome") && splashShown < 0) {
                splashShown = clock.elapsed();
                connect(object, &QObject::destroyed, this,
                        [this] { splashGone = clock.elapsed(); });
            } else if (object->inherits("tavenra::ui::TForm13") && loginShown < 0) {
                loginShown = clock.elapsed();
            }
        }
        return false;
    }
};

// The console on a program folder of its own, against a simulator with 256 units.
struct Console256 {
    QTemporaryDir dir;
    test::SimProcess sim;
    test::RecordingNotifier notifier;
    std::unique_ptr<app::Console> console;

    void make()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("BMP")));
        QFile::copy(QStringLiteral(TAVENRA_APPDIR "/BMP/1.bmp"),
                    dir.filePath(QStringLiteral("BMP/1.bmp")));
        QVERIFY(test::createDeliveredDatabase(dir.path()));
        QVERIFY(sim.start(
            {QStringLiteral("--pty"), QStringLiteral("--units"), QStringLiteral("0-255:C0")}));
        app::ConsoleOptions options;
        options.appDir = dir.path();
        options.serialPorts = {sim.ptyPath()};
        options.serialPortsGiven = true;
        options.notifier = &notifier;
        console = std::make_unique<app::Console>(options);
    }
};

}  // namespace

class Bench : public QObject {
    Q_OBJECT
private slots:
    void receivePathThroughput()
    {
        test::FakeSerialTransport serial;
        test::FakeUdpTransport udp;
        test::RecordingNotifier notifier;
        app::Core core(serial, udp, notifier);
        for (int a = 0; a < 256; ++a)
            core.micPanel().MicOL_Creatbt(quint8(a));
        const QList<QByteArray> blocks = mixedBlocks(100000);
        QElapsedTimer clock;
        clock.start();
        for (const QByteArray &block : blocks)
            serial.feedReceived(block);
        const qint64 ns = clock.nsecsElapsed();
        qInfo("BENCH dispatch: %.0f blocks/s (%d blocks, %.3f us each)",
              blocks.size() * 1e9 / double(ns), int(blocks.size()), ns / 1e3 / blocks.size());

        serial.open(QStringLiteral("/dev/null-bench"));
        const QByteArray payload = QByteArray::fromHex("180B01010101040400");
        clock.restart();
        for (int i = 0; i < 100000; ++i)
            core.link().sendFrame(payload);
        const qint64 frameNs = clock.nsecsElapsed();
        qInfo("BENCH framing: %.0f frames/s", 100000 * 1e9 / double(frameNs));
    }

    void checkListOf256Units()
    {
        QTemporaryDir dir;
        QVERIFY(test::createDeliveredDatabase(dir.path()));
        test::FakeSerialTransport serial;
        test::FakeUdpTransport udp;
        test::RecordingNotifier notifier;
        app::Core core(serial, udp, notifier);
        core.state().AppDir = dir.path() + QLatin1Char('/');
        core.participantDb().open();
        QString list;
        for (int a = 0; a < 256; ++a) {
            list += QString::number(a) + QLatin1Char(',');
            core.state().UnitKind[size_t(a)] = a % 3 ? 0xC0 : 0xC1;
        }
        core.state().MicOLList = list;
        QBENCHMARK
        {
            core.state().MicOLSaved.clear();
            core.participantDb().HTCheckList();
        }
    }

    // The whole console against the simulator with 256 units: start-up, idle memory, the
    // 256-button panel and one vote answer with both views.
    void consoleStartUpAndPanel()
    {
        Console256 c;
        ShowWatch watch;
        qApp->installEventFilter(&watch);
        watch.clock.start();
        c.make();
        c.console->start();
        const qint64 started = watch.clock.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(watch.loginShown >= 0, 5000);
        qApp->removeEventFilter(&watch);
        qInfo("BENCH start-up: console created to splash %lld ms; splash %lld ms (3000 ms pause "
              "and the search); search end to login dialog %lld ms (start() returned at %lld ms)",
              watch.splashShown, watch.splashGone - watch.splashShown,
              watch.loginShown - watch.splashGone, started);
        c.console->loginDialog()->hide();
        QTest::qWait(1000);
        qInfo("BENCH idle RSS after login: %lld KiB", residentKiB());

        QElapsedTimer clock;
        clock.start();
        for (int a = 0; a < 256; ++a)
            c.console->micPanel().MicOL_Creatbt(quint8(a));
        QCoreApplication::processEvents();
        qInfo("BENCH 256-button panel: %.1f ms", clock.nsecsElapsed() / 1e6);
        QCOMPARE(c.console->conferencePage()->micButtons().size(), size_t(256));
        c.console->state().MicCount = 256;

        // One vote answer with 256 units, both views' charts refilled.
        const int answers = 200;
        clock.restart();
        for (int i = 0; i < answers; ++i) {
            c.console->link().CommImcsReceiveData(QByteArray::fromHex("B2") + char(i % 256) +
                                                  char(0x0A) + char(1 + i % 3));
            QCoreApplication::processEvents();
        }
        qInfo("BENCH one vote answer (256 units, both views): %.2f ms",
              clock.nsecsElapsed() / 1e6 / answers);
        c.console->mainWindow()->close();
    }

    // The check of all 256 addresses, paced by its timer, answered by the simulator.
    void checkPacing()
    {
        Console256 c;
        c.make();
        c.console->start();
        c.console->loginDialog()->hide();
        QElapsedTimer clock;
        clock.start();
        c.console->unitCheck().start();
        while (c.console->state().CheckMode == 3 && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = clock.nsecsElapsed() / 1e6;
        QStringList missing;
        for (int a = 0; a < 256; ++a) {
            if (c.console->state().UnitState[size_t(a)] == 0)
                missing << QString::number(a);
        }
        qInfo("BENCH full check: %.1f ms against 38550 ms nominal (%+.3f %%), %d units found%s", ms,
              (ms - 38550) * 100 / 38550, c.console->state().MicCount,
              qPrintable(missing.isEmpty()
                             ? QString()
                             : QStringLiteral(", missing ") + missing.join(QLatin1Char(','))));
        c.console->mainWindow()->close();
    }

    // The collection walk of 256 units, 200 ms apart.
    void voteCollectionPacing()
    {
        Console256 c;
        c.make();
        c.console->start();
        c.console->loginDialog()->hide();
        for (int a = 0; a < 256; ++a)
            c.console->micPanel().MicOL_Creatbt(quint8(a));
        QCOMPARE(c.console->micPanel().addresses().size(), size_t(256));
        c.console->vote().VotePollIndex = 0;
        QElapsedTimer clock;
        clock.start();
        c.console->vote().Timer7.start();
        while (c.console->vote().Timer7.isActive() && clock.elapsed() < 70000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = clock.nsecsElapsed() / 1e6;
        qInfo("BENCH vote collection: %.1f ms against 51200 ms nominal (%+.3f %%)", ms,
              (ms - 51200) * 100 / 51200);
        c.console->mainWindow()->close();
    }
};

TAVENRA_TEST(Bench)
#include "bench.moc"
