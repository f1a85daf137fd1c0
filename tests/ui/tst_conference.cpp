#include "conference/numbering.h"
#include "conference/speechmode.h"
#include "fixture.h"
#include "link/frame.h"
#include "support/registry.h"
#include "support/speed.h"
#include "ui/conferencepage.h"
#include "ui/tfrmfenpeiaddr.h"
#include "ui/tfrnmodelset.h"

#include <QElapsedTimer>
#include <QFile>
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

using namespace tavenra;

namespace {

QByteArray bytes(const char *hex) { return QByteArray::fromHex(hex); }

QToolButton *buttonOf(ui::ConferencePage &page, int address)
{
    for (QToolButton *b : page.micButtons()) {
        if (b->text() == QString::number(address))
            return b;
    }
    return nullptr;
}

// The look follows MicOpen at the next turn of the event loop.
bool shownOpen(QToolButton *b)
{
    QCoreApplication::processEvents();
    return b->property("open").toBool();
}

void copyPicture(const QString &appDir)
{
    QDir().mkpath(appDir + QStringLiteral("BMP"));
    QFile::copy(QStringLiteral(TAVENRA_APPDIR "/BMP/1.bmp"), appDir + QStringLiteral("BMP/1.bmp"));
}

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
        QTest::addColumn<int>("english");
        QTest::addColumn<QString>("button4");
        QTest::addColumn<QString>("button18");
        QTest::newRow("Chinese") << 0 << QStringLiteral("话筒检测")
                                 << QStringLiteral("网络连接主机");
        QTest::newRow("English") << 1 << QStringLiteral("Checking of microphone")
                                 << QStringLiteral("Internet connecting with controller");
    }
    void layoutAndCaptions()
    {
        QFETCH(int, english);
        QFETCH(QString, button4);
        QFETCH(QString, button18);
        test::UiFixture f;
        f.state.UseEnglish = quint8(english);
        ui::ConferencePage page(f.state, f.panel, f.notifier);
        QCOMPARE(page.Button4->text(), button4);
        QCOMPARE(page.Button18->text(), button18);
        QCOMPARE(page.Button18->geometry(), QRect(240, 576, 205, 33));
        QCOMPARE(page.Button25->geometry(), QRect(459, 528, 137, 33));
        QCOMPARE(page.ScrollBox1->geometry(), QRect(0, 8, 1049, 513));
        QCOMPARE(page.ProgressBar1->geometry(), QRect(0, 608, 1057, 17));
        QCOMPARE(page.ProgressBar1->maximum(), 256);
    }

    // Clicks, status reports and all-off, with the bytes each click writes.
    void clicksFollowTheOpenFlags()
    {
        test::UiFixture f;
        copyPicture(f.state.AppDir);
        ui::ConferencePage page(f.state, f.panel, f.notifier);
        for (quint8 a : {5, 7}) {
            f.panel.MicOL_Creatbt(a);
            ++f.state.MicCount;
        }
        QVERIFY(f.notifier.errors.isEmpty());
        QToolButton *five = buttonOf(page, 5);
        QVERIFY(five && !five->icon().isNull());
        QCOMPARE(five->geometry(), QRect(10, 12, 80, 90));
        QCOMPARE(buttonOf(page, 7)->geometry(), QRect(100, 12, 80, 90));

        five->click();
        QCOMPARE(f.takeWritten(), bytes("B1050B01C2"));
        QCOMPARE(f.state.SelectedMic, 5);
        QVERIFY(shownOpen(five));
        five->click();
        QCOMPARE(f.takeWritten(), bytes("B1050B00C2"));
        QVERIFY(!shownOpen(five));

        f.serial.feedReceived(bytes("FDEF0503"));
        QCOMPARE(int(f.state.MicOpen[5]), 1);
        QVERIFY(shownOpen(five));
        five->click();
        QCOMPARE(f.takeWritten(), bytes("B1050B00C2"));
        f.serial.feedReceived(bytes("FDEF0502"));
        five->click();
        QCOMPARE(f.takeWritten(), bytes("B1050B01C2"));

        page.Button10->click();
        QCOMPARE(f.takeWritten(), bytes("B1FF1000C2"));
        QVERIFY(!shownOpen(five));
        page.Button10->click();  // all already closed: still sent
        QCOMPARE(f.takeWritten(), bytes("B1FF1000C2"));
        five->click();
        QCOMPARE(f.takeWritten(), bytes("B1050B01C2"));

        // A report for a unit without a button is kept all the same.
        f.serial.feedReceived(bytes("FDEF2A01"));
        QCOMPARE(int(f.state.MicOpen[42]), 1);
        // A second button for the same address closes its flag again.
        f.panel.MicOL_Creatbt(5);
        QCOMPARE(int(f.state.MicOpen[5]), 0);
        QCOMPARE(page.micButtons().size(), size_t(3));
    }

    void anyMousePressSelectsTheUnit()
    {
        test::UiFixture f;
        ui::ConferencePage page(f.state, f.panel, f.notifier);
        f.panel.MicOL_Creatbt(200);
        QTest::mousePress(buttonOf(page, 200), Qt::RightButton);
        QCOMPARE(f.state.SelectedMic, 200);
        QVERIFY(f.takeWritten().isEmpty());  // a press alone sends nothing
    }

    void missingPictureIsReportedOncePerRun()
    {
        test::UiFixture f;
        ui::ConferencePage page(f.state, f.panel, f.notifier);
        for (int a = 0; a < 3; ++a)
            f.panel.MicOL_Creatbt(quint8(a));
        QCOMPARE(page.micButtons().size(), size_t(3));
        QCOMPARE(buttonOf(page, 2)->text(), QStringLiteral("2"));
        QVERIFY(buttonOf(page, 2)->icon().isNull());
        QCOMPARE(f.notifier.errors.size(), 1);
        QVERIFY(f.notifier.errors.at(0).contains(f.state.AppDir + QStringLiteral("BMP/1.bmp")));
    }

    void panelOf256ButtonsIsQuick()
    {
        test::UiFixture f;
        copyPicture(f.state.AppDir);
        ui::ConferencePage page(f.state, f.panel, f.notifier);
        page.resize(1057, 625);
        page.show();
        QElapsedTimer clock;
        clock.start();
        for (int a = 0; a < 256; ++a) {
            f.panel.MicOL_Creatbt(quint8(a));
            ++f.state.MicCount;
        }
        QCoreApplication::processEvents();
        const qint64 ms = clock.elapsed();
        qInfo("256 microphone buttons created and shown in %lld ms", ms);
        QVERIFY2(!test::speedBoundsChecked || ms < 300, qPrintable(QString::number(ms)));
        QCOMPARE(page.ScrollBox1->widget()->height(), 2312 + 90 + 12);
    }

    void burstOfStatusReportsKeepsTheLoopResponsive()
    {
        test::UiFixture f;
        copyPicture(f.state.AppDir);
        ui::ConferencePage page(f.state, f.panel, f.notifier);
        page.show();
        for (int a = 0; a < 256; ++a)
            f.panel.MicOL_Creatbt(quint8(a));
        // A timer that should fire every 10 ms measures how late the loop gets.
        qint64 worst = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        connect(&probe, &QTimer::timeout, this,
                [&] { worst = qMax(worst, sinceTick.restart() - 10); });
        probe.start(10);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 1000; ++i) {
            QByteArray report = bytes("FDEF");
            report.append(char(i % 256));
            report.append(char(i % 2));
            QTimer::singleShot(0, this, [&f, report] { f.serial.feedReceived(report); });
        }
        QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() > 300, 1000);
        probe.stop();
        qInfo("1000 status reports: worst event-loop lag %lld ms", worst);
        QVERIFY2(!test::speedBoundsChecked || worst < 100, qPrintable(QString::number(worst)));
        QCOMPARE(int(f.state.MicOpen[999 % 256]), 1);
        QCOMPARE(shownOpen(buttonOf(page, 999 % 256)), true);
    }
};

