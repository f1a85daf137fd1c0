/*
 * Drives the conference page, the speech mode dialog and the numbering dialog against a console
 * rig, and compares the exact bytes their clicks write with the protocol's messages. Widgets are
 * found by object name and clicked as an operator would; the unit's side is played by feeding
 * received blocks into the rig. take() hands over what was written since the last look, so the
 * order of clicks and checks within a test matters. Waits run on the rig's virtual clock, except
 * where a test needs the real event loop to turn.
 */
#include "link/frame.h"
#include "micbuttons.h"
#include "support/bytes.h"
#include "support/consolerig.h"
#include "support/controls.h"
#include "support/corerig.h"
#include "support/registry.h"
#include "ui/conferencepage.h"
#include "ui/numberingdialog.h"
#include "ui/speechmodedialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <vector>

using namespace tavenra;

namespace {

using test::bytes;
using test::inLanguage;

// The look follows the open flag at the next turn of the event loop.
bool shownOpen(QToolButton *b)
{
    QCoreApplication::processEvents();
    return b->property("open").toBool();
}

// A conference page on a full console core. The page is built from references into the rig, so it
// is declared after it and is destroyed first. The picture has to be in the application directory
// before buttons are made; without it they fall back to a text caption.
struct PageRig {
    explicit PageRig(bool picture = true, bool english = false) : rig(inLanguage(english))
    {
        if (picture)
            test::copyPicture(rig.appDir());
        page = std::make_unique<ui::ConferencePage>(rig->language(), rig->AppDir(), rig->micPanel(),
                                                    rig->speakingTime(), rig.notifier);
    }
    const PanelState &panel() { return rig->micPanel().state(); }

    test::CoreRig rig;
    std::unique_ptr<ui::ConferencePage> page;
};

}  // namespace

