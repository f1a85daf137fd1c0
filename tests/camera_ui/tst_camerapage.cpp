#include "link/frame.h"
#include "support/bytes.h"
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

// 18 EB mm (start) or 18 EC mm (stop) in its envelope.
QByteArray positionFrame(quint8 command, int mic)
{
    QByteArray payload(1, char(0x18));
    payload.append(char(command));
    payload.append(char(mic));
    return link::envelope(payload);
}

void press(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(w, button, Qt::NoModifier, w->rect().center());
}

void release(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(w, button, Qt::NoModifier, w->rect().center());
}

// On the left edge, where a check box has its indicator.
void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
}

test::CoreRig::Options inLanguage(bool english)
{
    test::CoreRig::Options options;
    options.english = english;
    return options;
}

// The camera page on the windowless console, as the main window shows it.
struct PageRig {
    explicit PageRig(bool english = false) : rig(inLanguage(english))
    {
        page = std::make_unique<ui::CameraPage>(rig->language(), rig->camera(), rig->matrix(),
                                                rig.notifier);
    }
    void clear()
    {
        rig.take();
        rig.notifier.clear();
        rig.time.waits.clear();
    }

    test::CoreRig rig;
    std::unique_ptr<ui::CameraPage> page;
};

QRadioButton *radio(ui::CameraPage &p, int n)
{
    return p.findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(n));
}

}  // namespace

