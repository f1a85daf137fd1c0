#include "link/frame.h"
#include "support/clicks.h"
#include "support/consolerig.h"
#include "support/controls.h"
#include "support/registry.h"
#include "ui/camerapage.h"
#include "ui/logindialog.h"
#include "ui/mainwindow.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tavenra;

namespace {

// A loaded two-core machine may start a wait late or end it late; never early.
constexpr int LateMarginMs = 1500;

using test::click;

QRegularExpression line(const char *pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern));
}

int indexOf(const QStringList &lines, const char *pattern)
{
    const QRegularExpression re = line(pattern);
    for (int i = 0; i < lines.size(); ++i) {
        if (re.match(lines[i]).hasMatch())
            return i;
    }
    return -1;
}

// The console started against the simulator with units 3, 7 and 9 stored from the last
// session, the operator logged in and on the camera page.
std::unique_ptr<test::ConsoleRig> consoleOnTheCameraPage()
{
    test::ConsoleRig::Options options;
    options.sysIni = "[Data]\r\nPass=1234\r\n[Online]\r\nMicOL=0,3,7,9\r\n";
    auto rig = std::make_unique<test::ConsoleRig>(options);
    if (!rig->valid())
        return nullptr;
    rig->start();
    if (rig->core().link().state().DeviceConnected != -1)
        return nullptr;
    ui::LoginDialog *login = rig->console->loginDialog();
    if (!QTest::qWaitFor([&] { return login->isVisible(); }, 3000))
        return nullptr;
    auto *passwordEdit = test::control<QLineEdit>(login, "Edit1");
    QTest::keyClicks(passwordEdit, QStringLiteral("1234"));
    QTest::keyClick(passwordEdit, Qt::Key_Return);
    // The password is checked off the window thread: the pages appear when it answers.
    ui::MainWindow *main = rig->console->mainWindow();
    if (!QTest::qWaitFor(
            [&] { return test::control<QTabWidget>(main, "PageControl1")->isVisible(); }, 10000))
        return nullptr;
    test::control<QTabWidget>(main, "PageControl1")->setCurrentIndex(2);
    return rig;
}

}  // namespace

// The camera page driving the simulated central unit over a pseudo-terminal, on the real
// clock: the one run of the save sequence and of the one-to-four switch with their real
// waits.
class CameraSimulatorTest : public QObject {
    Q_OBJECT
    // One console for both runs: its start-up (3 s splash, the search) is proven elsewhere.
    std::unique_ptr<test::ConsoleRig> console_;

private slots:
    void initTestCase()
    {
        console_ = consoleOnTheCameraPage();
        QVERIFY(console_);
    }
    void cleanupTestCase() { console_.reset(); }