class ConferencePageTest : public QObject {
    Q_OBJECT
private slots:
    void slotGeometry_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("first") << 0 << QRect(10, 12, 80, 90);
        QTest::newRow("11th") << 10 << QRect(910, 12, 80, 90);
        QTest::newRow("12th") << 11 << QRect(10, 112, 80, 90);
        QTest::newRow("23rd") << 22 << QRect(10, 212, 80, 90);
        // Eleven buttons to a row, 90 apart across and 100 apart down, starting at (10, 12). Slot
        // 255 is 23 * 11 + 2, so x = 10 + 2 * 90 = 190 and y = 12 + 23 * 100 = 2312.
        QTest::newRow("256th") << 255 << QRect(190, 2312, 80, 90);
    }
    void slotGeometry()
    {
        QFETCH(int, slot);
        QFETCH(QRect, rect);
        QCOMPARE(conference::MicPanel::slotGeometry(slot), rect);
    }

    void layoutAndCaptions_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("checkCaption");
        QTest::addColumn<QString>("networkCaption");
        QTest::newRow("Chinese") << false << QStringLiteral("话筒检测")
                                 << QStringLiteral("网络连接主机");
        QTest::newRow("English") << true << QStringLiteral("Checking of microphone")
                                 << QStringLiteral("Internet connecting with controller");
    }
    void layoutAndCaptions()
    {
        QFETCH(bool, english);
        QFETCH(QString, checkCaption);
        QFETCH(QString, networkCaption);
        PageRig r(true, english);
        ui::ConferencePage &page = *r.page;
        const auto *network = test::control<QPushButton>(&page, "Button18");
        const auto *progress = test::control<QProgressBar>(&page, "ProgressBar1");
        QCOMPARE(test::control<QPushButton>(&page, "Button4")->text(), checkCaption);
        QCOMPARE(network->text(), networkCaption);
        // The places are the same in both languages, so they are not columns of the data table;
        // only the captions are.
        QCOMPARE(network->geometry(), QRect(240, 576, 205, 33));
        QCOMPARE(test::control<QPushButton>(&page, "Button25")->geometry(),
                 QRect(459, 528, 137, 33));
        QCOMPARE(test::control<QScrollArea>(&page, "ScrollBox1")->geometry(),
                 QRect(0, 8, 1049, 513));
        QCOMPARE(progress->geometry(), QRect(0, 608, 1057, 17));
        QCOMPARE(progress->maximum(), 256);
    }

    // Clicks, status reports and all-off, with the bytes each click writes.
    void clicksFollowTheOpenFlags()
    {
        PageRig r;
        ui::ConferencePage &page = *r.page;
        r.rig.units({5, 7});
        QVERIFY(r.rig.notifier.errors.isEmpty());
        QToolButton *five = test::micButton(&page, 5);
        QVERIFY(five && !five->icon().isNull());
        // Places go by the order in which the units were added, not by address: unit 5 takes slot
        // 0 and unit 7 slot 1, one step of 90 to the right.
        QCOMPARE(five->geometry(), QRect(10, 12, 80, 90));
        QCOMPARE(test::micButton(&page, 7)->geometry(), QRect(100, 12, 80, 90));

        five->click();
        // The second byte is the unit's address and the fourth the state asked for, 01 to open and
        // 00 to close. The click turns the flag at once, without waiting for a report from the
        // unit.
        QCOMPARE(r.rig.take(), bytes("B1050B01C2"));
        QCOMPARE(r.panel().SelectedMic, 5);
        QVERIFY(shownOpen(five));
        five->click();
        QCOMPARE(r.rig.take(), bytes("B1050B00C2"));
        QVERIFY(!shownOpen(five));

        // The report carries address 05 and state 03, which sets the open flag to 1. The next
        // click therefore sends a close, though the console did not open this microphone itself.
        r.rig.receiveHex("FDEF0503");
        QCOMPARE(int(r.panel().MicOpen[5]), 1);
        QVERIFY(shownOpen(five));
        five->click();
        QCOMPARE(r.rig.take(), bytes("B1050B00C2"));
        // State 02 reads as closed. The click before had already closed the flag, so the report
        // confirms it and the next click opens again.
        r.rig.receiveHex("FDEF0502");
        five->click();
        QCOMPARE(r.rig.take(), bytes("B1050B01C2"));

        // All-off is one message with FF where a single click carries the address. It also clears
        // the flags here, which is why the click on unit 5 further down sends an open and not a
        // close.
        test::control<QPushButton>(&page, "Button10")->click();
        QCOMPARE(r.rig.take(), bytes("B1FF1000C2"));
        QVERIFY(!shownOpen(five));
        test::control<QPushButton>(&page, "Button10")->click();  // all already closed: still sent
        QCOMPARE(r.rig.take(), bytes("B1FF1000C2"));
        five->click();
        QCOMPARE(r.rig.take(), bytes("B1050B01C2"));

        // A report for a unit without a button is kept all the same.
        r.rig.receiveHex("FDEF2A01");
        // 2A is 42, an address for which no button was made.
        QCOMPARE(int(r.panel().MicOpen[42]), 1);
        // A second button for the same address closes its flag again.
        r.rig->micPanel().createButton(5);
        QCOMPARE(int(r.panel().MicOpen[5]), 0);
        // Units 5 and 7 and the second button for 5: a repeated address is not merged with the
        // first, and the report for 42 made no button.
        QCOMPARE(page.findChildren<ui::MicButton *>().size(), 3);
    }

    void anyMousePressSelectsTheUnit()
    {
        PageRig r;
        r.rig.units({200});
        // The right button never produces a click, so the selection must come from the press
        // itself.
        QTest::mousePress(test::micButton(r.page.get(), 200), Qt::RightButton);
        QCOMPARE(r.panel().SelectedMic, 200);
        QVERIFY(r.rig.take().isEmpty());  // a press alone sends nothing
    }

    void missingPictureIsReportedOncePerRun()
    {
        PageRig r(false);
        // Three buttons each lack the picture, yet the notifier must hold a single error
        // afterwards. The buttons stay usable and show their address as text.
        r.rig.units({0, 1, 2});
        QCOMPARE(r.page->findChildren<ui::MicButton *>().size(), 3);
        QCOMPARE(test::micButton(r.page.get(), 2)->text(), QStringLiteral("2"));
        QVERIFY(test::micButton(r.page.get(), 2)->icon().isNull());
        QCOMPARE(r.rig.notifier.errors.size(), 1);
        QVERIFY(r.rig.notifier.errors.at(0).contains(r.rig.appDir() + QStringLiteral("BMP/1.bmp")));
    }

    void panelOf256Buttons()
    {
        PageRig r;
        ui::ConferencePage &page = *r.page;
        page.resize(1057, 625);
        page.show();
        std::vector<quint8> all;
        for (int a = 0; a < 256; ++a)
            all.push_back(quint8(a));
        // Restoring the list makes a button for each address in it, in order, so here address and
        // slot are the same number.
        r.rig->micPanel().restore(all);
        QCoreApplication::processEvents();
        QCOMPARE(page.findChildren<ui::MicButton *>().size(), 256);
        QCOMPARE(test::control<ui::MicButton>(&page, "Mic255")->geometry(),
                 QRect(190, 2312, 80, 90));
        // The last row begins at 2312; its height of 90 and a margin of 12 below give the full
        // height of the scrolled area. A smaller value would leave the last buttons out of reach.
        QCOMPARE(test::control<QScrollArea>(&page, "ScrollBox1")->widget()->height(),
                 2312 + 90 + 12);
        QVERIFY(r.rig.notifier.errors.isEmpty());
    }

    void burstOfStatusReportsEndsInTheLastState()
    {
        // 1000 reports, each handled on its own turn of the event loop: every button ends up
        // showing the last report of its unit.
        PageRig r;
        ui::ConferencePage &page = *r.page;
        page.show();
        std::vector<quint8> all;
        for (int a = 0; a < 256; ++a)
            all.push_back(quint8(a));
        r.rig->micPanel().restore(all);
        int delivered = 0;
        for (int i = 0; i < 1000; ++i) {
            // Address i % 256, state i % 2. As 256 is even, an address always gets the same state:
            // address 3 is reported by i = 3, 259, 515 and 771, all odd, so it ends open.
            QByteArray report = bytes("FDEF");
            report.append(char(i % 256));
            report.append(char(i % 2));
            // The page is the context object, so shots still pending when the test leaves early
            // are dropped with it and never touch the destroyed rig. The report is captured by
            // value because it is rebuilt on each pass.
            QTimer::singleShot(0, &page, [&r, &delivered, report] {
                r.rig.receive(report);
                ++delivered;
            });
        }
        QTRY_COMPARE(delivered, 1000);
        // One more turn, since the look of the last buttons follows their flags only then.
        QCoreApplication::processEvents();
        // The last report of address a is the one of an index with a's parity.
        for (int a = 0; a < 256; ++a) {
            QCOMPARE(int(r.panel().MicOpen[size_t(a)]), a % 2);
            QCOMPARE(test::micButton(&page, a)->property("open").toBool(), a % 2 == 1);
        }
        // Taking in reports must not make the console answer: nothing goes out on the line.
        QVERIFY(r.rig.take().isEmpty());
    }
};

