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
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tavenra;

// The USB adapter of the serial link is pulled while the console runs: the simulated device
// goes away under the open port.
class SerialLostTest : public QObject {
    Q_OBJECT
private slots:
    void pulledAdapterLeavesEveryPageWorking()
    {
        test::SimConsoleRig::Options options;
        options.sysIni = "[Online]\r\nMicOL=0,5,9\r\n";
        test::SimConsoleRig rig(options);
        QVERIFY(rig.valid());
        app::Console &console = *rig.console;
        test::SimTransport &sim = rig.sim;
        test::RecordingNotifier &notifier = rig.notifier;
        core::Core &core = rig.core();
        console.start();
        QTRY_VERIFY_WITH_TIMEOUT(console.loginDialog()->isVisible(), 2000);
        console.loginDialog()->hide();
        auto *main = console.mainWindow();
        QCOMPARE(main->linkStatus(), QStringLiteral("软件与设备连接成功！"));
        QVERIFY(console.serial().isOpen());

        sim.loseLink();
        QTRY_COMPARE_WITH_TIMEOUT(main->linkStatus(),
                                  QStringLiteral("串口连接已断开：") + sim.device(), 3000);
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
        QCOMPARE(main->linkStatus(), QStringLiteral("串口连接已断开：") + sim.device());

        // The shutdown sequence still runs to its end.
        QSignalSpy finished(&console, &app::Console::finished);
        main->close();
        QCOMPARE(finished.size(), 1);
    }
};

TAVENRA_TEST(SerialLostTest)
#include "tst_seriallost.moc"
