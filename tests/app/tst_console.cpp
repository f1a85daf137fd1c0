#include "app/console.h"
#include "app/instancelock.h"
#include "settings/inifile.h"
#include "support/consolerig.h"
#include "support/controls.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/mtdb.h"
#include "support/pty.h"
#include "support/readonly.h"
#include "support/registry.h"
#include "support/simprocess.h"
#include "ui/logindialog.h"
#include "ui/mainwindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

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
    const LanguageState s;
    return settings::IniFile(dir + QStringLiteral("/Sys.ini"), s)
        .readString(QLatin1String(section), QLatin1String(key), QStringLiteral("<absent>"));
}

// The four quit frames, in order, as the simulator decoded them (its process, or its central
// unit in this process).
template <class Simulator>
QStringList quitLines(Simulator &sim)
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
    // The one run of the start-up and of the quit sequence on the real clock.
    void startsAgainstTheSimulatorAndQuitsCleanly()
    {
        test::ConsoleRig rig;
        QVERIFY(rig.valid());
        app::Console &console = *rig.console;
        test::SimProcess &sim = rig.sim;
        test::RecordingNotifier &notifier = rig.notifier;
        const QString dirPath = rig.dir.path();

        QElapsedTimer clock;
        clock.start();
        console.start();
        const qint64 startMs = clock.elapsed();
        qInfo("start-up to the end of the search: %lld ms", startMs);
        // The 3000 ms splash wait and one probe of 1400 ms, with room for a loaded machine.
        QVERIFY2(startMs >= 3000 + 1400 && startMs < 3000 + 1400 + 3000,
                 qPrintable(QString::number(startMs)));

        auto *main = console.mainWindow();
        QCOMPARE(main->linkStatus(), QStringLiteral("软件与设备连接成功！"));
        QCOMPARE(main->statusText(), QStringLiteral("FE 01 18 07 00 20 FF "));
        QVERIFY(notifier.infos.isEmpty());
        QVERIFY(notifier.errors.isEmpty());
        QCOMPARE(console.core().link().state().DeviceConnected, -1);
        QCOMPARE(main->size(), QSize(1072, 705) - QSize(0, 0));
        QCOMPARE(main->windowTitle(), QStringLiteral("Tavenra"));
        QVERIFY(!test::control<QTabWidget>(main, "PageControl1")->isVisible());
        QCOMPARE(test::control<QTabWidget>(main, "PageControl1")->count(), 4);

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
        QVERIFY2(quitMs >= 900 && quitMs < 900 + 1500,  // three 300 ms pauses
                 qPrintable(QString::number(quitMs)));
        QVERIFY(!console.serial().isOpen());
        QCOMPARE(readIni(dirPath, "Online", "MicOL"), QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(quitLines(sim).size(), 4, 3000);
        QCOMPARE(quitLines(sim), (QStringList{QStringLiteral("FE 01 18 31 00 4A FF"),
                                              QStringLiteral("FE 01 18 31 00 4A FF"),
                                              QStringLiteral("FE 01 18 07 01 21 FF"),
                                              QStringLiteral("FE 01 18 07 01 21 FF")}));
    }

    void withoutACentralUnitSaysSoAndStillQuits()
    {
        test::ConsoleRig::Options options;
        options.startSim = false;  // no ports at all
        options.virtualTime = true;
        options.sysIni = "[Language]\r\nsetlanguage=1\r\n[Online]\r\nMicOL=0,5,9\r\n";
        test::ConsoleRig rig(options);
        QVERIFY(rig.valid());
        // This program folder has no BMP/1.bmp.
        QVERIFY(QDir(rig.dir.filePath(QStringLiteral("BMP"))).removeRecursively());
        app::Console &console = *rig.console;
        test::RecordingNotifier &notifier = rig.notifier;
        console.start();
        QCOMPARE(console.mainWindow()->linkStatus(), QStringLiteral("Connect failure！"));
        QCOMPARE(notifier.infos, QStringList{QStringLiteral("Connect failure！")});
        QTRY_VERIFY_WITH_TIMEOUT(console.loginDialog()->isVisible(), 2000);
        console.loginDialog()->hide();
        // The stored online units came back as buttons, in order.
        const PanelState &panel = console.core().micPanel().state();
        QCOMPARE(panel.MicCount, 2);
        QCOMPARE(panel.MicOLList, QStringLiteral("5,9,"));
        QCOMPARE(console.core().participantDb().MicOLSaved(), QStringLiteral("5,9,"));
        QCOMPARE(int(panel.UnitState[5]), 1);
        QCOMPARE(int(panel.UnitState[9]), 1);
        QCOMPARE(console.core().micPanel().addresses(), (std::vector<quint8>{5, 9}));
        // This program folder has no BMP/1.bmp: one message for the run, not one per button.
        QCOMPARE(notifier.errors.size(), 1);
        QVERIFY(notifier.errors.at(0).contains(QStringLiteral("BMP/1.bmp")));
        console.mainWindow()->close();
        QCOMPARE(readIni(rig.dir.path(), "Online", "MicOL"), QStringLiteral("0,5,9"));
        QCOMPARE(notifier.errors.size(), 1);
    }

    void unwritableSettingsStillSendTheQuitSequence()
    {
        test::SimConsoleRig rig;
        QVERIFY(rig.valid());
        app::Console &console = *rig.console;
        test::RecordingNotifier &notifier = rig.notifier;
        test::SimTransport &sim = rig.sim;
        console.start();
        console.loginDialog()->hide();
        // Sys.ini turns into a folder: no write can replace it.
        QFile::remove(rig.dir.filePath(QStringLiteral("Sys.ini")));
        QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("Sys.ini")));
        console.mainWindow()->close();
        QCOMPARE(notifier.errors.size(), 1);
        QVERIFY(notifier.errors.at(0).contains(QStringLiteral("Sys.ini")));
        QTRY_COMPARE_WITH_TIMEOUT(quitLines(sim).size(), 4, 3000);
    }
};

