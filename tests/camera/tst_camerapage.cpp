/*
 * Drives the camera page through its widgets and compares the exact bytes that reach the recording
 * serial link, along with notices, captions and waits. Input goes from a widget through the page
 * and the link to the fake transport. Its bytes add up until rig.clear(), so an expectation after
 * several actions is the concatenation of all their messages. Waits return at once and only note
 * what had been written before them, so the order of a save can be checked without real time
 * passing. The camera type has to be chosen before the camera number, because a change of type
 * resets the number.
 */
#include "rig.h"
#include "support/registry.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace tavenra;
using test::bytes;
using test::framed;

namespace {

// The Chinese wording of the notice; the tests that compare it build their rig without the English
// flag.
const QString SaveOk = QStringLiteral("保存设置完成");

// Press and release are separate so that a test can look at the bytes written while the button is
// still held down.
void press(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(w, button, Qt::NoModifier, w->rect().center());
}

void release(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(w, button, Qt::NoModifier, w->rect().center());
}

// 18 EB mm (start) or 18 EC mm (stop) in its envelope.
QByteArray positionFrame(quint8 command, int mic)
{
    // Built byte by byte because the address comes from a data row. The cast keeps the low eight
    // bits, so 0 to 255 fit: 12 becomes 0C and 255 becomes FF.
    QByteArray payload(1, char(0x18));
    payload.append(char(command));
    payload.append(char(mic));
    return link::envelope(payload);
}

// On the left edge, where a check box has its indicator.
void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
}

}  // namespace