class SpeechModeTest : public QObject {
    Q_OBJECT
private slots:
    void setPayload_data()
    {
        // After 180B the payload holds the mode, three flags and two number bytes. First in first
        // out puts its number in the first of the two (08, or 13 for 19), limited in the second
        // (05); the other byte then stays at 12 or 08. In free mode both are 00.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("number");  // 0: leave it
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("free, flags as created") << 0 << 0 << false << bytes("180B000101010000");
        QTest::newRow("fifo at once") << 1 << 0 << false << bytes("180B010101010812");
        QTest::newRow("limited 5") << 2 << 5 << false << bytes("180B020101010805");
        // The spin box cuts 30 to its maximum of 19, sent as hex 13. The read before it cleared
        // the three flags and no answer restored them, so they go out as 00 instead of the 01 they
        // have when created.
        QTest::newRow("fifo 19 after an unanswered read")
            << 1 << 30 << true << bytes("180B010000001312");
    }
    void setPayload()
    {
        QFETCH(int, mode);
        QFETCH(int, number);
        QFETCH(bool, readFirst);
        QFETCH(QByteArray, payload);
        test::CoreRig rig;
        ui::SpeechModeDialog dialog(rig->language(), rig->speechMode(), rig.notifier);
        if (readFirst) {
            test::control<QPushButton>(&dialog, "Button1")->click();
            QCOMPARE(rig.take(), bytes("FE01180A0023FF"));
        }
        // Indexed by the mode's number, so the order must be free, first in first out, limited.
        QRadioButton *radios[] = {test::control<QRadioButton>(&dialog, "RadioButton1"),
                                  test::control<QRadioButton>(&dialog, "RadioButton2"),
                                  test::control<QRadioButton>(&dialog, "RadioButton3")};
        radios[mode]->click();
        // Set after the mode is chosen, because choosing a mode puts its own default into the box
        // (8 or 1) and would overwrite the value.
        if (number)
            test::control<QSpinBox>(&dialog, "SpinEdit3")->setValue(number);
        test::control<QPushButton>(&dialog, "Button2")->click();
        QCOMPARE(rig.take(), link::envelope(payload));
    }

