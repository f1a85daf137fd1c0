#include "app/console.h"
#include "support/fakes.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "support/simprocess.h"
#include "ui/conferencepage.h"
#include "ui/tform13.h"
#include "ui/tfrmmain.h"
#include "ui/tfrnmodelset.h"
#include "ui/votingpage.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tavenra;

// The USB adapter of the serial link is pulled while the console runs: the simulator closes
// its pseudo-terminal under the open port.
class SerialLostTest : public QObject {
    Q_OBJECT
private slots:
    void pulledAdapterLeavesEveryPageWorking()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("BMP")));
        QFile::copy(QStringLiteral(TAVENRA_APPDIR "/BMP/1.bmp"),
                    dir.filePath(QStringLiteral("BMP/1.bmp")));
        QVERIFY(test::createDeliveredDatabase(dir.path()));
        QFile ini(dir.filePath(QStringLiteral("Sys.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Online]\r\nMicOL=0,5,9\r\n");
        ini.close();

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
        QTRY_VERIFY_WITH_TIMEOUT(console.loginDialog()->isVisible(), 2000);
        console.loginDialog()->hide();
        auto *main = console.mainWindow();
        QCOMPARE(main->panel0(), QStringLiteral("软件与设备连接成功！"));
        QVERIFY(console.serial().isOpen());

        sim.command("hangup");
        QVERIFY(!sim.waitForLine(
                        QRegularExpression(QStringLiteral("^NOTE pseudo-terminal hung up")), 3000)
                     .isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(main->panel0(),
                                  QStringLiteral("串口连接已断开：") + sim.ptyPath(), 3000);
        QVERIFY(!console.serial().isOpen());
        QVERIFY(notifier.errors.isEmpty());

        // Conference page: a microphone click still toggles the button's state; the command
        // goes nowhere.
        auto *conference = console.conferencePage();
        QCOMPARE(conference->micButtons().size(), size_t(2));
        const quint8 before = console.state().MicOpen[5];
        conference->micButtons().at(0)->click();
        QCOMPARE(int(console.state().MicOpen[5]), before ? 0 : 1);
        console.link().sendRaw(QByteArray::fromHex("B1050B01C2"));
        console.link().sendFrame(QByteArray::fromHex("180700"));

        // Speech mode read: nothing answers, the indicator gives up after its ticks.
        QSignalSpy timedOut(&console.speechMode(), &conference::SpeechMode::readTimedOut);
        console.speechModeDialog()->Button1->click();
        QVERIFY(console.state().ReadPending != 0);
        for (int i = 0; i < 6; ++i)
            console.speechMode().Timer1Timer();
        QCOMPARE(timedOut.size(), 1);
        QCOMPARE(console.state().ReadPending, 0);
        QCOMPARE(main->panel1(), QStringLiteral("超时！"));

        // Voting page: a vote starts and counts down.
        console.votingPage()->Button1->click();
        QVERIFY(console.vote().Timer2.isActive());
        console.vote().Timer2Timer();
        console.vote().Timer2.stop();
        console.vote().Timer7.stop();

        // Unit check: it runs its ticks and is stopped again.
        console.unitCheck().start();
        console.unitCheck().tick();
        console.unitCheck().tick();
        console.unitCheck().stop();

        QVERIFY2(notifier.errors.isEmpty(), qPrintable(notifier.errors.join(QLatin1Char('\n'))));
        QCOMPARE(main->panel0(), QStringLiteral("串口连接已断开：") + sim.ptyPath());

        // The shutdown sequence still runs to its end.
        QSignalSpy finished(&console, &app::Console::finished);
        main->close();
        QCOMPARE(finished.size(), 1);
    }
};

TAVENRA_TEST(SerialLostTest)
#include "tst_seriallost.moc"