// The real program in a program folder of its own, its serial search list given.
struct Program {
    QTemporaryDir dir;
    QProcess process;

    Program()
    {
        layOutProgramFolder(dir);
        QFile::copy(QStringLiteral(TAVENRA_CONSOLE_PATH), dir.filePath(QStringLiteral("tavenra")));
    }
    bool start(const QStringList &ports, QProcess &into)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVENRA_SERIAL_PORTS"), ports.join(QLatin1Char(',')));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        into.setProcessEnvironment(env);
        into.start(dir.filePath(QStringLiteral("tavenra")), {});
        return into.waitForStarted(5000);
    }
    bool start(const QStringList &ports) { return start(ports, process); }
    void signal(int number) { ::kill(pid_t(process.processId()), number); }
};

// The real program, stopped by the system.
class QuitSignalTest : public QObject {
    Q_OBJECT
private slots:
    void signalRunsTheShutdownSequence_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM, the system's shutdown") << int(SIGTERM);
        QTest::newRow("SIGHUP, the terminal closed") << int(SIGHUP);
    }
    void signalRunsTheShutdownSequence()
    {
        QFETCH(int, number);
        Program program;
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--pty")}));
        QVERIFY(program.start({sim.ptyPath()}));
        QVERIFY(!sim.waitForLine(QRegularExpression(QStringLiteral("^TX FE 18")), 10000).isEmpty());
        test::SimProcess::waitFor(1500);  // the search has ended, the loop runs
        program.signal(number);
        QVERIFY(program.process.waitForFinished(5000));
        QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
        QTRY_COMPARE_WITH_TIMEOUT(quitLines(sim).size(), 4, 3000);
        QCOMPARE(readIni(program.dir.path(), "Online", "MicOL"), QStringLiteral("0"));
    }

    // A stop that comes during the port search ends it at the next probe: the ports after it
    // are never tried, and the shutdown still runs (quit sequence on the port last open).
    void stopDuringTheSearchEndsItAtTheNextProbe()
    {
        test::Pty first;
        test::Pty second;
        QVERIFY(first.isValid() && second.isValid());
        Program program;
        QFile ini(program.dir.filePath(QStringLiteral("Sys.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Online]\r\nMicOL=0,4,8\r\n");
        ini.close();
        QVERIFY(program.start({first.slavePath(), second.slavePath()}));
        // The first probe of the first port: the search is under way.
        QCOMPARE(first.read(7, 10000), test::framed("180700"));
        program.signal(SIGTERM);
        QVERIFY(program.process.waitForFinished(10000));
        QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
        // The rest of the first probe, then the quit sequence; nothing ever reached port 2.
        const QByteArray rest = first.read(2 * 7 + 4 * 7, 3000);
        QVERIFY2(rest.endsWith(test::framed("183100") + test::framed("183100") +
                               test::framed("180701") + test::framed("180701")),
                 rest.toHex(' ').constData());
        QVERIFY(second.read(1, 300).isEmpty());
        // The start-up went on to its end before the shutdown: the stored units are kept.
        QCOMPARE(readIni(program.dir.path(), "Online", "MicOL"), QStringLiteral("0,4,8"));
    }
};

// One console per program folder: a second start leaves the first alone.
class InstanceTest : public QObject {
    Q_OBJECT
private slots:
    // Why a console does not start is said as it is: another console, or a folder it cannot
    // write (never taken for another console).
    void refusalSaysWhy_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("neverSays");
        QTest::newRow("held, Chinese")
            << false << false << QStringLiteral("软件已在运行") << QStringLiteral("不能写入");
        QTest::newRow("held, English")
            << false << true << QStringLiteral("Tavenra is already running in")
            << QStringLiteral("cannot be written");
        QTest::newRow("read-only folder, Chinese")
            << true << false << QStringLiteral("程序文件夹 %1 不能写入")
            << QStringLiteral("已在运行");
        QTest::newRow("read-only folder, English")
            << true << true << QStringLiteral("The program folder %1 cannot be written")
            << QStringLiteral("already running");
    }
    void refusalSaysWhy()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, english);
        QFETCH(QString, says);
        QFETCH(QString, neverSays);
        QTemporaryDir dir;
        const QString folder = app::programFolder(dir.path());
        std::optional<app::InstanceLock> first;
        std::optional<test::ReadOnlyPath> guard;
        if (readOnly)
            guard.emplace(dir.path());
        else
            QVERIFY(first.emplace(folder).acquired());
        const app::InstanceLock second(folder);
        QVERIFY(!second.acquired());
        const QString text = second.refusalText(english);
        QVERIFY2(text.contains(says.arg(folder)) && !text.contains(neverSays), qPrintable(text));
        if (readOnly)
            QVERIFY(text.contains(QLatin1String(app::InstanceLock::FileName)));
    }

    void secondConsoleInTheSameFolderRefusesToStart()
    {
        Program program;
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--pty")}));
        QVERIFY(program.start({sim.ptyPath()}));
        QVERIFY(!sim.waitForLine(QRegularExpression(QStringLiteral("^TX FE 18")), 10000).isEmpty());
        test::SimProcess::waitFor(1500);
        const QString iniPath = program.dir.filePath(QStringLiteral("Sys.ini"));
        QFile::remove(iniPath);
        QFile ini(iniPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Language]\r\nsetlanguage=1\r\n[Online]\r\nMicOL=0,4\r\n");
        ini.close();
        const QByteArray before = test::readFile(iniPath);
        const int linesBefore = int(sim.lines().size());

        QProcess second;
        QVERIFY(program.start({sim.ptyPath()}, second));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY2(second.readAllStandardError().contains("Tavenra is already running"), "refusal");
        test::SimProcess::waitFor(500);
        QCOMPARE(sim.lines().size(), linesBefore);  // nothing sent
        QCOMPARE(test::readFile(iniPath), before);  // nothing written

        // The first console goes on and ends as usual.
        program.signal(SIGTERM);
        QVERIFY(program.process.waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(quitLines(sim).size(), 4, 3000);
    }
};

TAVENRA_TEST(ConsoleTest)
TAVENRA_TEST(QuitSignalTest)
TAVENRA_TEST(InstanceTest)
#include "tst_console.moc"