class SpeechModeTest : public QObject {
    Q_OBJECT
private slots:
    void setPayload_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("number");  // 0: leave it
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("free, flags as created") << 0 << 0 << false << bytes("180B0001010100 00");
        QTest::newRow("fifo at once") << 1 << 0 << false << bytes("180B0101010108 12");
        QTest::newRow("limited 5") << 2 << 5 << false << bytes("180B0201010108 05");
        QTest::newRow("fifo 19 after an unanswered read")
            << 1 << 30 << true << bytes("180B0100000013 12");
    }
    void setPayload()
    {
        QFETCH(int, mode);
        QFETCH(int, number);
        QFETCH(bool, readFirst);
        QFETCH(QByteArray, payload);
        test::UiFixture f;
        conference::SpeechMode speech(f.state, f.link);
        ui::TfrnModelSet dialog(f.state, speech, f.notifier);
        if (readFirst) {
            dialog.Button1->click();
            QCOMPARE(f.takeWritten(), bytes("FE01180A0023FF"));
        }
        QRadioButton *radios[] = {dialog.RadioButton1, dialog.RadioButton2, dialog.RadioButton3};
        radios[mode]->click();
        if (number)
            dialog.SpinEdit3->setValue(number);
        dialog.Button2->click();
        QCOMPARE(f.takeWritten(), link::envelope(payload));
    }

    void selectionActions()
    {
        test::UiFixture f;
        conference::SpeechMode speech(f.state, f.link);
        QSignalSpy projection(&speech, &conference::SpeechMode::projectionPrompt);
        ui::TfrnModelSet dialog(f.state, speech, f.notifier);
        QCOMPARE(dialog.size(), QSize(407, 219));
        QVERIFY(dialog.RadioButton1->isChecked());
        QVERIFY(dialog.SpinEdit3->isHidden());
        QCOMPARE(dialog.SpinEdit3->maximum(), 63);
        dialog.RadioButton3->click();
        QCOMPARE(dialog.Label1->text(), QStringLiteral("选择限制发言人数"));
        QCOMPARE(dialog.SpinEdit3->value(), 1);
        QCOMPARE(dialog.SpinEdit3->maximum(), 19);
        dialog.RadioButton2->click();
        QCOMPARE(dialog.SpinEdit3->value(), 8);
        QCOMPARE(projection.size(), 2);
        QCOMPARE(projection.at(1).at(0).toString(), QStringLiteral("选择先进先出发言人数"));
        dialog.RadioButton1->click();
        QCOMPARE(dialog.Label1->text(), QString());
        QVERIFY(dialog.SpinEdit3->isHidden());
        QCOMPARE(dialog.SpinEdit3->maximum(), 19);  // stays at 19 once a counted mode was chosen
    }

    void answer_data()
    {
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
            << 0 << bytes("FE18010A0101010100 03") << 1 << 1 << QStringLiteral("111");
        QTest::newRow("limited 3")
            << 1 << bytes("FE18010A0200000009 03") << 2 << 3 << QStringLiteral("000");
        QTest::newRow("limited clamps 0")
            << 0 << bytes("FE18010A0200000009 00") << 2 << 1 << QStringLiteral("000");
        QTest::newRow("same mode keeps no 8")
            << 1 << bytes("FE18010A0100000005 03") << 1 << 5 << QStringLiteral("000");
        QTest::newRow("free") << 2 << bytes("FE18010A0001000009 03") << 0 << 1
                              << QStringLiteral("100");
        QTest::newRow("unknown mode keeps all but flags")
            << 1 << bytes("FE18010A0701010109 03") << 1 << 8 << QStringLiteral("111");
    }
    void answer()
    {
        QFETCH(int, before);
        QFETCH(QByteArray, block);
        QFETCH(int, mode);
        QFETCH(int, number);
        QFETCH(QString, flags);
        test::UiFixture f;
        conference::SpeechMode speech(f.state, f.link);
        speech.choose(conference::SpeechMode::Mode(before));
        speech.read();
        f.state.ReadWaitTicks = 3;
        QSignalSpy status(&speech, &conference::SpeechMode::statusText);
        speech.answer(block);
        QCOMPARE(int(speech.mode()), mode);
        QCOMPARE(speech.number(), number);
        QCOMPARE(QStringLiteral("%1%2%3")
                     .arg(int(speech.chairmanTone()))
                     .arg(int(speech.silentMode()))
                     .arg(int(speech.chairmanPriority())),
                 flags);
        QCOMPARE(f.state.ReadPending, 0);
        QCOMPARE(f.state.ReadWaitTicks, 0);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("读完成！"));
    }

    void readGivesUpOnTheSixthTick()
    {
        test::UiFixture f;
        f.state.UseEnglish = 1;
        conference::SpeechMode speech(f.state, f.link);
        QSignalSpy status(&speech, &conference::SpeechMode::statusText);
        QSignalSpy timedOut(&speech, &conference::SpeechMode::readTimedOut);
        speech.Timer1Timer();  // nothing pending: nothing happens
        QCOMPARE(f.state.ReadWaitTicks, 0);
        speech.read();
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("正在读取..."));
        for (int tick = 1; tick <= 5; ++tick)
            speech.Timer1Timer();
        QCOMPARE(timedOut.size(), 0);
        QCOMPARE(f.state.ReadWaitTicks, 5);
        speech.Timer1Timer();
        QCOMPARE(timedOut.size(), 1);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("超时！"));
        QCOMPARE(f.state.ReadPending, 0);
        QCOMPARE(f.state.ReadWaitTicks, 0);
        // A late answer is still taken, in English now.
        speech.answer(bytes("FE18010A0100000004 03"));
        QCOMPARE(speech.number(), 4);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Read OK！"));
    }

    void englishCaptions()
    {
        test::UiFixture f;
        f.state.UseEnglish = 1;
        conference::SpeechMode speech(f.state, f.link);
        ui::TfrnModelSet dialog(f.state, speech, f.notifier);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Work Model Setup"));
        QCOMPARE(dialog.RadioButton2->text(), QStringLiteral("Fifo"));
        QCOMPARE(dialog.Button1->text(), QStringLiteral("Check"));
        dialog.RadioButton2->click();
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Select first in first out speakers"));
    }
};

class NumberingTest : public QObject {
    Q_OBJECT
private slots:
    void commands()
    {
        test::UiFixture f;
        conference::Numbering numbering(f.link);
        ui::TfrmFenPeiAddr dialog(f.state, numbering, f.notifier);
        QCOMPARE(dialog.size(), QSize(257, 252));
        numbering.autoNumber();
        QCOMPARE(f.takeWritten(), bytes("B1FF0C0101C2"));
        dialog.Button1->click();
        QCOMPARE(f.takeWritten(), bytes("B1FF0C00C2"));
        dialog.Button2->click();
        QCOMPARE(f.takeWritten(), bytes("B1FF0D00C2"));
        dialog.SpinEdit3->setValue(255);
        dialog.Button2->click();
        dialog.Button2->click();
        QCOMPARE(f.takeWritten(), bytes("B1FF0DFFC2B1FF0DFFC2"));
        dialog.Button3->click();
        QCOMPARE(f.takeWritten(), bytes("B1FF0F00C2"));
    }
};

TAVENRA_TEST(ConferencePageTest)
TAVENRA_TEST(SpeechModeTest)
TAVENRA_TEST(NumberingTest)
#include "tst_conference.moc"