// Each test builds its own rig, so no bytes, captions or unit states carry over from one test or
// data row to the next. Qt Test pairs a slot with the slot of the same name ending in _data and
// runs it once per row.
class CameraPageTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAreNamedAndStartAsDocumented()
    {
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        // findChild searches the whole widget tree by object name, so a control may move to
        // another group box without failing here, but may not be renamed. The second argument of
        // QVERIFY2 makes the failure say which name is missing.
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
        QCOMPARE(p.ComboBox1->count(), 3);
        QCOMPARE(p.ComboBox1->itemText(1), QStringLiteral("PelcoP  (9600)"));
        QCOMPARE(p.ComboBox1->currentIndex(), 0);
        QCOMPARE(p.SpinEdit1->minimum(), 81);
        QCOMPARE(p.SpinEdit1->maximum(), 88);
        QCOMPARE(p.SpinEdit1->value(), 81);
        QCOMPARE(p.SpinEdit2->value(), 1);
        QCOMPARE(p.SpinEdit7->minimum(), 1);
        QCOMPARE(p.SpinEdit5->maximum(), 24);
        QCOMPARE(p.SpinEdit6->maximum(), 23);
        QCOMPARE(p.SpinEdit5->value(), 10);
        QVERIFY(!p.Button13->isEnabled());
        QCOMPARE(p.Button26->text(), QStringLiteral("开始设置"));
        // One label carries two captions side by side and the run of spaces holds them apart, so
        // the count is part of the layout. The English text has a run of its own, 29 spaces long.
        QCOMPARE(p.Label11->text().count(QLatin1Char(' ')), 49);
        QVERIFY(p.SpeedButton1->focusPolicy() == Qt::NoFocus);
        QVERIFY(rig.written().isEmpty());
    }

    void englishCaptions()
    {
        test::CameraRig rig(true);
        ui::CameraPage &p = *rig.page;
        QCOMPARE(p.Button26->text(), QStringLiteral("Start Set"));
        QCOMPARE(p.Button23->text(), QStringLiteral("Delete"));
        QCOMPARE(p.CheckBox3->text(), QStringLiteral(" On/off"));
        QCOMPARE(p.Label11->text(), QStringLiteral("Select camera model no") +
                                        QString(29, QLatin1Char(' ')) +
                                        QStringLiteral("Select video camera no"));
        QCOMPARE(p.Label12->text(),
                 QStringLiteral("Tele") + QString(27, QLatin1Char(' ')) + QStringLiteral("Wide"));
        QCOMPARE(p.ComboBox1->itemText(2), QStringLiteral("PecoD (9600)"));
    }

    // The number is reset on a change of type, not merely clamped. 85 lies within 0 to 255 and
    // would survive clamping, yet it becomes 1; on the way back 200 would clamp to 88, yet it
    // becomes 81.
    void cameraTypeSetsTheNumberLimits()
    {
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        p.SpinEdit1->setValue(85);
        p.ComboBox1->setCurrentIndex(2);
        QCOMPARE(p.SpinEdit1->minimum(), 0);
        QCOMPARE(p.SpinEdit1->maximum(), 255);
        QCOMPARE(p.SpinEdit1->value(), 1);
        p.SpinEdit1->setValue(200);
        p.ComboBox1->setCurrentIndex(0);
        QCOMPARE(p.SpinEdit1->minimum(), 81);
        QCOMPARE(p.SpinEdit1->maximum(), 88);
        QCOMPARE(p.SpinEdit1->value(), 81);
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
        // The byte after 0B is the length of the camera command, here 08. Pelco-P counts cameras
        // from zero on the wire, so camera 1 is sent as 00. The last byte is the XOR of the ones
        // before it: A0, 08, 20 and AF give 27, and on release A0 and AF give 0F. Spaces in the
        // hex text are skipped by fromHex.
        QTest::newRow("pelco-p up")
            << 1 << 1 << "SpeedButton1" << int(Qt::LeftButton)
            << framed("1825060B08A0000008002 0AF27") << framed("1825060B08A000000000 00AF0F");
        // The two decimal digits of the number are sent as if they were hex: camera 82 goes out as
        // byte 82, not as 52. The limits 81 to 88 therefore match the VISCA address bytes.
        QTest::newRow("visca tele")
            << 0 << 82 << "SpeedButton5" << int(Qt::LeftButton) << framed("1825060B068201040702FF")
            << framed("1825060B068201040700FF");
        // The release repeats the move message with 03 03 in the two direction places, which is
        // stop in VISCA. The right mouse button has to work like the left one.
        QTest::newRow("visca left, right mouse button")
            << 0 << 81 << "SpeedButton2" << int(Qt::RightButton)
            << framed("1825060B09810106010A0A0103FF") << framed("1825060B09810106011818 0303FF");
        // A Pelco-D command ends in the sum of the bytes after FF: 04, 10 and 20 give 34. On
        // release only the address is left, so the sum is 04. Unlike Pelco-P, camera 4 is sent as
        // 04.
        QTest::newRow("pelco-d down, middle button")
            << 2 << 4 << "SpeedButton3" << int(Qt::MiddleButton)
            << framed("1825060B07FF04001000 2034") << framed("1825060B07FF04000000 0004");
        QTest::newRow("pelco-d right")
            << 2 << 4 << "SpeedButton4" << int(Qt::LeftButton)
            << framed("1825060B07FF04000220 0026") << framed("1825060B07FF04000000 0004");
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
        test::CameraRig rig;
        // Type first, then number: the other way round the change of type would overwrite the
        // camera of the row.
        rig.page->ComboBox1->setCurrentIndex(type);
        rig.page->SpinEdit1->setValue(camera);
        auto *b = rig.page->findChild<QWidget *>(button);
        QVERIFY(b);
        press(b, Qt::MouseButton(mouse));
        QCOMPARE(rig.written().toHex(' '), onPress.toHex(' '));
        release(b, Qt::MouseButton(mouse));
        // The bytes have not been cleared since the press, so this also shows that the release
        // added exactly one message.
        QCOMPARE(rig.written().toHex(' '), (onPress + onRelease).toHex(' '));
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
        test::CameraRig rig(english);
        ui::CameraPage &p = *rig.page;
        p.SpinEdit2->setValue(7);
        click(p.Button26);
        QCOMPARE(p.Button26->text(),
                 english ? QStringLiteral("Setting") : QStringLiteral("正在设置"));
        QVERIFY(p.Button13->isEnabled());
        // The address is changed while setting runs to show that the stop message reads the field
        // at the time of the click: start goes to 7, stop to 9.
        p.SpinEdit2->setValue(9);
        click(p.Button26);
        QCOMPARE(p.Button26->text(),
                 english ? QStringLiteral("Start Set") : QStringLiteral("开始设置"));
        QVERIFY(!p.Button13->isEnabled());
        QCOMPARE(rig.written().toHex(' '), (framed("18EB07") + framed("18EC09")).toHex(' '));
    }

    // The caption of the button is its state: a click compares it with the texts of the current
    // language to choose between start and stop. With UseEnglish at 1 the Chinese caption matches
    // neither, so nothing is sent and the caption stays.
    void captionInTheOtherLanguageDoesNothing()
    {
        // The operator chose English during the run: the captions set at start stay Chinese.
        test::CameraRig rig;
        rig.state.UseEnglish = 1;
        click(rig.page->Button26);
        QVERIFY(rig.written().isEmpty());
        QCOMPARE(rig.page->Button26->text(), QStringLiteral("开始设置"));
    }

    // Ticking by key and ticking by mouse differ: both hide the address fields and leave Save
    // usable, but only the mouse also ends position setting.
    void panoramaBoxByMouseAndByKeyboard()
    {
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        p.show();
        p.SpinEdit2->setValue(5);
        click(p.Button26);
        // Drops the start message for microphone 5, so that the checks below see only what the box
        // itself sends.
        rig.clear();

        // Keyboard: fields hidden, Save usable, position setting keeps running.
        p.CheckBox1->setFocus();
        QTest::keyClick(p.CheckBox1, Qt::Key_Space);
        QVERIFY(p.CheckBox1->isChecked());
        QVERIFY(p.SpinEdit2->isHidden() && p.Label13->isHidden() && p.SpinEdit7->isHidden() &&
                p.Label19->isHidden());
        QVERIFY(p.Button13->isEnabled());
        QVERIFY(rig.written().isEmpty());
        QCOMPARE(p.Button26->text(), QStringLiteral("正在设置"));

        // Clearing it disables Save although setting still runs.
        QTest::keyClick(p.CheckBox1, Qt::Key_Space);
        QVERIFY(!p.CheckBox1->isChecked());
        QVERIFY(!p.SpinEdit2->isHidden());
        QVERIFY(!p.Button13->isEnabled());
        QCOMPARE(p.Button26->text(), QStringLiteral("正在设置"));

        // Mouse: the tick stops position setting; Save stays usable.
        click(p.CheckBox1);
        QVERIFY(p.CheckBox1->isChecked());
        // The stop names microphone 5, the value still held by the field that the tick has just
        // hidden.
        QCOMPARE(rig.written(), framed("18EC05"));
        QCOMPARE(p.Button26->text(), QStringLiteral("开始设置"));
        QVERIFY(p.Button13->isEnabled());
        // Clearing by mouse sends nothing.
        click(p.CheckBox1);
        QCOMPARE(rig.written(), framed("18EC05"));
    }

    // In a record the fourth byte is the microphone and the fifth the storage address, so 12 with
    // 12 gives 0C 0C. The search runs upwards from the current address, wraps after 255 and comes
    // back to where it began if no unit is present.
    void saveWalksToTheNextOnlineMicrophone_data()
    {
        QTest::addColumn<int>("mic");
        QTest::addColumn<QList<int>>("online");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("nextMic");
        QTest::addColumn<int>("nextStorage");
        const QList<int> units{3, 7, 9, 12};
        QTest::newRow("7 to 9") << 7 << units << bytes("BE028107070000 0D") << 9 << 9;
        QTest::newRow("12 wraps to 3") << 12 << units << bytes("BE02810C0C00000D") << 3 << 3;
        QTest::newRow("none online stays")
            << 7 << QList<int>{} << bytes("BE028107070000 0D") << 7 << 7;
        // The microphone field accepts 0 but the storage field starts at 1, and a spin box clamps
        // what it is given, so the same new address shows as 0 in one and 1 in the other.
        QTest::newRow("lands on 0, storage shows 1")
            << 7 << QList<int>{0} << bytes("BE028107070000 0D") << 0 << 1;
        QTest::newRow("from 255 wraps") << 255 << units << bytes("BE0281FFFF00000D") << 3 << 3;
    }
    void saveWalksToTheNextOnlineMicrophone()
    {
        QFETCH(int, mic);
        QFETCH(QList<int>, online);
        QFETCH(QByteArray, record);
        QFETCH(int, nextMic);
        QFETCH(int, nextStorage);
        test::CameraRig rig;
        for (int a : online)
            rig.state.UnitState[size_t(a)] = a == 9 ? 2 : 1;  // 2 counts as present as well
        // Address 8 lies between 7 and 9, so the first row reaches 9 only if the search passes
        // over this state.
        rig.state.UnitState[8] = 3;                           // anything else does not
        ui::CameraPage &p = *rig.page;
        p.SpinEdit2->setValue(mic);
        p.SpinEdit7->setValue(mic);
        // Starting position setting is what enables Save; the start message it sends is then
        // cleared away.
        click(p.Button26);
        rig.clear();

        click(p.Button13);
        const QByteArray stop = positionFrame(0xEC, mic);
        const QByteArray start = positionFrame(0xEB, nextMic);
        QCOMPARE(rig.written().toHex(' '), (stop + record + start).toHex(' '));
        // Stop, wait, record and message, move, wait, start.
        QCOMPARE(rig.waits.size(), 2);
        QCOMPARE(rig.waits[0].kind, QStringLiteral("delay"));
        QCOMPARE(rig.waits[0].ms, 1000);
        // Only the stop may have gone out when the first wait begins. A record sent before that
        // wait would show up here, although the total bytes would be the same.
        QCOMPARE(rig.waits[0].writtenBefore, stop);
        QCOMPARE(rig.waits[1].ms, 1000);
        QCOMPARE(rig.waits[1].writtenBefore, stop + record);
        QCOMPARE(rig.notifier.infos, QStringList{SaveOk});
        QCOMPARE(p.SpinEdit2->value(), nextMic);
        QCOMPARE(p.SpinEdit7->value(), nextStorage);
        QCOMPARE(p.Button26->text(), QStringLiteral("正在设置"));
    }

    void saveReadsTheFieldsAfterTheWait()
    {
        // The operator changes the storage address and ticks the panorama box while Save waits.
        test::CameraRig rig;
        rig.online({3, 7, 9});
        ui::CameraPage &p = *rig.page;
        p.SpinEdit2->setValue(7);
        p.SpinEdit7->setValue(7);
        // Runs inside the first wait only, since the rig drops the callback once it has been used.
        // setChecked involves no mouse, so unlike a click on the box it adds no stop message.
        rig.duringWait = [&] {
            p.SpinEdit7->setValue(20);
            p.CheckBox1->setChecked(true);
        };
        // Enabled directly rather than through Button26, which would put a start message in front
        // of the expected bytes.
        p.Button13->setEnabled(true);
        click(p.Button13);
        // The ticked box stops the move, but position setting restarts where it was.
        QCOMPARE(rig.written().toHex(' '),
                 (framed("18EC07") + bytes("BE028107140000 0D") + framed("18EB07")).toHex(' '));
        QCOMPARE(p.SpinEdit2->value(), 7);
    }

    // A panorama save is a single record with zeros for microphone and storage, without stop,
    // start or waits. The byte before 0D is the index of the camera type, 02. Camera 123 is sent
    // as 23: its digits are read as hex and only the low byte is kept.
    void panoramaSave()
    {
        test::CameraRig rig;
        rig.online({3, 7});
        ui::CameraPage &p = *rig.page;
        p.ComboBox1->setCurrentIndex(2);
        p.SpinEdit1->setValue(123);
        p.SpinEdit2->setValue(7);
        // The tick also enables Save, which is disabled on a fresh page and would ignore the click
        // below.
        p.CheckBox1->setChecked(true);
        click(p.Button13);
        QCOMPARE(rig.written(), bytes("BE022300000002 0D"));
        QCOMPARE(rig.notifier.infos, QStringList{SaveOk});
        QVERIFY(rig.waits.isEmpty());
        QCOMPARE(p.SpinEdit2->value(), 7);
    }

    // A Pelco-P record holds the camera number less one, so camera 0 would give -1, the value the
    // error message has to mention. The page reports the error through the notifier, so it does
    // not escape from the click.
    void pelcoPCameraZeroCannotBeSaved()
    {
        test::CameraRig rig;
        rig.online({3, 7, 9});
        ui::CameraPage &p = *rig.page;
        p.ComboBox1->setCurrentIndex(1);
        p.SpinEdit1->setValue(0);
        p.SpinEdit2->setValue(7);
        click(p.Button26);
        rig.clear();

        // Stop and the first wait happen; the record cannot be formed and the save ends there.
        click(p.Button13);
        QCOMPARE(rig.written(), framed("18EC07"));
        QCOMPARE(rig.waits.size(), 1);
        QVERIFY(rig.notifier.infos.isEmpty());
        QCOMPARE(rig.notifier.errors.size(), 1);
        QVERIFY(rig.notifier.errors[0].contains(QLatin1String("-1")));
        QCOMPARE(p.SpinEdit2->value(), 7);
        // The caption changes only through the start and stop handling of Button26, so it still
        // says setting after the save broke off behind its stop message.
        QCOMPARE(p.Button26->text(), QStringLiteral("正在设置"));

        // With the panorama box ticked the error comes before anything is sent.
        rig.clear();
        p.CheckBox1->setChecked(true);
        click(p.Button13);
        QVERIFY(rig.written().isEmpty());
        QVERIFY(rig.waits.isEmpty());
        QCOMPARE(rig.notifier.errors.size(), 1);
    }

    void pelcoPRecordAndClear()
    {
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        p.ComboBox1->setCurrentIndex(1);
        p.SpinEdit1->setValue(5);
        p.SpinEdit2->setValue(7);
        p.SpinEdit7->setValue(7);
        p.Button13->setEnabled(true);
        click(p.Button13);
        // Only the record is looked for, since stop and start messages surround it. Camera 5
        // appears as 04 and the type index as 01.
        QVERIFY(rig.written().contains(bytes("BE020407070001 0D")));
        rig.clear();
        click(p.Button23);
        // The clear message carries camera 5 as entered, not less one as in the record, and has 00
        // where the record has the type index.
        QCOMPARE(rig.written(), bytes("BE020507FF00000D"));
        QCOMPARE(rig.notifier.infos, QStringList{QStringLiteral("清空完成")});
    }

    void linkageToggles_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("enable");
        QTest::addColumn<QString>("disable");
        QTest::newRow("chinese") << false << QStringLiteral("允许联动")
                                 << QStringLiteral("禁止联动");
        QTest::newRow("english") << true << QStringLiteral("Enable") << QStringLiteral("Disable");
    }
    // The switch and its caption go separate ways: each click flips LinkageEnabled and sends the
    // new value as the last payload byte, while the caption changes only if it matches a text of
    // the current language.
    void linkageToggles()
    {
        QFETCH(bool, english);
        QFETCH(QString, enable);
        QFETCH(QString, disable);
        test::CameraRig rig(english);
        ui::CameraPage &p = *rig.page;
        QCOMPARE(p.Button16->text(), enable);
        click(p.Button16);
        QCOMPARE(rig.written(), framed("180F00"));
        QCOMPARE(int(rig.state.LinkageEnabled), 0);
        QCOMPARE(p.Button16->text(), disable);
        click(p.Button16);
        QCOMPARE(rig.written(), framed("180F00") + framed("180F01"));
        QCOMPARE(p.Button16->text(), enable);
        // After a language change the caption no longer matches: it stays, the switch goes on.
        rig.state.UseEnglish = english ? 0 : 1;
        click(p.Button16);
        QCOMPARE(rig.written(), framed("180F00") + framed("180F01") + framed("180F00"));
        QCOMPARE(p.Button16->text(), enable);
    }

    // Save depends on its button being enabled, not on position setting being active, so after a
    // read time-out it can run from idle. It then sends its stop and start as usual, moving from 4
    // to 9.
    void readTimeOutEnablesSaveWhileIdle()
    {
        test::CameraRig rig;
        rig.online({4, 9});
        ui::CameraPage &p = *rig.page;
        p.SpinEdit2->setValue(4);
        p.SpinEdit7->setValue(4);
        rig.page->readTimedOut();
        QVERIFY(p.Button13->isEnabled());
        click(p.Button13);
        // The whole procedure runs; the caption still says idle.
        QCOMPARE(rig.written().toHex(' '),
                 (framed("18EC04") + bytes("BE028104040000 0D") + framed("18EB09")).toHex(' '));
        QCOMPARE(p.Button26->text(), QStringLiteral("开始设置"));
    }

    // Page index 2 proposes the lowest address present, 4 here although 9 is listed first. Index 3
    // puts the field back to 0 even with units online. Setting the field from code sends nothing.
    void pageChangeProposesTheFirstOnlineMicrophone()
    {
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        rig.page->PageControl1Change(2);
        QCOMPARE(p.SpinEdit2->value(), 0);
        rig.online({9, 4});
        rig.page->PageControl1Change(2);
        QCOMPARE(p.SpinEdit2->value(), 4);
        rig.page->PageControl1Change(3);
        QCOMPARE(p.SpinEdit2->value(), 0);
        QVERIFY(rig.written().isEmpty());
    }
};

// The class has Q_OBJECT inside a source file, so its moc code is included below, after the full
// class definition it needs.
TAVENRA_TEST(CameraPageTest)
#include "tst_camerapage.moc"
