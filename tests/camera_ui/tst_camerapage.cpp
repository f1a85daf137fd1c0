/*
 * Drives the real camera page with mouse and keyboard and checks the bytes sent, the messages
 * shown and the state of the controls. PageRig puts the page on a console without windows: a click
 * goes from the widget through the camera control or the video matrix to the recorded bytes, while
 * signals and received blocks come back to the widgets. Waits run on a virtual clock, so a whole
 * save is over when its click returns. take() hands the recorded bytes over and starts afresh,
 * whereas written() keeps adding up, which decides what a comparison has to list.
 */
#include "link/frame.h"
#include "support/bytes.h"
#include "support/clicks.h"
#include "support/controls.h"
#include "support/corerig.h"
#include "support/registry.h"
#include "ui/camerapage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

using namespace tavenra;
using test::framed;

namespace {

using test::bytes;
using test::click;
using test::inLanguage;

// 18 EB mm (start) or 18 EC mm (stop) in its envelope.
QByteArray positionFrame(quint8 command, int mic)
{
    QByteArray payload(1, char(0x18));
    payload.append(char(command));
    payload.append(char(mic));
    return link::envelope(payload);
}

// Press and release are separate so that a test can look at the bytes, or change a field, while
// the button is held.
void press(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(w, button, Qt::NoModifier, w->rect().center());
}

void release(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(w, button, Qt::NoModifier, w->rect().center());
}

// The camera page on the windowless console, as the main window shows it.
struct PageRig {
    // The page gets the same camera control and matrix that the tests reach through rig, so a test
    // can act on either side and see the effect on the other.
    explicit PageRig(bool english = false) : rig(inLanguage(english))
    {
        page = std::make_unique<ui::CameraPage>(rig->language(), rig->camera(), rig->matrix(),
                                                rig.notifier);
    }
    // Drops what the preparation of a test has sent, shown and waited for, so that later checks
    // see only the step under test.
    void clear()
    {
        rig.take();
        rig.notifier.clear();
        rig.time.waits.clear();
    }

    // The order matters: page is built on parts of rig, and being declared after it, it is
    // destroyed first.
    test::CoreRig rig;
    std::unique_ptr<ui::CameraPage> page;
};

// Buttons 3 to 6 choose inputs 1 to 4 and buttons 7 to 10 choose outputs 1 to 4.
QRadioButton *radio(ui::CameraPage &p, int n)
{
    return test::control<QRadioButton>(&p, QStringLiteral("RadioButton%1").arg(n));
}

// The mode's four value fields, of inputs 1 to 4.
QList<QLineEdit *> modeValueEdits(ui::CameraPage &p)
{
    // The order is that of the value bytes in the messages, so that edits[i] can be paired with
    // values[i] in the tests.
    QList<QLineEdit *> edits;
    for (const char *name : {"Edit5", "Edit6", "Edit7", "Edit8"})
        edits << test::control<QLineEdit>(&p, name);
    return edits;
}

}  // namespace