// The camera control group of the camera page: what each control does and shows.
class CameraPageTest : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(p.cameraTypeList->count(), 3);
        QCOMPARE(p.cameraTypeList->itemText(1), QStringLiteral("PelcoP  (9600)"));
        QCOMPARE(p.cameraTypeList->currentIndex(), 0);
        QCOMPARE(p.cameraNumberBox->minimum(), 81);
        QCOMPARE(p.cameraNumberBox->maximum(), 88);
        QCOMPARE(p.cameraNumberBox->value(), 81);
        QCOMPARE(p.micAddressBox->value(), 1);
        QCOMPARE(p.storageAddressBox->minimum(), 1);
        QCOMPARE(p.panSpeedBox->maximum(), 24);
        QCOMPARE(p.tiltSpeedBox->maximum(), 23);
        QCOMPARE(p.panSpeedBox->value(), 10);
        QVERIFY(!p.saveButton->isEnabled());
        QCOMPARE(p.startSettingButton->text(), QStringLiteral("开始设置"));
        QCOMPARE(p.typeAndNumberLabel->text().count(QLatin1Char(' ')), 49);
        QVERIFY(p.upButton->focusPolicy() == Qt::NoFocus);
        QVERIFY(radio(p, 3)->isChecked() && radio(p, 7)->isChecked());
        QVERIFY(r.rig.written().isEmpty());
    }

    void englishCaptions()
    {
        PageRig r(true);
        ui::CameraPage &p = *r.page;
        QCOMPARE(p.startSettingButton->text(), QStringLiteral("Start Set"));
        QCOMPARE(p.clearPresetsButton->text(), QStringLiteral("Delete"));
        QCOMPARE(p.modeOnBox->text(), QStringLiteral(" On/off"));
        QCOMPARE(p.typeAndNumberLabel->text(), QStringLiteral("Select camera model no") +
                                                   QString(29, QLatin1Char(' ')) +
                                                   QStringLiteral("Select video camera no"));
        QCOMPARE(p.zoomLabel->text(),
                 QStringLiteral("Tele") + QString(27, QLatin1Char(' ')) + QStringLiteral("Wide"));
        QCOMPARE(p.cameraTypeList->itemText(2), QStringLiteral("PecoD (9600)"));
    }

    void cameraTypeSetsTheNumberLimits()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.cameraNumberBox->setValue(85);
        p.cameraTypeList->setCurrentIndex(2);
        QCOMPARE(p.cameraNumberBox->minimum(), 0);
        QCOMPARE(p.cameraNumberBox->maximum(), 255);
        QCOMPARE(p.cameraNumberBox->value(), 1);
        p.cameraNumberBox->setValue(200);
        p.cameraTypeList->setCurrentIndex(0);
        QCOMPARE(p.cameraNumberBox->minimum(), 81);
        QCOMPARE(p.cameraNumberBox->maximum(), 88);
        QCOMPARE(p.cameraNumberBox->value(), 81);
    }

    // Press and release of any mouse button, one message each.
    void directionAndZoomButtons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("camera");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("mouse");
        QTest::addColumn<QByteArray>("onPress");
        QTest::addColumn<QByteArray>("onRelease");
        QTest::newRow("pelco-p up")
            << 1 << 1 << "SpeedButton1" << int(Qt::LeftButton)
            << framed("1825060B08A000000800 20AF27") << framed("1825060B08A000000000 00AF0F");
        QTest::newRow("visca tele")
            << 0 << 82 << "SpeedButton5" << int(Qt::LeftButton) << framed("1825060B068201040702FF")
            << framed("1825060B068201040700FF");
        QTest::newRow("visca left, right mouse button")
            << 0 << 81 << "SpeedButton2" << int(Qt::RightButton)
            << framed("1825060B09810106010A0A0103FF") << framed("1825060B098101060118180303FF");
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
        r.page->cameraTypeList->setCurrentIndex(type);
        r.page->cameraNumberBox->setValue(camera);
        auto *b = r.page->findChild<QWidget *>(button);
        QVERIFY(b);
        press(b, Qt::MouseButton(mouse));
        QCOMPARE(r.rig.written().toHex(' '), onPress.toHex(' '));
        release(b, Qt::MouseButton(mouse));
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
    void heldButtonThatLosesTheMouseStopsTheCamera()
    {
        QFETCH(int, way);
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        press(p.upButton);
        const QByteArray move = framed("1825060B09810106010A0A0301FF");
        const QByteArray stop = framed("1825060B098101060118180303FF");
        QCOMPARE(r.rig.take(), move);

        QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavenra"), QStringLiteral("x"));
        switch (way) {
        case 0:
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            break;
        case 1:
            p.hide();
            break;
        default:
            p.upButton->setEnabled(false);
            break;
        }
        QTRY_COMPARE(r.rig.written(), stop);
        // The release that may still come (the box closed, the mouse let go) sends nothing more.
        box.hide();
        p.show();
        p.upButton->setEnabled(true);
        release(p.upButton);
        QCoreApplication::processEvents();
        QCOMPARE(r.rig.take(), stop);
        QVERIFY(!p.upButton->held());
    }

    void speedsAreReadAtThePress()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.panSpeedBox->setValue(24);
        p.tiltSpeedBox->setValue(23);
        press(p.leftButton);
        QCOMPARE(r.rig.take(), framed("1825060B09810106011817 0103FF"));
        p.panSpeedBox->setValue(1);
        release(p.leftButton);
        QCOMPARE(r.rig.take(), framed("1825060B098101060118180303FF"));
    }

    void startAndStopPositionSetting_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("chinese") << false;
        QTest::newRow("english") << true;
    }
    void startAndStopPositionSetting()
    {
        QFETCH(bool, english);
        PageRig r(english);
        ui::CameraPage &p = *r.page;
        p.micAddressBox->setValue(7);
        click(p.startSettingButton);
        QCOMPARE(p.startSettingButton->text(),
                 english ? QStringLiteral("Setting") : QStringLiteral("正在设置"));
        QVERIFY(p.saveButton->isEnabled());
        p.micAddressBox->setValue(9);
        click(p.startSettingButton);
        QCOMPARE(p.startSettingButton->text(),
                 english ? QStringLiteral("Start Set") : QStringLiteral("开始设置"));
        QVERIFY(!p.saveButton->isEnabled());
        QCOMPARE(r.rig.written().toHex(' '), (framed("18EB07") + framed("18EC09")).toHex(' '));
    }

    void captionInTheOtherLanguageDoesNothing()
    {
        // The operator chose English during the run: the captions set at start stay Chinese,
        // and the start button no longer recognises its own caption.
        PageRig r;
        r.rig->chooseLanguage(true);
        click(r.page->startSettingButton);
        QVERIFY(r.rig.written().isEmpty());
        QCOMPARE(r.page->startSettingButton->text(), QStringLiteral("开始设置"));
        QVERIFY(!r.page->saveButton->isEnabled());
    }

    void panoramaBoxByMouseAndByKeyboard()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.show();
        p.micAddressBox->setValue(5);
        click(p.startSettingButton);
        r.clear();

        // Keyboard: fields hidden, Save usable, position setting keeps running.
        p.panoramaBox->setFocus();
        QTest::keyClick(p.panoramaBox, Qt::Key_Space);
        QVERIFY(p.panoramaBox->isChecked());
        QVERIFY(p.micAddressBox->isHidden() && p.micAddressLabel->isHidden() &&
                p.storageAddressBox->isHidden() && p.storageAddressLabel->isHidden());
        QVERIFY(p.saveButton->isEnabled());
        QVERIFY(r.rig.written().isEmpty());
        QCOMPARE(p.startSettingButton->text(), QStringLiteral("正在设置"));

        // Clearing it disables Save although setting still runs.
        QTest::keyClick(p.panoramaBox, Qt::Key_Space);
        QVERIFY(!p.panoramaBox->isChecked());
        QVERIFY(!p.micAddressBox->isHidden());
        QVERIFY(!p.saveButton->isEnabled());
        QCOMPARE(p.startSettingButton->text(), QStringLiteral("正在设置"));

        // Mouse: the tick stops position setting; Save stays usable.
        click(p.panoramaBox);
        QVERIFY(p.panoramaBox->isChecked());
        QCOMPARE(r.rig.written(), framed("18EC05"));
        QCOMPARE(p.startSettingButton->text(), QStringLiteral("开始设置"));
        QVERIFY(p.saveButton->isEnabled());
        // Clearing by mouse sends nothing.
        click(p.panoramaBox);
        QCOMPARE(r.rig.written(), framed("18EC05"));
    }

    void saveReadsTheFieldsAfterTheWait()
    {
        // The operator changes the storage address and ticks the panorama box while Save waits.
        PageRig r;
        r.rig.units({3, 7, 9});
        ui::CameraPage &p = *r.page;
        p.micAddressBox->setValue(7);
        p.storageAddressBox->setValue(7);
        click(p.startSettingButton);
        r.clear();
        r.rig.time.duringNextWait = [&] {
            p.storageAddressBox->setValue(20);
            p.panoramaBox->setChecked(true);
        };
        click(p.saveButton);
        // The ticked box stops the move, but position setting restarts where it was.
        QCOMPARE(r.rig.written().toHex(' '),
                 (framed("18EC07") + bytes("BE0281071400000D") + framed("18EB07")).toHex(' '));
        QCOMPARE(p.micAddressBox->value(), 7);
        QCOMPARE(r.rig.notifier.infos, QStringList{QStringLiteral("保存设置完成")});
        QCOMPARE(r.rig.time.waits.size(), 2);
    }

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
        p.micAddressBox->setValue(7);
        p.storageAddressBox->setValue(7);
        click(p.startSettingButton);
        click(p.saveButton);
        QCOMPARE(p.micAddressBox->value(), mic);
        QCOMPARE(p.storageAddressBox->value(), storage);
        QCOMPARE(p.startSettingButton->text(), QStringLiteral("正在设置"));
        QVERIFY(r.rig.written().endsWith(positionFrame(0xEB, mic)));
    }

    void saveFailureIsShown()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.cameraTypeList->setCurrentIndex(1);
        p.cameraNumberBox->setValue(0);
        p.panoramaBox->setChecked(true);
        click(p.saveButton);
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
    void linkageAndClearButtons()
    {
        QFETCH(bool, english);
        QFETCH(QString, enable);
        QFETCH(QString, disable);
        QFETCH(QString, cleared);
        PageRig r(english);
        ui::CameraPage &p = *r.page;
        QCOMPARE(p.linkageButton->text(), enable);
        click(p.linkageButton);
        QCOMPARE(r.rig.take(), framed("180F00"));
        QCOMPARE(p.linkageButton->text(), disable);
        click(p.linkageButton);
        QCOMPARE(r.rig.take(), framed("180F01"));
        QCOMPARE(p.linkageButton->text(), enable);

        p.cameraTypeList->setCurrentIndex(1);
        p.cameraNumberBox->setValue(5);
        p.micAddressBox->setValue(7);
        click(p.clearPresetsButton);
        QCOMPARE(r.rig.take(), bytes("BE020507FF00000D"));
        QCOMPARE(r.rig.notifier.infos, QStringList{cleared});
    }

    void readTimeOutEnablesSave()
    {
        PageRig r;
        r.rig->speechMode().startReadWatch();
        r.rig->speechMode().read();
        r.rig.time.advance(6000);
        QVERIFY(r.page->saveButton->isEnabled());
        QCOMPARE(r.page->startSettingButton->text(), QStringLiteral("开始设置"));
    }

    void pageChangeProposesTheFirstOnlineMicrophone()
    {
        PageRig r;
        r.rig.units({9, 4});
        r.page->pageChanged(2);
        QCOMPARE(r.page->micAddressBox->value(), 4);
        r.page->pageChanged(0);
        QCOMPARE(r.page->micAddressBox->value(), 0);
    }
};