    void selectionActions()
    {
        test::CoreRig rig;
        // Connected before the dialog is built, so the count of two further down also shows that
        // building the dialog sends no prompt.
        QSignalSpy projection(&rig->speechMode(), &conference::SpeechMode::projectionPrompt);
        ui::SpeechModeDialog dialog(rig->language(), rig->speechMode(), rig.notifier);
        QCOMPARE(dialog.size(), QSize(407, 219));
        auto *freeButton = test::control<QRadioButton>(&dialog, "RadioButton1");
        auto *numberBox = test::control<QSpinBox>(&dialog, "SpinEdit3");
        auto *promptLabel = test::control<QLabel>(&dialog, "Label1");
        QVERIFY(freeButton->isChecked());
        QVERIFY(numberBox->isHidden());
        // The wide range holds only until a counted mode is chosen for the first time; the maximum
        // then becomes 19.
        QCOMPARE(numberBox->maximum(), 63);
        test::control<QRadioButton>(&dialog, "RadioButton3")->click();
        QCOMPARE(promptLabel->text(), QStringLiteral("选择限制发言人数"));
        QCOMPARE(numberBox->value(), 1);
        QCOMPARE(numberBox->maximum(), 19);
        test::control<QRadioButton>(&dialog, "RadioButton2")->click();
        QCOMPARE(numberBox->value(), 8);
        // One prompt for each of the two counted modes chosen so far; the second belongs to first
        // in first out.
        QCOMPARE(projection.size(), 2);
        QCOMPARE(projection.at(1).at(0).toString(), QStringLiteral("选择先进先出发言人数"));
        freeButton->click();
        QCOMPARE(promptLabel->text(), QString());
        QVERIFY(numberBox->isHidden());
        QCOMPARE(numberBox->maximum(), 19);  // stays at 19 once a counted mode was chosen
    }