// The camera control group of the camera page: what each control does and shows.
class CameraPageTest : public QObject {
    Q_OBJECT
private slots:
    // The tests find controls by object name, so a renamed control breaks more than this one. The
    // values checked here are also the starting point the other tests rely on, such as camera type
    // 0 with camera 81 and both speeds at 10.
    void controlsAreNamedAndStartAsDocumented()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        for (const char *name :
             {"GroupBox1",     "Label11",      "ComboBox1",    "SpinEdit1",    "CheckBox1",
              "Label13",       "SpinEdit2",    "Label19",      "SpinEdit7",    "Label16",
              "SpinEdit5",     "Label17",      "SpinEdit6",    "SpeedButton1", "SpeedButton2",
              "SpeedButton3",  "SpeedButton4", "SpeedButton5", "SpeedButton6", "Label12",
              "Button26",      "Button13",     "Button16",     "Button23",     "GroupBox2",
              "GroupBox3",     "GroupBox4",    "RadioButton3", "RadioButton6", "RadioButton7",
              "RadioButton10", "CheckBox2",    "Button12",     "Label25",      "CheckBox3",
              "Label21",       "Label24",      "Edit5",        "Edit8",        "Button22",
              "Button21"})
            QVERIFY2(p.findChild<QWidget *>(QLatin1String(name)), name);
        auto *cameraTypeList = test::control<QComboBox>(&p, "ComboBox1");
        auto *cameraNumberBox = test::control<QSpinBox>(&p, "SpinEdit1");
        auto *panSpeedBox = test::control<QSpinBox>(&p, "SpinEdit5");
        QCOMPARE(cameraTypeList->count(), 3);
        QCOMPARE(cameraTypeList->itemText(1), QStringLiteral("PelcoP  (9600)"));
        QCOMPARE(cameraTypeList->currentIndex(), 0);
        QCOMPARE(cameraNumberBox->minimum(), 81);
        QCOMPARE(cameraNumberBox->maximum(), 88);
        QCOMPARE(cameraNumberBox->value(), 81);
        QCOMPARE(test::control<QSpinBox>(&p, "SpinEdit2")->value(), 1);
        QCOMPARE(test::control<QSpinBox>(&p, "SpinEdit7")->minimum(), 1);
        // 24 and 23 are the top pan and tilt speeds, which a VISCA move carries as 18 and 17.
        QCOMPARE(panSpeedBox->maximum(), 24);
        QCOMPARE(test::control<QSpinBox>(&p, "SpinEdit6")->maximum(), 23);
        QCOMPARE(panSpeedBox->value(), 10);
        // Save is off at the start because position setting is idle and the panorama box is clear.
        QVERIFY(!test::control<QPushButton>(&p, "Button13")->isEnabled());
        QCOMPARE(test::control<QPushButton>(&p, "Button26")->text(), QStringLiteral("开始设置"));
        // One label carries two headings side by side, held apart by a run of spaces, so the count
        // fixes where the second one begins.
        QCOMPARE(test::control<QLabel>(&p, "Label11")->text().count(QLatin1Char(' ')), 49);
        // A button without focus leaves the keyboard with the field the operator was in.
        QVERIFY(test::control<ui::HoldButton>(&p, "SpeedButton1")->focusPolicy() == Qt::NoFocus);
        // Input 1 and output 1. Both can be checked at once because the two sets exclude each
        // other only within themselves.
        QVERIFY(radio(p, 3)->isChecked() && radio(p, 7)->isChecked());
        QVERIFY(r.rig.written().isEmpty());
    }

    // The spaces between two headings in one label differ from the Chinese text, as the words
    // differ in width: 29 here against 49 there for Label11.
    void englishCaptions()
    {
        PageRig r(true);
        ui::CameraPage &p = *r.page;
        QCOMPARE(test::control<QPushButton>(&p, "Button26")->text(), QStringLiteral("Start Set"));
        QCOMPARE(test::control<QPushButton>(&p, "Button23")->text(), QStringLiteral("Delete"));
        QCOMPARE(test::control<QCheckBox>(&p, "CheckBox3")->text(), QStringLiteral(" On/off"));
        QCOMPARE(test::control<QLabel>(&p, "Label11")->text(),
                 QStringLiteral("Select camera model no") + QString(29, QLatin1Char(' ')) +
                     QStringLiteral("Select video camera no"));
        QCOMPARE(test::control<QLabel>(&p, "Label12")->text(),
                 QStringLiteral("Tele") + QString(27, QLatin1Char(' ')) + QStringLiteral("Wide"));
        QCOMPARE(test::control<QComboBox>(&p, "ComboBox1")->itemText(2),
                 QStringLiteral("PecoD (9600)"));
    }

    // A change of type sets new limits and a new start value; the old number is never carried
    // over. 85 would fit into 0 to 255 and still becomes 1. On the way back 200 becomes 81, where
    // mere clamping to the limits would have left 88.
    void cameraTypeSetsTheNumberLimits()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        auto *cameraNumberBox = test::control<QSpinBox>(&p, "SpinEdit1");
        auto *cameraTypeList = test::control<QComboBox>(&p, "ComboBox1");
        cameraNumberBox->setValue(85);
        cameraTypeList->setCurrentIndex(2);
        QCOMPARE(cameraNumberBox->minimum(), 0);
        QCOMPARE(cameraNumberBox->maximum(), 255);
        QCOMPARE(cameraNumberBox->value(), 1);
        cameraNumberBox->setValue(200);
        cameraTypeList->setCurrentIndex(0);
        QCOMPARE(cameraNumberBox->minimum(), 81);
        QCOMPARE(cameraNumberBox->maximum(), 88);
        QCOMPARE(cameraNumberBox->value(), 81);
    }

    // Press and release of any mouse button, one message each.
    void directionAndZoomButtons_data()
    {
        // type is the index in the camera type list: 0 for VISCA, 1 for Pelco-P, 2 for Pelco-D.
        // The mouse button travels as an int and is cast back at the press.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("camera");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("mouse");
        QTest::addColumn<QByteArray>("onPress");
        QTest::addColumn<QByteArray>("onRelease");
        // Camera 1 goes out as 00, as Pelco-P counts from 0. The release sends the same frame with
        // the direction and speed bytes cleared and the check byte worked out anew.
        QTest::newRow("pelco-p up")
            << 1 << 1 << "SpeedButton1" << int(Qt::LeftButton)
            << framed("1825060B08A000000800 20AF27") << framed("1825060B08A000000000 00AF0F");
        // A zoom button ends with the zoom stop, 07 00, and a direction button with the drive
        // stop, 18 18 03 03. Pelco has one stop for both.
        QTest::newRow("visca tele")
            << 0 << 82 << "SpeedButton5" << int(Qt::LeftButton) << framed("1825060B068201040702FF")
            << framed("1825060B068201040700FF");
        QTest::newRow("visca left, right mouse button")
            << 0 << 81 << "SpeedButton2" << int(Qt::RightButton)
            << framed("1825060B09810106010A0A0103FF") << framed("1825060B098101060118180303FF");
        // Check byte by sum: 04 + 10 + 20 = 34 for the move, and 04 alone for the stop.
        QTest::newRow("pelco-d down, middle button")
            << 2 << 4 << "SpeedButton3" << int(Qt::MiddleButton)
            << framed("1825060B07FF040010002034") << framed("1825060B07FF040000000004");
        QTest::newRow("pelco-d right")
            << 2 << 4 << "SpeedButton4" << int(Qt::LeftButton) << framed("1825060B07FF040002200026")
            << framed("1825060B07FF040000000004");
        QTest::newRow("visca wide")
            << 0 << 88 << "SpeedButton6" << int(Qt::LeftButton) << framed("1825060B068801040703FF")
            << framed("1825060B068801040700FF");
    }
    void directionAndZoomButtons()
    {
        QFETCH(int, type);
        QFETCH(int, camera);
        QFETCH(QString, button);
        QFETCH(int, mouse);
        QFETCH(QByteArray, onPress);
        QFETCH(QByteArray, onRelease);
        PageRig r;
        // The type has to come before the number, because choosing another type resets the number.
        test::control<QComboBox>(r.page.get(), "ComboBox1")->setCurrentIndex(type);
        test::control<QSpinBox>(r.page.get(), "SpinEdit1")->setValue(camera);
        auto *b = r.page->findChild<QWidget *>(button);
        QVERIFY(b);
        press(b, Qt::MouseButton(mouse));
        QCOMPARE(r.rig.written().toHex(' '), onPress.toHex(' '));
        release(b, Qt::MouseButton(mouse));
        // written() still holds the press, so this also shows that the release added exactly one
        // message.
        QCOMPARE(r.rig.written().toHex(' '), (onPress + onRelease).toHex(' '));
    }

    // A held button that loses the mouse in any other way than its release still stops the
    // camera: the stop goes out once, whatever comes after.
    void heldButtonThatLosesTheMouseStopsTheCamera_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("a message box opens over the page") << 0;
        QTest::newRow("the page is hidden (another tab)") << 1;
        QTest::newRow("the button is disabled") << 2;
    }
    // After the press one of three things takes the mouse away. The test then puts everything back
    // and sends the late release, which must not lead to a second stop.
    void heldButtonThatLosesTheMouseStopsTheCamera()
    {
        QFETCH(int, way);
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.show();
        // The page must really be on screen, or hiding it and opening a box over it would not act
        // on the held button as they do in use.
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        auto *upButton = test::control<ui::HoldButton>(&p, "SpeedButton1");
        press(upButton);
        const QByteArray move = framed("1825060B09810106010A0A0301FF");
        const QByteArray stop = framed("1825060B098101060118180303FF");
        // take() removes the move, so that from here on the stop alone is expected.
        QCOMPARE(r.rig.take(), move);

        QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavenra"), QStringLiteral("x"));
        switch (way) {
        case 0:
            // An application-modal box blocks input to the page, which is how the button comes to
            // miss its release.
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            break;
        case 1:
            p.hide();
            break;
        default:
            upButton->setEnabled(false);
            break;
        }
        // The stop may need a turn of the event loop, hence the retrying compare. It has to look
        // at written(), since the expression is evaluated repeatedly and take() would empty the
        // record on the first try.
        QTRY_COMPARE(r.rig.written(), stop);
        // The release that may still come (the box closed, the mouse let go) sends nothing more.
        box.hide();
        p.show();
        upButton->setEnabled(true);
        // The button is enabled and visible again, so this release does reach it; with the hold
        // already ended it finds nothing to stop.
        release(upButton);
        QCoreApplication::processEvents();
        // The stop still stands alone: neither the restored page nor the late release has added a
        // byte.
        QCOMPARE(r.rig.take(), stop);
        QVERIFY(!upButton->held());
    }

    // A press encodes pan 24 and tilt 23 as 18 17. Changing the field during the hold sends
    // nothing, and the stop carries its fixed 18 18 whatever the fields say.
    void speedsAreReadAtThePress()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        auto *panSpeedBox = test::control<QSpinBox>(&p, "SpinEdit5");
        auto *leftButton = test::control<ui::HoldButton>(&p, "SpeedButton2");
        panSpeedBox->setValue(24);
        test::control<QSpinBox>(&p, "SpinEdit6")->setValue(23);
        press(leftButton);
        QCOMPARE(r.rig.take(), framed("1825060B09810106011817 0103FF"));
        panSpeedBox->setValue(1);
        release(leftButton);
        QCOMPARE(r.rig.take(), framed("1825060B098101060118180303FF"));
    }

    void startAndStopPositionSetting_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("chinese") << false;
        QTest::newRow("english") << true;
    }
    // The microphone address is read at each click and not remembered from the start: started at 7
    // and changed to 9, the stop goes to 9. The change of the field itself sends nothing.
    void startAndStopPositionSetting()
    {
        QFETCH(bool, english);
        PageRig r(english);
        ui::CameraPage &p = *r.page;
        auto *micAddressBox = test::control<QSpinBox>(&p, "SpinEdit2");
        auto *startSettingButton = test::control<QPushButton>(&p, "Button26");
        auto *saveButton = test::control<QPushButton>(&p, "Button13");
        micAddressBox->setValue(7);
        click(startSettingButton);
        QCOMPARE(startSettingButton->text(),
                 english ? QStringLiteral("Setting") : QStringLiteral("正在设置"));
        QVERIFY(saveButton->isEnabled());
        micAddressBox->setValue(9);
        click(startSettingButton);
        QCOMPARE(startSettingButton->text(),
                 english ? QStringLiteral("Start Set") : QStringLiteral("开始设置"));
        QVERIFY(!saveButton->isEnabled());
        QCOMPARE(r.rig.written().toHex(' '), (framed("18EB07") + framed("18EC09")).toHex(' '));
    }

    // The start and linkage captions are the camera control's state, told by its signals,
    // in the page's language.
    void captionsFollowTheControlsState_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("state");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("linkage");
        QTest::newRow("chinese, setting, linkage off")
            << false << true << QStringLiteral("正在设置") << QStringLiteral("禁止联动");
        QTest::newRow("chinese, idle, linkage on")
            << false << false << QStringLiteral("开始设置") << QStringLiteral("允许联动");
        QTest::newRow("english, setting, linkage off")
            << true << true << QStringLiteral("Setting") << QStringLiteral("Disable");
        QTest::newRow("english, idle, linkage on")
            << true << false << QStringLiteral("Start Set") << QStringLiteral("Enable");
    }
    void captionsFollowTheControlsState()
    {
        QFETCH(bool, english);
        QFETCH(bool, state);
        QFETCH(QString, start);
        QFETCH(QString, linkage);
        PageRig r(english);
        camera::CameraControl &control = r.rig->camera();
        auto *startButton = test::control<QPushButton>(r.page.get(), "Button26");
        auto *linkageButton = test::control<QPushButton>(r.page.get(), "Button16");
        // The opposite first, so that neither caption is the one the page starts with by chance.
        emit control.positionSettingChanged(!state);
        // Emitting the signals by hand tests the page alone: the control's own state does not
        // change, and the page must only repaint its captions and send nothing back.
        emit control.linkageShownChanged(state);
        emit control.positionSettingChanged(state);
        emit control.linkageShownChanged(!state);
        QCOMPARE(startButton->text(), start);
        QCOMPARE(linkageButton->text(), linkage);
        QVERIFY(r.rig.written().isEmpty());
    }

    void captionInTheOtherLanguageDoesNothing()
    {
        // The operator chose English during the run: the captions set at start stay Chinese,
        // and the start button no longer recognises its own caption.
        PageRig r;
        // The change comes after the page was built, which is what leaves the captions in the
        // first language.
        r.rig->chooseLanguage(true);
        auto *startSettingButton = test::control<QPushButton>(r.page.get(), "Button26");
        click(startSettingButton);
        QVERIFY(r.rig.written().isEmpty());
        QCOMPARE(startSettingButton->text(), QStringLiteral("开始设置"));
        QVERIFY(!test::control<QPushButton>(r.page.get(), "Button13")->isEnabled());
    }

    // Ticking the box has two effects that must be kept apart. Any change of the tick hides or
    // shows the microphone and storage fields and sets Save on or off; only a tick made by mouse
    // also stops a running position setting. The test goes through tick and clear by keyboard
    // first, then by mouse, with setting running from the start.
    void panoramaBoxByMouseAndByKeyboard()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.show();
        auto *micAddressBox = test::control<QSpinBox>(&p, "SpinEdit2");
        auto *startSettingButton = test::control<QPushButton>(&p, "Button26");
        auto *panoramaBox = test::control<ui::ReleaseCheckBox>(&p, "CheckBox1");
        auto *saveButton = test::control<QPushButton>(&p, "Button13");
        micAddressBox->setValue(5);
        click(startSettingButton);
        // Drops the start frame 18 EB 05, so that the keyboard steps can be checked for sending
        // nothing at all.
        r.clear();

        // Keyboard: fields hidden, Save usable, position setting keeps running.
        panoramaBox->setFocus();
        QTest::keyClick(panoramaBox, Qt::Key_Space);
        QVERIFY(panoramaBox->isChecked());
        // isHidden() asks whether the widget itself was hidden, while isVisible() would also
        // depend on the page around it.
        QVERIFY(micAddressBox->isHidden() && test::control<QLabel>(&p, "Label13")->isHidden() &&
                test::control<QSpinBox>(&p, "SpinEdit7")->isHidden() &&
                test::control<QLabel>(&p, "Label19")->isHidden());
        QVERIFY(saveButton->isEnabled());
        QVERIFY(r.rig.written().isEmpty());
        QCOMPARE(startSettingButton->text(), QStringLiteral("正在设置"));

        // Clearing it disables Save although setting still runs.
        QTest::keyClick(panoramaBox, Qt::Key_Space);
        QVERIFY(!panoramaBox->isChecked());
        QVERIFY(!micAddressBox->isHidden());
        // Save follows the box here and not the running setting, so the two can disagree: the
        // caption below still says that setting is on.
        QVERIFY(!saveButton->isEnabled());
        QCOMPARE(startSettingButton->text(), QStringLiteral("正在设置"));

        // Mouse: the tick stops position setting; Save stays usable.
        click(panoramaBox);
        QVERIFY(panoramaBox->isChecked());
        // The stop goes to microphone 5, still read from its field although a tick hides that
        // field.
        QCOMPARE(r.rig.written(), framed("18EC05"));
        QCOMPARE(startSettingButton->text(), QStringLiteral("开始设置"));
        QVERIFY(saveButton->isEnabled());
        // Clearing by mouse sends nothing.
        click(panoramaBox);
        // The record is unchanged since the tick, so clearing the box neither sends a byte nor
        // starts position setting again.
        QCOMPARE(r.rig.written(), framed("18EC05"));
    }

    void saveReadsTheFieldsAfterTheWait()
    {
        // The operator changes the storage address and ticks the panorama box while Save waits.
        PageRig r;
        // With 9 online the save would normally move on from 7 to 9, so staying at 7 shows that
        // the tick was seen.
        r.rig.units({3, 7, 9});
        ui::CameraPage &p = *r.page;
        auto *micAddressBox = test::control<QSpinBox>(&p, "SpinEdit2");
        auto *storageAddressBox = test::control<QSpinBox>(&p, "SpinEdit7");
        micAddressBox->setValue(7);
        storageAddressBox->setValue(7);
        // Save is disabled until position setting runs, so without this click the one on Save
        // would do nothing.
        click(test::control<QPushButton>(&p, "Button26"));
        r.clear();
        // Runs inside the first of the two waits, after the stop for 7 and before the record. The
        // record therefore takes storage address 20, which is 14 in hex. setChecked() is no mouse
        // click, so the tick adds no stop frame of its own.
        r.rig.time.duringNextWait = [&] {
            storageAddressBox->setValue(20);
            test::control<ui::ReleaseCheckBox>(&p, "CheckBox1")->setChecked(true);
        };
        click(test::control<QPushButton>(&p, "Button13"));
        // The ticked box stops the move, but position setting restarts where it was.
        QCOMPARE(r.rig.written().toHex(' '),
                 (framed("18EC07") + bytes("BE0281071400000D") + framed("18EB07")).toHex(' '));
        QCOMPARE(micAddressBox->value(), 7);
        QCOMPARE(r.rig.notifier.infos, QStringList{QStringLiteral("保存设置完成")});
        // Both waits take place, unlike in a save begun with the box already ticked, which sends
        // its record without waiting.
        QCOMPARE(r.rig.time.waits.size(), 2);
    }

    // Microphone 7 and one other unit are online. From 7 the search goes up to 9, or past the end
    // and round to 0.
    void saveMovesTheFieldsOn_data()
    {
        QTest::addColumn<int>("online");
        QTest::addColumn<int>("mic");
        QTest::addColumn<int>("storage");
        QTest::newRow("to 9") << 9 << 9 << 9;
        // The storage field starts at 1: microphone 0 shows storage 1.
        QTest::newRow("lands on 0, storage shows 1") << 0 << 0 << 1;
    }
    void saveMovesTheFieldsOn()
    {
        QFETCH(int, online);
        QFETCH(int, mic);
        QFETCH(int, storage);
        PageRig r;
        r.rig.units({7, online});
        ui::CameraPage &p = *r.page;
        auto *micAddressBox = test::control<QSpinBox>(&p, "SpinEdit2");
        auto *storageAddressBox = test::control<QSpinBox>(&p, "SpinEdit7");
        auto *startSettingButton = test::control<QPushButton>(&p, "Button26");
        micAddressBox->setValue(7);
        // The storage field cannot go below 1, so a proposed 0 is shown there as 1 while the
        // microphone field takes the 0.
        storageAddressBox->setValue(7);
        click(startSettingButton);
        click(test::control<QPushButton>(&p, "Button13"));
        QCOMPARE(micAddressBox->value(), mic);
        QCOMPARE(storageAddressBox->value(), storage);
        QCOMPARE(startSettingButton->text(), QStringLiteral("正在设置"));
        // Only the end is compared: the start frame of the new microphone has to come last, after
        // the stop and the record for the old one.
        QVERIFY(r.rig.written().endsWith(positionFrame(0xEB, mic)));
    }

    // A Pelco-P record holds the camera number less one, and camera 0 would need -1. The page
    // turns the error thrown by the save into one message that names this value.
    void saveFailureIsShown()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        test::control<QComboBox>(&p, "ComboBox1")->setCurrentIndex(1);
        test::control<QSpinBox>(&p, "SpinEdit1")->setValue(0);
        // The tick makes Save usable without position setting and chooses the panorama save, which
        // fails before it has sent a stop or begun a wait.
        test::control<ui::ReleaseCheckBox>(&p, "CheckBox1")->setChecked(true);
        click(test::control<QPushButton>(&p, "Button13"));
        QVERIFY(r.rig.written().isEmpty());
        QCOMPARE(r.rig.notifier.errors.size(), 1);
        QVERIFY(r.rig.notifier.errors[0].contains(QLatin1String("-1")));
    }

    void linkageAndClearButtons_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("enable");
        QTest::addColumn<QString>("disable");
        QTest::addColumn<QString>("cleared");
        QTest::newRow("chinese") << false << QStringLiteral("允许联动")
                                 << QStringLiteral("禁止联动") << QStringLiteral("清空完成");
        QTest::newRow("english") << true << QStringLiteral("Enable") << QStringLiteral("Disable")
                                 << QStringLiteral("Clear OK");
    }
    // The linkage caption shows the present state and not what the next click will do: it starts
    // as enabled, the first click sends 18 0F 00 and shows disabled, the second sends 18 0F 01 and
    // shows enabled again.
    void linkageAndClearButtons()
    {
        QFETCH(bool, english);
        QFETCH(QString, enable);
        QFETCH(QString, disable);
        QFETCH(QString, cleared);
        PageRig r(english);
        ui::CameraPage &p = *r.page;
        auto *linkageButton = test::control<QPushButton>(&p, "Button16");
        QCOMPARE(linkageButton->text(), enable);
        click(linkageButton);
        QCOMPARE(r.rig.take(), framed("180F00"));
        QCOMPARE(linkageButton->text(), disable);
        click(linkageButton);
        QCOMPARE(r.rig.take(), framed("180F01"));
        QCOMPARE(linkageButton->text(), enable);

        // Type before number once more, as the type resets it. The clear record then holds camera
        // 5, microphone 7 and FF in the place of a storage address.
        test::control<QComboBox>(&p, "ComboBox1")->setCurrentIndex(1);
        test::control<QSpinBox>(&p, "SpinEdit1")->setValue(5);
        test::control<QSpinBox>(&p, "SpinEdit2")->setValue(7);
        click(test::control<QPushButton>(&p, "Button23"));
        QCOMPARE(r.rig.take(), bytes("BE020507FF00000D"));
        QCOMPARE(r.rig.notifier.infos, QStringList{cleared});
    }

    // Nobody answers the read, so the watch gives up on its sixth one-second tick, at 6000 ms.
    // Save becomes usable although position setting was never started, and the caption goes on
    // saying idle.
    void readTimeOutEnablesSave()
    {
        PageRig r;
        r.rig->speechMode().startReadWatch();
        r.rig->speechMode().read();
        r.rig.time.advance(6000);
        QVERIFY(test::control<QPushButton>(r.page.get(), "Button13")->isEnabled());
        QCOMPARE(test::control<QPushButton>(r.page.get(), "Button26")->text(),
                 QStringLiteral("开始设置"));
    }

    // The lowest online address is proposed and not the first one reported: 9 and 4 give 4. Moving
    // to page 0 sets the field back to 0.
    void pageChangeProposesTheFirstOnlineMicrophone()
    {
        PageRig r;
        r.rig.units({9, 4});
        r.page->pageChanged(2);
        auto *micAddressBox = test::control<QSpinBox>(r.page.get(), "SpinEdit2");
        QCOMPARE(micAddressBox->value(), 4);
        r.page->pageChanged(0);
        QCOMPARE(micAddressBox->value(), 0);
    }
};

