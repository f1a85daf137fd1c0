#include "app/console.h"
#include "support/consolerig.h"
#include "support/controls.h"
#include "support/registry.h"
#include "ui/conferencepage.h"
#include "ui/logindialog.h"
#include "ui/mainwindow.h"
#include "ui/speechmodedialog.h"
#include "ui/votingpage.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tavenra;

// The USB adapter of the serial link is pulled while the console runs: the device goes away
// under the open port. Every page still works, and the shutdown runs to its end.
class SerialLostTest : public QObject {
    Q_OBJECT
private slots:
    // The simulated device in this process goes away.
    void pulledAdapterLeavesEveryPageWorking()
    {
        test::SimConsoleRig::Options options;
        options.sysIni = "[Online]\r\nMicOL=0,5,9\r\n";
        test::SimConsoleRig rig(options);
        QVERIFY(rig.valid());
        runUntilConnected(rig);
        if (QTest::currentTestFailed())
            return;

        rig.sim.loseLink();
        everyPageWorksAfterLoss(*rig.console, rig.notifier, rig.sim.device());
    }

    // The simulator process closes its pseudo-terminal: the real port reads its end.
    void hungUpPseudoTerminalLeavesEveryPageWorking()
    {
        test::ConsoleRig::Options options;
        options.sysIni = "[Online]\r\nMicOL=0,5,9\r\n";
        test::ConsoleRig rig(options);
        QVERIFY(rig.valid());
        runUntilConnected(rig);
        if (QTest::currentTestFailed())
            return;

        rig.sim.command("hangup");
        QVERIFY(!rig.sim
                     .waitForLine(
                         QRegularExpression(QStringLiteral("^NOTE pseudo-terminal hung up")), 3000)
                     .isEmpty());
        everyPageWorksAfterLoss(*rig.console, rig.notifier, rig.sim.ptyPath());
    }

private:
    // Started, past the login, and connected on the serial port.
    template <class Rig>
    static void runUntilConnected(Rig &rig)
    {
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(rig.console->loginDialog()->isVisible(), 2000);
        rig.console->loginDialog()->hide();
        QCOMPARE(rig.console->mainWindow()->linkStatus(), QStringLiteral("软件与设备连接成功！"));
        QVERIFY(rig.console->serial().isOpen());
    }

    static void everyPageWorksAfterLoss(app::Console &console, test::RecordingNotifier &notifier,
                                        const QString &device)
    {
        core::Core &core = console.core();
        auto *main = console.mainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(main->linkStatus(), QStringLiteral("串口连接已断开：") + device,
                                  3000);
        QVERIFY(!console.serial().isOpen());
        QVERIFY(notifier.errors.isEmpty());

        // Conference page: a microphone click still toggles the button's state; the command
        // goes nowhere.
        auto *conference = console.conferencePage();
        QCOMPARE(conference->findChildren<ui::MicButton *>().size(), 2);
        const quint8 before = core.micPanel().state().MicOpen[5];
        test::control<ui::MicButton>(conference, "Mic0")->click();
        QCOMPARE(int(core.micPanel().state().MicOpen[5]), before ? 0 : 1);
        core.link().sendRaw(QByteArray::fromHex("B1050B01C2"));
        core.link().sendFrame(QByteArray::fromHex("180700"));

        // Speech mode read: nothing answers, the indicator gives up after its ticks.
        QSignalSpy timedOut(&core.speechMode(), &conference::SpeechMode::readTimedOut);
        test::control<QPushButton>(console.speechModeDialog(), "Button1")->click();
        QVERIFY(core.speechMode().readIndicator().ReadPending != 0);
        for (int i = 0; i < 6; ++i)
            core.speechMode().readWatchTick();
        QCOMPARE(timedOut.size(), 1);
        QCOMPARE(core.speechMode().readIndicator().ReadPending, 0);
        QCOMPARE(main->statusText(), QStringLiteral("超时！"));

        // Voting page: a vote starts and counts down.
        test::control<QPushButton>(console.votingPage(), "Button1")->click();
        QVERIFY(core.vote().countingDown());
        core.vote().countdownTick();
        core.vote().halt();

        // Unit check: it runs its ticks and is stopped again.
        core.unitCheck().start();
        core.unitCheck().tick();
        core.unitCheck().tick();
        core.unitCheck().stop();

        QVERIFY2(notifier.errors.isEmpty(), qPrintable(notifier.errors.join(QLatin1Char('\n'))));
        QCOMPARE(main->linkStatus(), QStringLiteral("串口连接已断开：") + device);

        // The shutdown sequence still runs to its end.
        QSignalSpy finished(&console, &app::Console::finished);
        main->close();
        QCOMPARE(finished.size(), 1);
    }
};

TAVENRA_TEST(SerialLostTest)
#include "tst_seriallost.moc"