    // Each prompt reads whole, clear of the two buttons, in both languages; where the
    // prompts fit beside the buttons (Chinese) the layout keeps its places.
    void promptFitsBesideTheButtons_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("designPlaces");
        QTest::newRow("chinese") << false << true;
        QTest::newRow("english") << true << false;
    }
    void promptFitsBesideTheButtons()
    {
        QFETCH(bool, english);
        QFETCH(bool, designPlaces);
        test::CoreRig::Options options;
        options.english = english;
        test::CoreRig rig(options);
        ui::SpeechModeDialog dialog(rig->language(), rig->speechMode(), rig.notifier);
        dialog.show();
        // Geometry is compared below, so the window has to be on the screen and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QRect buttons[2];
        auto *fifoButton = test::control<QRadioButton>(&dialog, "RadioButton2");
        auto *promptLabel = test::control<QLabel>(&dialog, "Label1");
        auto *readButton = test::control<QPushButton>(&dialog, "Button1");
        auto *setButton = test::control<QPushButton>(&dialog, "Button2");
        auto *numberBox = test::control<QSpinBox>(&dialog, "SpinEdit3");
        // First in first out comes twice: the last pass shows that going to the other mode and
        // back restores the layout, not only that the first change keeps it.
        for (QRadioButton *mode :
             {fifoButton, test::control<QRadioButton>(&dialog, "RadioButton3"), fifoButton}) {
            mode->click();
            const QRect prompt = promptLabel->geometry();
            const QFontMetrics metrics(promptLabel->font());
            QVERIFY2(metrics.horizontalAdvance(promptLabel->text()) <= prompt.width(),
                     qPrintable(promptLabel->text()));
            // The font may be up to 3 pixels taller than the label, which allows for small
            // differences in font metrics.
            QVERIFY(metrics.height() <= prompt.height() + 3);
            for (QWidget *w :
                 {static_cast<QWidget *>(readButton), static_cast<QWidget *>(setButton),
                  static_cast<QWidget *>(numberBox)})
                QVERIFY2(!prompt.intersects(w->geometry()), qPrintable(w->objectName()));
            QVERIFY(!numberBox->geometry().intersects(readButton->geometry()));
            QVERIFY(test::control<QGroupBox>(&dialog, "GroupBox1")
                        ->contentsRect()
                        .contains(setButton->geometry()));
            // The buttons stay where they are from one mode to the other.
            if (mode == fifoButton && buttons[0].isNull()) {
                // A default QRect is null, so the places are noted on the first pass only. The
                // comparison below is trivially true on that pass and counts from the second one
                // on.
                buttons[0] = readButton->geometry();
                buttons[1] = setButton->geometry();
            }
            QCOMPARE(readButton->geometry(), buttons[0]);
            QCOMPARE(setButton->geometry(), buttons[1]);
        }
        if (designPlaces) {
            QCOMPARE(promptLabel->pos(), QPoint(16, 96));
            QCOMPARE(readButton->geometry(), QRect(184, 104, 75, 25));
            QCOMPARE(setButton->geometry(), QRect(272, 104, 75, 25));
        }
        // Holds in both languages: a longer prompt must find its room without moving the number
        // box.
        QCOMPARE(numberBox->geometry(), QRect(16, 112, 97, 22));
    }

    void answer_data()
    {
        // After FE18010A the block holds the mode, the flags for tone, silent and priority, and
        // two number bytes. First in first out takes its number from the first of the two (0F is
        // 15), limited from the second (03). Numbers are brought into 1 to 19, so 1E, which is 30,
        // becomes 19 and 00 becomes 1.
        QTest::addColumn<int>("before");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("flags");  // tone silent priority
        QTest::newRow("fifo 15") << 0 << bytes("FE18010A010001000F03") << 1 << 15
                                 << QStringLiteral("010");
        QTest::newRow("fifo clamped to 19")
            << 0 << bytes("FE18010A010000001E03") << 1 << 19 << QStringLiteral("000");
        QTest::newRow("fifo clamped to 1")
            << 0 << bytes("FE18010A010101010003") << 1 << 1 << QStringLiteral("111");
        QTest::newRow("limited 3")
            << 1 << bytes("FE18010A020000000903") << 2 << 3 << QStringLiteral("000");
        QTest::newRow("limited clamps 0")
            << 0 << bytes("FE18010A020000000900") << 2 << 1 << QStringLiteral("000");
        // Choosing first in first out puts the number at 8 beforehand. The answer names the same
        // mode, and its 05 must still replace that default.
        QTest::newRow("same mode keeps no 8")
            << 1 << bytes("FE18010A010000000503") << 1 << 5 << QStringLiteral("000");
        // Free mode takes no number from the block: the 1 is left from limited, the mode held
        // before, and neither the 09 nor the 03 is used.
        QTest::newRow("free") << 2 << bytes("FE18010A000100000903") << 0 << 1
                              << QStringLiteral("100");
        // 07 is no known mode, so the mode stays at 1 and the number at its default of 8, although
        // the block says 09. The flags are taken over all the same.
        QTest::newRow("unknown mode keeps all but flags")
            << 1 << bytes("FE18010A070101010903") << 1 << 8 << QStringLiteral("111");
    }
    void answer()
    {
        QFETCH(int, before);
        QFETCH(QByteArray, block);
        QFETCH(int, mode);
        QFETCH(int, number);
        QFETCH(QString, flags);
        test::CoreRig rig;
        conference::SpeechMode &speech = rig->speechMode();
        // Gives each row its starting point, since some rows expect the mode or number held before
        // to survive the answer.
        speech.choose(conference::SpeechMode::Mode(before));
        // The answer comes three ticks of the read indicator after the read.
        speech.startReadWatch();
        speech.read();
        // The indicator ticks once a second. Three ticks leave the read pending, so the checks
        // below can show that the answer resets both the pending mark and the count.
        rig.time.advance(3000);
        QCOMPARE(speech.readIndicator().ReadWaitTicks, 3);
        QSignalSpy status(&speech, &conference::SpeechMode::statusText);
        rig.receive(block);
        QCOMPARE(int(speech.mode()), mode);
        QCOMPARE(speech.number(), number);
        QCOMPARE(QStringLiteral("%1%2%3")
                     .arg(int(speech.settings().chairmanTone))
                     .arg(int(speech.settings().silentMode))
                     .arg(int(speech.settings().chairmanPriority)),
                 flags);
        QCOMPARE(speech.readIndicator().ReadPending, 0);
        QCOMPARE(speech.readIndicator().ReadWaitTicks, 0);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("读完成！"));
    }

    void readGivesUpOnTheSixthTick()
    {
        test::CoreRig rig(inLanguage(true));
        conference::SpeechMode &speech = rig->speechMode();
        QSignalSpy status(&speech, &conference::SpeechMode::statusText);
        QSignalSpy timedOut(&speech, &conference::SpeechMode::readTimedOut);
        // The watch ticks whether or not a read is pending, and only a pending read makes a tick
        // count. The read below comes exactly on a tick, so its sixth tick falls a full 6000 ms
        // later.
        speech.startReadWatch();
        rig.time.advance(1000);  // nothing pending: the tick does nothing
        QCOMPARE(speech.readIndicator().ReadWaitTicks, 0);
        QVERIFY(status.isEmpty());
        speech.read();
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("正在读取..."));
        rig.time.advance(5000);
        QCOMPARE(timedOut.size(), 0);
        QCOMPARE(speech.readIndicator().ReadWaitTicks, 5);
        // 5999 ms after the read the sixth tick has not come yet; the next millisecond brings it,
        // and the time-out is reported exactly once.
        rig.time.advance(999);
        QCOMPARE(timedOut.size(), 0);
        rig.time.advance(1);
        QCOMPARE(timedOut.size(), 1);
        // The reading and time-out texts are Chinese in the English console too; only the text for
        // a finished read changes with the language.
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("超时！"));
        QCOMPARE(speech.readIndicator().ReadPending, 0);
        QCOMPARE(speech.readIndicator().ReadWaitTicks, 0);
        // A late answer is still taken, in English now.
        rig.receiveHex("FE18010A010000000403");
        QCOMPARE(speech.number(), 4);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Read OK！"));
    }

    // The dialog shows the settings the signal carries, whatever the mode holds.
    void dialogShowsTheSettingsCarried_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("maxNumber");
        QTest::addColumn<QString>("prompt");
        // The order here is that of the check boxes, priority first, and differs from the order in
        // the answer blocks above.
        QTest::addColumn<QString>("flags");  // priority tone silent
        QTest::newRow("fifo 12 of 19")
            << 1 << 12 << 19 << QStringLiteral("选择先进先出发言人数") << QStringLiteral("100");
        QTest::newRow("limited 3 of 19")
            << 2 << 3 << 19 << QStringLiteral("选择限制发言人数") << QStringLiteral("011");
        // Free mode hides the number box, but the box must still take the carried 40 and the
        // maximum of 63.
        QTest::newRow("free, number hidden") << 0 << 40 << 63 << QString() << QStringLiteral("000");
    }
    void dialogShowsTheSettingsCarried()
    {
        QFETCH(int, mode);
        QFETCH(int, number);
        QFETCH(int, maxNumber);
        QFETCH(QString, prompt);
        QFETCH(QString, flags);
        test::CoreRig rig;
        conference::SpeechMode &speech = rig->speechMode();
        speech.choose(conference::SpeechMode::Limited);  // what the mode holds is not shown
        ui::SpeechModeDialog dialog(rig->language(), speech, rig.notifier);
        conference::SpeechMode::Settings carried;
        carried.mode = conference::SpeechMode::Mode(mode);
        carried.number = number;
        carried.maxNumber = maxNumber;
        carried.prompt = prompt;
        carried.chairmanPriority = flags[0] == QLatin1Char('1');
        carried.chairmanTone = flags[1] == QLatin1Char('1');
        carried.silentMode = flags[2] == QLatin1Char('1');
        // Emitted from outside, past the mode's own setters, so what the dialog shows can have
        // come only from the signal.
        emit speech.changed(carried);

        const auto radio = [&](int n) {
            return test::control<QRadioButton>(&dialog, QStringLiteral("RadioButton%1").arg(n));
        };
        const auto box = [&](int n) {
            return test::control<QCheckBox>(&dialog, QStringLiteral("CheckBox%1").arg(n));
        };
        auto *numberBox = test::control<QSpinBox>(&dialog, "SpinEdit3");
        for (int m = 0; m < 3; ++m)
            QCOMPARE(radio(m + 1)->isChecked(), m == mode);
        QCOMPARE(test::control<QLabel>(&dialog, "Label1")->text(), prompt);
        QCOMPARE(numberBox->maximum(), maxNumber);
        QCOMPARE(numberBox->value(), number);
        QCOMPARE(numberBox->isHidden(), mode == 0);
        QCOMPARE(QStringLiteral("%1%2%3")
                     .arg(int(box(1)->isChecked()))
                     .arg(int(box(2)->isChecked()))
                     .arg(int(box(3)->isChecked())),
                 flags);
        // Showing it changed nothing of the mode's own.
        QCOMPARE(speech.mode(), conference::SpeechMode::Limited);
        // Limited was chosen with its default of 1. If filling the widgets were fed back as an
        // operator's choice, the carried number would have replaced it, or a message would have
        // been written.
        QCOMPARE(speech.number(), 1);
        QVERIFY(rig.written().isEmpty());
    }

    void englishCaptions()
    {
        test::CoreRig rig(inLanguage(true));
        ui::SpeechModeDialog dialog(rig->language(), rig->speechMode(), rig.notifier);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Work Model Setup"));
        auto *fifoButton = test::control<QRadioButton>(&dialog, "RadioButton2");
        QCOMPARE(fifoButton->text(), QStringLiteral("Fifo"));
        QCOMPARE(test::control<QPushButton>(&dialog, "Button1")->text(), QStringLiteral("Check"));
        // Needed before the label is checked, as the prompt is set by choosing a counted mode.
        fifoButton->click();
        QCOMPARE(test::control<QLabel>(&dialog, "Label1")->text(),
                 QStringLiteral("Select first in first out speakers"));
    }
};