// The video control group of the camera page.
class VideoMatrixPageTest : public QObject {
    Q_OBJECT
private slots:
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
        click(radio(p, output == 1 ? 8 : 7));
        click(radio(p, 2 + input));
        click(radio(p, 6 + output));
        QCOMPARE(r.rig->matrix().MatrixInput(), input - 1);
        QCOMPARE(r.rig->matrix().MatrixOutput(), output - 1);
        QVERIFY(r.rig.written().isEmpty());  // choosing sends nothing
        click(p.switchButton);
        QCOMPARE(r.rig.written(), message);
        QVERIFY(r.rig.time.waits.isEmpty());
    }

    void oneInToFourOut()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.show();
        click(radio(p, 5));  // input 3
        click(radio(p, 8));  // output 2: not used by the one-to-four switch
        click(p.oneToFourBox);
        QVERIFY(p.outputGroup->isHidden());
        click(p.switchButton);
        QCOMPARE(r.rig.written(), bytes("BE01195102000D") + bytes("BE01195112000D") +
                                      bytes("BE01195122000D") + bytes("BE01195132000D"));
        QCOMPARE(r.rig.time.waits.size(), 4);
        for (const auto &wait : r.rig.time.waits) {
            QCOMPARE(wait.kind, QStringLiteral("pause"));
            QCOMPARE(wait.ms, 800);
        }
        click(p.oneToFourBox);
        QVERIFY(!p.outputGroup->isHidden());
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
    void saveModeSettings()
    {
        QFETCH(bool, on);
        QFETCH(QStringList, values);
        QFETCH(QByteArray, message);
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.modeOnBox->setChecked(on);
        QLineEdit *edits[] = {p.modeValue1Edit, p.modeValue2Edit, p.modeValue3Edit,
                              p.modeValue4Edit};
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(values[i]);
        click(p.saveModeButton);
        QCOMPARE(r.rig.written(), message);
        QVERIFY(r.rig.notifier.infos.isEmpty());
        QVERIFY(r.rig.notifier.errors.isEmpty());
    }

    void valueFieldsTakeTwoHexDigitsOnly()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.show();
        for (QLineEdit *e :
             {p.modeValue1Edit, p.modeValue2Edit, p.modeValue3Edit, p.modeValue4Edit}) {
            e->setFocus();
            QTest::keyClicks(e, QStringLiteral("G .a-9f"));
            QCOMPARE(e->text(), QStringLiteral("a9"));
            QTest::keyClick(e, Qt::Key_Backspace);
            QCOMPARE(e->text(), QStringLiteral("a"));
        }
        click(p.saveModeButton);
        QCOMPARE(r.rig.written(), bytes("BE0301000A0A0A0AFF"));
    }

    void aValueThatIsNotHexStopsTheSave()
    {
        // Only text put in without typing can get here; the save refuses it as a whole.
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.modeValue1Edit->setText(QStringLiteral("1"));
        p.modeValue2Edit->setText(QStringLiteral("1."));
        click(p.saveModeButton);
        QVERIFY(r.rig.written().isEmpty());
        QCOMPARE(r.rig.notifier.errors.size(), 1);
        QVERIFY(r.rig.notifier.errors[0].contains(QLatin1String("1.")));
        QCOMPARE(p.modeValue2Edit->text(), QStringLiteral("1."));
    }

    void removeEmptiesTheValues()
    {
        PageRig r;
        ui::CameraPage &p = *r.page;
        p.modeValue1Edit->setText(QStringLiteral("12"));
        p.modeValue4Edit->setText(QStringLiteral("FF"));
        click(p.clearModeButton);
        for (QLineEdit *e :
             {p.modeValue1Edit, p.modeValue2Edit, p.modeValue3Edit, p.modeValue4Edit})
            QVERIFY(e->text().isEmpty());
        QVERIFY(r.rig.written().isEmpty());
    }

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
        r.rig.receive(block);
        QCOMPARE(p.modeOnBox->isChecked(), on);
        QCOMPARE((QStringList{p.modeValue1Edit->text(), p.modeValue2Edit->text(),
                              p.modeValue3Edit->text(), p.modeValue4Edit->text()}),
                 values);
        QVERIFY(r.rig.notifier.infos.isEmpty());
        QVERIFY(r.rig.written().isEmpty());
    }
};

TAVENRA_TEST(CameraPageTest)
TAVENRA_TEST(VideoMatrixPageTest)
#include "tst_camerapage.moc"