    void operatorStoresPositionsAndSetsTheMatrix()
    {
        std::unique_ptr<test::ConsoleRig> &rig = console_;
        test::SimProcess &sim = rig->sim;
        ui::CameraPage &page = *rig->console->cameraPage();
        // The page proposes the first unit present.
        auto *micAddressBox = test::control<QSpinBox>(&page, "SpinEdit2");
        auto *rightButton = test::control<ui::HoldButton>(&page, "SpeedButton4");
        auto *modeOnBox = test::control<QCheckBox>(&page, "CheckBox3");
        auto *modeValue1Edit = test::control<QLineEdit>(&page, "Edit5");
        auto *modeValue3Edit = test::control<QLineEdit>(&page, "Edit7");
        auto *modeValue4Edit = test::control<QLineEdit>(&page, "Edit8");
        QCOMPARE(micAddressBox->value(), 3);

        micAddressBox->setValue(7);
        test::control<QSpinBox>(&page, "SpinEdit7")->setValue(7);
        click(test::control<QPushButton>(&page, "Button26"));
        QVERIFY(
            !sim.waitForLine(line("^FRAME 18 EB 07 \\| start position setting, microphone 7"), 3000)
                 .isEmpty());

        // Steer: press and release pan right.
        QTest::mousePress(rightButton, Qt::LeftButton);
        QTest::mouseRelease(rightButton, Qt::LeftButton);
        QVERIFY(!sim.waitForLine(line("^CAMERA 81 01 06 01 0A 0A 02 03 FF \\| VISCA camera 1: pan "
                                      "right, pan speed 10, tilt speed 10 at 9600 baud$"),
                                 3000)
                     .isEmpty());
        QVERIFY(!sim.waitForLine(line("^CAMERA .*VISCA camera 1: pan/tilt stop, pan speed 24, tilt "
                                      "speed 24"),
                                 3000)
                     .isEmpty());

        // Save: stop, wait, record and move on to the next microphone, wait, start. The stop
        // and the start are seen as they leave, the move as the field changes.
        QElapsedTimer clock;
        clock.start();
        const QString stop = link::hexPairs(link::envelope(QByteArray::fromHex("18EC07")));
        const QString start = link::hexPairs(link::envelope(QByteArray::fromHex("18EB09")));
        qint64 stopSent = -1, movedOn = -1, startSent = -1;
        QObject context;
        connect(&rig->core().link(), &link::Link::frameSent, &context, [&](const QString &frame) {
            if (frame == stop)
                stopSent = clock.elapsed();
            else if (frame == start)
                startSent = clock.elapsed();
        });
        connect(micAddressBox, &QSpinBox::valueChanged, &context,
                [&] { movedOn = clock.elapsed(); });
        click(test::control<QPushButton>(&page, "Button13"));
        QVERIFY(stopSent >= 0 && movedOn >= 0 && startSent >= 0);
        const qint64 firstWait = movedOn - stopSent, secondWait = startSent - movedOn;
        QVERIFY2(firstWait >= 1000 && firstWait < 1000 + LateMarginMs,
                 qPrintable(QString::number(firstWait)));
        QVERIFY2(secondWait >= 1000 && secondWait < 1000 + LateMarginMs,
                 qPrintable(QString::number(secondWait)));

        // The acknowledgement came back while the save still waited.
        QVERIFY(!sim.waitForLine(line("^TRACK BE 02 81 07 07 00 00 0D \\| store microphone 7: "
                                      "position 7, camera 81, input 1 output 1, VISCA"),
                                 3000)
                     .isEmpty());
        QVERIFY(!sim.waitForLine(line("^TX BE 02 07 02 07 0D$"), 3000).isEmpty());
        QVERIFY(!sim.waitForLine(line("^FRAME 18 EB 09 "), 3000).isEmpty());
        QCOMPARE(rig->notifier.infos,
                 (QStringList{QStringLiteral("保存设置完成"), QStringLiteral("保存成功")}));
        QCOMPARE(micAddressBox->value(), 9);
        // Stop came before the record, the restart after it.
        const QStringList lines = sim.lines();
        QVERIFY(indexOf(lines, "^FRAME 18 EC 07 ") >= 0);
        QVERIFY(indexOf(lines, "^FRAME 18 EC 07 ") < indexOf(lines, "^TRACK BE 02 81 07"));
        QVERIFY(indexOf(lines, "^TRACK BE 02 81 07") < indexOf(lines, "^FRAME 18 EB 09 "));

        // The matrix: one switch, then mode settings answered with the mode status.
        click(test::control<QRadioButton>(&page, "RadioButton5"));   // input 3
        click(test::control<QRadioButton>(&page, "RadioButton10"));  // output 4
        click(test::control<QPushButton>(&page, "Button12"));
        QVERIFY(!sim.waitForLine(line("^VIDEO BE 01 19 51 32 00 0D \\| switch input 3 to output 4"),
                                 3000)
                     .isEmpty());
        modeOnBox->setChecked(true);
        modeValue1Edit->setText(QStringLiteral("12"));
        modeValue3Edit->setText(QStringLiteral("a"));
        modeValue4Edit->setText(QStringLiteral("FF"));
        click(test::control<QPushButton>(&page, "Button22"));
        QVERIFY(!sim.waitForLine(line("^VIDEO BE 03 01 01 12 00 0A FF FF \\| mode on"), 3000)
                     .isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(modeValue3Edit->text(), QStringLiteral("0A"), 3000);
        QCOMPARE(
            (QStringList{modeValue1Edit->text(), test::control<QLineEdit>(&page, "Edit6")->text(),
                         modeValue4Edit->text()}),
            (QStringList{QStringLiteral("12"), QStringLiteral("00"), QStringLiteral("FF")}));
        QVERIFY(modeOnBox->isChecked());
        QVERIFY(rig->notifier.errors.isEmpty());
    }

    void oneInToFourOutPausesTheConsole()
    {
        std::unique_ptr<test::ConsoleRig> &rig = console_;
        test::SimProcess &sim = rig->sim;
        const int linesBefore = int(sim.lines().size());
        ui::CameraPage &page = *rig->console->cameraPage();
        click(test::control<QRadioButton>(&page, "RadioButton5"));  // input 3
        click(test::control<QCheckBox>(&page, "CheckBox2"));

        // Four messages, each followed by a plain 800 ms pause: nothing else is handled until
        // the last pause is over.
        bool handledMeanwhile = false;
        QTimer::singleShot(0, &page, [&] { handledMeanwhile = true; });
        QElapsedTimer clock;
        clock.start();
        test::control<QPushButton>(&page, "Button12")->click();
        const qint64 took = clock.elapsed();
        QVERIFY(!handledMeanwhile);
        QVERIFY2(took >= 4 * 800 && took < 4 * 800 + LateMarginMs,
                 qPrintable(QString::number(took)));

        QVERIFY(!sim.waitForLine(line("^VIDEO BE 01 19 51 32 00 0D \\| switch input 3 to output 4; "
                                      "outputs show inputs 3 3 3 3$"),
                                 3000)
                     .isEmpty());
        const QStringList lines = sim.lines().mid(linesBefore);
        int previous = -1;
        for (const char *m : {"^VIDEO BE 01 19 51 02 00 0D ", "^VIDEO BE 01 19 51 12 00 0D ",
                              "^VIDEO BE 01 19 51 22 00 0D ", "^VIDEO BE 01 19 51 32 00 0D "}) {
            const int at = indexOf(lines, m);
            QVERIFY2(at > previous, m);
            previous = at;
        }
        QVERIFY(rig->notifier.errors.isEmpty());
    }
};

TAVENRA_TEST(CameraSimulatorTest)
#include "tst_camerasim.moc"