class NumberingTest : public QObject {
    Q_OBJECT
private slots:
    void commands()
    {
        test::CoreRig rig;
        ui::NumberingDialog dialog(rig->language(), rig->numbering(), rig.notifier);
        QCOMPARE(dialog.size(), QSize(257, 252));
        // Called on the object itself, not through a button. Its message has one byte more than
        // the one Button1 sends, 0101 against 00 after the 0C.
        rig->numbering().autoNumber();
        QCOMPARE(rig.take(), bytes("B1FF0C0101C2"));
        test::control<QPushButton>(&dialog, "Button1")->click();
        QCOMPARE(rig.take(), bytes("B1FF0C00C2"));
        auto *downloadButton = test::control<QPushButton>(&dialog, "Button2");
        downloadButton->click();
        // The box has not been touched yet, so the byte after 0D is 00; it carries the box's
        // value, as the FF for 255 shows below.
        QCOMPARE(rig.take(), bytes("B1FF0D00C2"));
        test::control<QSpinBox>(&dialog, "SpinEdit3")->setValue(255);
        downloadButton->click();
        downloadButton->click();
        // Two clicks give two whole messages one after the other: an unchanged number is neither
        // merged nor skipped.
        QCOMPARE(rig.take(), bytes("B1FF0DFFC2B1FF0DFFC2"));
        test::control<QPushButton>(&dialog, "Button3")->click();
        QCOMPARE(rig.take(), bytes("B1FF0F00C2"));
    }
};

// The test classes carry Q_OBJECT in a source file, so moc's output has to be included after them.
// Without it their meta-objects are missing, and QtTest finds its slots through those.
TAVENRA_TEST(ConferencePageTest)
TAVENRA_TEST(SpeechModeTest)
TAVENRA_TEST(NumberingTest)
#include "tst_conference.moc"
