/*
 * Runs one operator session on the camera page against a simulator process, reached through a
 * serial transport opened on the simulator's pseudo-terminal. Clicks on the page go out through
 * the link, and the test reads what arrived from the lines the simulator reports; replies come
 * back through the dispatcher and the page handler to the page. The steps build on each other:
 * position setting must run before the save, and the save before the order of the reported lines
 * can be checked.
 */
#include "link/qtserialtransport.h"
#include "rig.h"
#include "support/registry.h"
#include "support/simprocess.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace tavenra;

namespace {

void click(QWidget *w)
{
    // Eight pixels from the left edge hits the indicator of a radio button or check box; the
    // centre of a wide one may lie beyond its text.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
}

QRegularExpression line(const char *pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern));
}

}  // namespace

// The camera page driving the simulated central unit over a pseudo-terminal, with the real
// waits.
class CameraSimulatorTest : public QObject {
    Q_OBJECT
private slots:
    void operatorStoresPositionsAndSetsTheMatrix()
    {
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--pty")}));
        SharedState state;
        link::QtSerialTransport serial;
        serial.open(sim.ptyPath());
        test::FakeUdpTransport udp;
        test::RecordingNotifier notifier;
        test::PageHandler handler;
        link::Dispatcher dispatcher(state, handler, notifier);
        link::Link link(state, serial, udp, dispatcher, notifier);
        ui::CameraPage page(state, link, notifier);
        // The page can only be hooked in last: the dispatcher takes the handler, the link takes
        // the dispatcher and the page takes the link.
        handler.page = &page;
        page.show();
        // Microphones 3, 7 and 9 count as online, so the save at 7 moves on to 9.
        for (int a : {3, 7, 9})
            state.UnitState[size_t(a)] = 1;

        page.SpinEdit2->setValue(7);
        page.SpinEdit7->setValue(7);
        click(page.Button26);
        QVERIFY(
            !sim.waitForLine(line("^FRAME 18 EB 07 \\| start position setting, microphone 7"), 3000)
                 .isEmpty());

        // Steer: press and release pan right.
        QTest::mousePress(page.SpeedButton4, Qt::LeftButton);
        QTest::mouseRelease(page.SpeedButton4, Qt::LeftButton);
        QVERIFY(!sim.waitForLine(line("^CAMERA 81 01 06 01 0A 0A 02 03 FF \\| VISCA camera 1: pan "
                                      "right, pan speed 10, tilt speed 10 at 9600 baud$"),
                                 3000)
                     .isEmpty());
        // The stop carries 24 (hex 18) in both speed fields, not the 10 set on the page.
        QVERIFY(!sim.waitForLine(line("^CAMERA .*VISCA camera 1: pan/tilt stop, pan speed 24, tilt "
                                      "speed 24"),
                                 3000)
                     .isEmpty());

        // Save: the acknowledgement comes back while the save still waits.
        click(page.Button13);
        QVERIFY(!sim.waitForLine(line("^TRACK BE 02 81 07 07 00 00 0D \\| store microphone 7: "
                                      "position 7, camera 81, input 1 output 1, VISCA"),
                                 3000)
                     .isEmpty());
        QVERIFY(!sim.waitForLine(line("^TX BE 02 07 02 07 0D$"), 3000).isEmpty());
        QVERIFY(!sim.waitForLine(line("^FRAME 18 EB 09 "), 3000).isEmpty());
        // The first notice is the save's own, the second the answer to the acknowledgement; both
        // are needed, in this order.
        QTRY_COMPARE_WITH_TIMEOUT(
            notifier.infos,
            (QStringList{QStringLiteral("保存设置完成"), QStringLiteral("保存成功")}), 3000);
        QCOMPARE(page.SpinEdit2->value(), 9);
        // Stop came before the record, the restart after it.
        const QStringList lines = sim.lines();
        const auto at = [&](const char *p) {
            for (int i = 0; i < lines.size(); ++i) {
                if (line(p).match(lines[i]).hasMatch())
                    return i;
            }
            return -1;
        };
        // A missing line gives -1, which would pass the next comparison; once this one is found,
        // the chain proves that the other two exist.
        QVERIFY(at("^FRAME 18 EC 07 ") >= 0);
        QVERIFY(at("^FRAME 18 EC 07 ") < at("^TRACK BE 02 81 07"));
        QVERIFY(at("^TRACK BE 02 81 07") < at("^FRAME 18 EB 09 "));

        // The matrix: one switch, then mode settings answered with the mode status.
        click(page.RadioButton5);
        click(page.RadioButton10);
        click(page.Button12);
        QVERIFY(!sim.waitForLine(line("^VIDEO BE 01 19 51 32 00 0D \\| switch input 3 to output 4"),
                                 3000)
                     .isEmpty());
        page.CheckBox3->setChecked(true);
        page.Edit5->setText(QStringLiteral("12"));
        page.Edit7->setText(QStringLiteral("a"));
        page.Edit8->setText(QStringLiteral("FF"));
        click(page.Button22);
        QVERIFY(!sim.waitForLine(line("^VIDEO BE 03 01 01 12 00 0A FF FF \\| mode on"), 3000)
                     .isEmpty());
        // The field held "a"; only a mode status from the unit turns it into 0A, so this wait
        // proves the round trip.
        QTRY_COMPARE_WITH_TIMEOUT(page.Edit7->text(), QStringLiteral("0A"), 3000);
        QCOMPARE((QStringList{page.Edit5->text(), page.Edit6->text(), page.Edit8->text()}),
                 (QStringList{QStringLiteral("12"), QStringLiteral("00"), QStringLiteral("FF")}));
        QVERIFY(page.CheckBox3->isChecked());
        QVERIFY(notifier.errors.isEmpty());
    }
};

TAVENRA_TEST(CameraSimulatorTest)
#include "tst_camerasim.moc"
