#include "app/console.h"
#include "app/micol.h"
#include "conference/micpanel.h"
#include "settings/inifile.h"
#include "support/fakes.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "support/simprocess.h"
#include "support/speed.h"
#include "ui/tform13.h"
#include "ui/tfrmmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;

namespace {

// A program folder as the build lays it out: the picture and the delivered database.
void layOutProgramFolder(const QTemporaryDir &dir)
{
    QDir().mkpath(dir.filePath(QStringLiteral("BMP")));
    QFile::copy(QStringLiteral(TAVENRA_APPDIR "/BMP/1.bmp"),
                dir.filePath(QStringLiteral("BMP/1.bmp")));
    QVERIFY(test::createDeliveredDatabase(dir.path()));
}

const QRegularExpression quitStop(QStringLiteral("^FRAME 18 31 00 "));
const QRegularExpression quitRelease(QStringLiteral("^FRAME 18 07 01 "));

QString readIni(const QString &dir, const char *section, const char *key)
{
    SharedState s;
    return settings::IniFile(dir + QStringLiteral("/Sys.ini"), s)
        .readString(QLatin1String(section), QLatin1String(key), QStringLiteral("<absent>"));
}

// The four quit frames, in order, as the simulator decoded them.
QStringList quitLines(test::SimProcess &sim)
{
    QStringList quit;
    for (const QString &line : sim.lines()) {
        if (quitStop.match(line).hasMatch() || quitRelease.match(line).hasMatch())
            quit << line.section(QLatin1Char('|'), 2, 2).trimmed();
    }
    return quit;
}

}  // namespace