// The video control group of the camera page.
class VideoMatrixPageTest : public QObject {
    Q_OBJECT
private slots:
    // Same byte layout as without the page: the output is the high digit and the input the low
    // digit of the fifth byte, both from 0, so 3 to 4 gives 32.
    void switchOneOutput_data()
    {
        QTest::addColumn<int>("input");   // 1..4
        QTest::addColumn<int>("output");  // 1..4
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("1 to 1") << 1 << 1 << bytes("BE01195100000D");
        QTest::newRow("3 to 4") << 3 << 4 << bytes("BE01195132000D");
        QTest::newRow("4 to 2") << 4 << 2 << bytes("BE01195113000D");
        QTest::newRow("2 to 3") << 2 << 3 << bytes("BE01195121000D");
    }
    void switchOneOutput()
    {
        QFETCH(int, input);
        QFETCH(int, output);
        QFETCH(QByteArray, message);
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.show();
        // Away and back, so that the first row's buttons are clicked as well.
        click(radio(p, input == 1 ? 4 : 3));
        // Button 7, output 1, is checked from the start, and clicking a checked radio button
        // changes nothing; that is why another output is chosen first.
        click(radio(p, output == 1 ? 8 : 7));
        // Inputs begin at button 3 and outputs at button 7: input 3 is button 5, output 4 is
        // button 10.
        click(radio(p, 2 + input));
        click(radio(p, 6 + output));
        QCOMPARE(r.rig->matrix().MatrixInput(), input - 1);
        QCOMPARE(r.rig->matrix().MatrixOutput(), output - 1);
        QVERIFY(r.rig.written().isEmpty());  // choosing sends nothing
        click(test::control<QPushButton>(&p, "Button12"));
        QCOMPARE(r.rig.written(), message);
        QVERIFY(r.rig.time.waits.isEmpty());
    }