class ConsoleTest : public QObject {
    Q_OBJECT
private slots:
    void startsAgainstTheSimulatorAndQuitsCleanly()
    {
        QTemporaryDir dir;
        layOutProgramFolder(dir);
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--pty")}));
        test::RecordingNotifier notifier;
        app::ConsoleOptions options;
        options.appDir = dir.path();
        options.serialPorts = {sim.ptyPath()};
        options.serialPortsGiven = true;
        options.notifier = &notifier;
        app::Console console(options);

        QElapsedTimer clock;
        clock.start();
        console.start();
        const qint64 startMs = clock.elapsed();
        qInfo("start-up to the end of the search: %lld ms", startMs);
        QVERIFY(startMs >= 3000 + 1400);
        QVERIFY(!test::speedBoundsChecked || startMs < 3000 + 1400 + 600);

        auto *main = console.mainWindow();
        QCOMPARE(main->panel0(), QStringLiteral("软件与设备连接成功！"));
        QCOMPARE(main->panel1(), QStringLiteral("FE 01 18 07 00 20 FF "));
        QVERIFY(notifier.infos.isEmpty());
        QVERIFY(notifier.errors.isEmpty());
        QCOMPARE(console.state().DeviceConnected, -1);
        QCOMPARE(main->size(), QSize(1072, 705) - QSize(0, 0));
        QCOMPARE(main->windowTitle(), QStringLiteral("Tavenra"));
        QVERIFY(!main->PageControl1->isVisible());
        QCOMPARE(main->PageControl1->count(), 4);

        // The login comes once the loop runs, after the main window.
        QVERIFY(!console.loginDialog()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(console.loginDialog()->isVisible(), 2000);
        QVERIFY(main->isVisible());
        console.loginDialog()->hide();

        QSignalSpy finished(&console, &app::Console::finished);
        clock.restart();
        main->close();
        const qint64 quitMs = clock.elapsed();
        QCOMPARE(finished.size(), 1);
        QVERIFY(quitMs >= 900);  // three 300 ms pauses
        QVERIFY(!console.serial().isOpen());
        QCOMPARE(readIni(dir.path(), "Online", "MicOL"), QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(quitLines(sim).size(), 4, 3000);
        QCOMPARE(quitLines(sim), (QStringList{QStringLiteral("FE 01 18 31 00 4A FF"),
                                              QStringLiteral("FE 01 18 31 00 4A FF"),
                                              QStringLiteral("FE 01 18 07 01 21 FF"),
                                              QStringLiteral("FE 01 18 07 01 21 FF")}));
    }

    void withoutACentralUnitSaysSoAndStillQuits()
    {
        QTemporaryDir dir;
        QVERIFY(test::createDeliveredDatabase(dir.path()));
        QFile ini(dir.filePath(QStringLiteral("Sys.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Language]\r\nsetlanguage=1\r\n[Online]\r\nMicOL=0,5,9\r\n");
        ini.close();
        test::RecordingNotifier notifier;
        app::ConsoleOptions options;
        options.appDir = dir.path();
        options.serialPortsGiven = true;  // no ports at all
        options.notifier = &notifier;
        app::Console console(options);
        console.start();
        QCOMPARE(console.mainWindow()->panel0(), QStringLiteral("Connect failure！"));
        QCOMPARE(notifier.infos, QStringList{QStringLiteral("Connect failure！")});
        QTRY_VERIFY_WITH_TIMEOUT(console.loginDialog()->isVisible(), 2000);
        console.loginDialog()->hide();
        // The stored online units came back as buttons, in order.
        QCOMPARE(console.state().MicCount, 2);
        QCOMPARE(console.state().MicOLList, QStringLiteral("5,9,"));
        QCOMPARE(console.state().MicOLSaved, QStringLiteral("5,9,"));
        QCOMPARE(int(console.state().UnitState[5]), 1);
        QCOMPARE(int(console.state().UnitState[9]), 1);
        QCOMPARE(console.micPanel().addresses(), (std::vector<quint8>{5, 9}));
        // This program folder has no BMP/1.bmp: one message for the run, not one per button.
        QCOMPARE(notifier.errors.size(), 1);
        QVERIFY(notifier.errors.at(0).contains(QStringLiteral("BMP/1.bmp")));
        console.mainWindow()->close();
        QCOMPARE(readIni(dir.path(), "Online", "MicOL"), QStringLiteral("0,5,9"));
        QCOMPARE(notifier.errors.size(), 1);
    }

    void unwritableSettingsStillSendTheQuitSequence()
    {
        QTemporaryDir dir;
        layOutProgramFolder(dir);
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--pty")}));
        test::RecordingNotifier notifier;
        app::ConsoleOptions options;
        options.appDir = dir.path();
        options.serialPorts = {sim.ptyPath()};
        options.serialPortsGiven = true;
        options.notifier = &notifier;
        app::Console console(options);
        console.start();
        console.loginDialog()->hide();
        // Sys.ini turns into a folder: no write can replace it.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Sys.ini"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Sys.ini")));
        console.mainWindow()->close();
        QCOMPARE(notifier.errors.size(), 1);
        QVERIFY(notifier.errors.at(0).contains(QStringLiteral("Sys.ini")));
        QTRY_COMPARE_WITH_TIMEOUT(quitLines(sim).size(), 4, 3000);
    }

    void micOLText_data()
    {
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<int>{} << QStringLiteral("0");
        QTest::newRow("three") << QList<int>{200, 3, 17} << QStringLiteral("0,3,17,200");
        QTest::newRow("edges") << QList<int>{0, 255} << QStringLiteral("0,0,255");
    }
    void micOLText()
    {
        QFETCH(QList<int>, present);
        QFETCH(QString, text);
        std::array<quint8, 256> state{};
        for (int a : present)
            state[size_t(a)] = a % 2 ? 2 : 1;
        state[100] = 3;  // neither 1 nor 2: not saved
        QCOMPARE(app::micOLText(state), text);
    }

    void micOLAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("addresses");
        QTest::newRow("placeholder only") << QStringLiteral("0") << QList<int>{};
        QTest::newRow("empty") << QString() << QList<int>{};
        QTest::newRow("two units") << QStringLiteral("0,5,9") << QList<int>{5, 9};
        QTest::newRow("unit zero") << QStringLiteral("0,0") << QList<int>{0};
        QTest::newRow("bad items skipped")
            << QStringLiteral("0,7,x,256,-1,12a,,+3, 8 ,255") << QList<int>{7, 8, 255};
    }
    void micOLAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, addresses);
        QList<int> got;
        for (quint8 a : app::micOLAddresses(text))
            got << a;
        QCOMPARE(got, addresses);
    }

    // The real program, stopped by SIGTERM as the system does at shutdown.
    void sigtermRunsTheShutdownSequence()
    {
        QTemporaryDir dir;
        layOutProgramFolder(dir);
        QVERIFY(QFile::copy(QStringLiteral(TAVENRA_CONSOLE_PATH),
                            dir.filePath(QStringLiteral("tavenra"))));
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--pty")}));
        QProcess console;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVENRA_SERIAL_PORTS"), sim.ptyPath());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        console.setProcessEnvironment(env);
        console.start(dir.filePath(QStringLiteral("tavenra")), {});
        QVERIFY(console.waitForStarted(5000));
        QVERIFY(!sim.waitForLine(QRegularExpression(QStringLiteral("^TX FE 18")), 10000).isEmpty());
        test::SimProcess::waitFor(1500);  // the search has ended, the loop runs
        console.terminate();
        QVERIFY(console.waitForFinished(5000));
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QTRY_COMPARE_WITH_TIMEOUT(quitLines(sim).size(), 4, 3000);
        QCOMPARE(readIni(dir.path(), "Online", "MicOL"), QStringLiteral("0"));
    }

    // A stop that comes during the port search is not lost.
    void sigtermDuringStartUpStillShutsDown()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QStringLiteral(TAVENRA_CONSOLE_PATH),
                            dir.filePath(QStringLiteral("tavenra"))));
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--pty")}));
        QProcess console;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVENRA_SERIAL_PORTS"), sim.ptyPath());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        console.setProcessEnvironment(env);
        console.start(dir.filePath(QStringLiteral("tavenra")), {});
        QVERIFY(console.waitForStarted(5000));
        QVERIFY(!sim.waitForLine(QRegularExpression(QStringLiteral("^TX FE 18")), 10000).isEmpty());
        console.terminate();  // the probe still waits on its Delay
        QVERIFY(console.waitForFinished(8000));
        QTRY_COMPARE_WITH_TIMEOUT(quitLines(sim).size(), 4, 3000);
    }
};

TAVENRA_TEST(ConsoleTest)
#include "tst_console.moc"