    // Ticking the box hides the outputs, as the switch then goes through all four itself. Input 3
    // stays as the low digit 2 while the high digit runs from 0 to 3: 02, 12, 22, 32.
    void oneInToFourOut()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.show();
        auto *oneToFourBox = test::control<QCheckBox>(&p, "CheckBox2");
        auto *outputGroup = test::control<QGroupBox>(&p, "GroupBox4");
        click(radio(p, 5));  // input 3
        click(radio(p, 8));  // output 2: not used by the one-to-four switch
        click(oneToFourBox);
        QVERIFY(outputGroup->isHidden());
        click(test::control<QPushButton>(&p, "Button12"));
        QCOMPARE(r.rig.written(), bytes("BE01195102000D") + bytes("BE01195112000D") +
                                      bytes("BE01195122000D") + bytes("BE01195132000D"));
        // Four pauses for four messages: one follows the last message as well, so the click
        // returns only after 3200 ms of virtual time.
        QCOMPARE(r.rig.time.waits.size(), 4);
        for (const auto &wait : r.rig.time.waits) {
            QCOMPARE(wait.kind, QStringLiteral("pause"));
            QCOMPARE(wait.ms, 800);
        }
        // Clearing the box brings the outputs back, so that one of them can be chosen again.
        click(oneToFourBox);
        QVERIFY(!outputGroup->isHidden());
    }

    void saveModeSettings_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("on, 12 empty A FF")
            << true << QStringList{"12", "", "A", "FF"} << bytes("BE03010112000AFFFF");
        QTest::newRow("off, all empty")
            << false << QStringList{"", "", "", ""} << bytes("BE03010000000000FF");
    }
    // The box gives the fourth byte and the fields the four bytes after it; an empty field counts
    // as 00 and a single digit fills a whole byte. A successful save shows no message of its own.
    void saveModeSettings()
    {
        QFETCH(bool, on);
        QFETCH(QStringList, values);
        QFETCH(QByteArray, message);
        PageRig r;
        ui::CameraPage &p = *r.page;
        test::control<QCheckBox>(&p, "CheckBox3")->setChecked(on);
        const QList<QLineEdit *> edits = modeValueEdits(p);
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(values[i]);
        click(test::control<QPushButton>(&p, "Button22"));
        QCOMPARE(r.rig.written(), message);
        QVERIFY(r.rig.notifier.infos.isEmpty());
        QVERIFY(r.rig.notifier.errors.isEmpty());
    }

    void valueFieldsTakeTwoHexDigitsOnly()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.show();
        for (QLineEdit *e : modeValueEdits(p)) {
            e->setFocus();
            // Of these keys G, the space, the dot and the dash are refused, a and 9 are taken, and
            // f is refused as a third character.
            QTest::keyClicks(e, QStringLiteral("G .a-9f"));
            QCOMPARE(e->text(), QStringLiteral("a9"));
            // Backspace has to get through the key filter too, or a full field could not be
            // corrected.
            QTest::keyClick(e, Qt::Key_Backspace);
            QCOMPARE(e->text(), QStringLiteral("a"));
        }
        click(test::control<QPushButton>(&p, "Button22"));
        // Four fields with a single a give 0A four times, and the box left clear gives 00 before
        // them.
        QCOMPARE(r.rig.written(), bytes("BE0301000A0A0A0AFF"));
    }

    void aValueThatIsNotHexStopsTheSave()
    {
        // Only text put in without typing can get here; the save refuses it as a whole.
        PageRig r;
        ui::CameraPage &p = *r.page;
        // A valid first value, so that an empty record below means the save sent nothing at all,
        // not even the part before the bad value.
        test::control<QLineEdit>(&p, "Edit5")->setText(QStringLiteral("1"));
        auto *modeValue2Edit = test::control<QLineEdit>(&p, "Edit6");
        modeValue2Edit->setText(QStringLiteral("1."));
        click(test::control<QPushButton>(&p, "Button22"));
        QVERIFY(r.rig.written().isEmpty());
        QCOMPARE(r.rig.notifier.errors.size(), 1);
        QVERIFY(r.rig.notifier.errors[0].contains(QLatin1String("1.")));
        // The refused text stays in its field for the operator to correct.
        QCOMPARE(modeValue2Edit->text(), QStringLiteral("1."));
    }

    // The button only clears the four fields; the central unit is not told until the operator
    // saves. Two fields are filled and two left empty, and all must end empty.
    void removeEmptiesTheValues()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        const QList<QLineEdit *> edits = modeValueEdits(p);
        edits[0]->setText(QStringLiteral("12"));
        edits[3]->setText(QStringLiteral("FF"));
        click(test::control<QPushButton>(&p, "Button21"));
        for (QLineEdit *e : edits)
            QVERIFY(e->text().isEmpty());
        QVERIFY(r.rig.written().isEmpty());
    }

    // For a block that is no status, the last two columns give the page's untouched start state
    // and not the block's content. Those blocks carry 01 for on, so a box left clear proves that
    // they were ignored as a whole.
    void modeStatusReceived_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("on") << bytes("BE0302010A0B0C0E") << true
                            << QStringList{"0A", "0B", "0C", "0E"};
        QTest::newRow("off, with end byte")
            << bytes("BE030200FF00010DFF") << false << QStringList{"FF", "00", "01", "0D"};
        // 0D in the sixth byte makes it a save acknowledgement: the fields stay.
        QTest::newRow("0D for input 2")
            << bytes("BE0302010A0D0C0B") << false << QStringList{"", "", "", ""};
        QTest::newRow("cut short")
            << bytes("BE0302010A0B0C") << false << QStringList{"", "", "", ""};
    }
    void modeStatusReceived()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, on);
        QFETCH(QStringList, values);
        PageRig r;
        ui::CameraPage &p = *r.page;
        // The block takes the receive path of the console, and the page learns of it through the
        // matrix; no widget is touched by the test.
        r.rig.receive(block);
        QCOMPARE(test::control<QCheckBox>(&p, "CheckBox3")->isChecked(), on);
        QStringList shown;
        for (const QLineEdit *e : modeValueEdits(p))
            shown << e->text();
        QCOMPARE(shown, values);
        QVERIFY(r.rig.notifier.infos.isEmpty());
        // Showing a status must not send one back: setting the box and the fields from a received
        // block is no operator's change.
        QVERIFY(r.rig.written().isEmpty());
    }
};

// Both classes carry Q_OBJECT inside a .cpp, so their generated code has to be included here,
// after the definitions; one include serves both.
TAVENRA_TEST(CameraPageTest)
TAVENRA_TEST(VideoMatrixPageTest)
#include "tst_camerapage.moc"
