#include "micbuttons.h"
#include "support/controls.h"
#include "support/corerig.h"
#include "support/registry.h"
#include "ui/conferencepage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace tavenra;
using Level = conference::SpeakingTime::Level;

namespace {

// The conference page on the windowless console, with a speech limit in Sys.ini.
struct PageRig {
    explicit PageRig(bool english = false, int limit = 0, bool autoClose = false)
        : rig(options(english, limit, autoClose))
    {
        QDir().mkpath(rig.appDir() + QStringLiteral("BMP"));
        QFile::copy(QStringLiteral(TAVENRA_APPDIR "/BMP/1.bmp"),
                    rig.appDir() + QStringLiteral("BMP/1.bmp"));
        page = std::make_unique<ui::ConferencePage>(rig->language(), rig->AppDir(), rig->micPanel(),
                                                    rig->speakingTime(), rig.notifier);
    }
    static test::CoreRig::Options options(bool english, int limit, bool autoClose)
    {
        test::CoreRig::Options o;
        o.english = english;
        o.sysIni = QStringLiteral("[Rules]\r\nSpeechLimit=%1\r\nSpeechAutoClose=%2\r\n")
                       .arg(limit)
                       .arg(autoClose ? 1 : 0)
                       .toLatin1();
        return o;
    }
    ui::MicButton *button(int address) { return test::micButton(page.get(), address); }
    // The speaking time painted on the button (m:ss; empty while it is closed).
    QString clock(int address) { return button(address)->clock(); }

    test::CoreRig rig;
    std::unique_ptr<ui::ConferencePage> page;
};

}  // namespace

// The speaking time on the microphone buttons: the elapsed m:ss of every open microphone,
// amber near the limit and red at it.
class SpeakingTimePageTest : public QObject {
    Q_OBJECT
private slots:
    void settingsButton_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Chinese") << false << QStringLiteral("发言时间…");
        QTest::newRow("English") << true << QStringLiteral("Speaking time…");
    }
    void settingsButton()
    {
        QFETCH(bool, english);
        QFETCH(QString, caption);
        PageRig r(english);
        auto *button = test::control<QPushButton>(r.page.get(), "SpeechTimeButton");
        QCOMPARE(button->text(), caption);
        // Beside the page's other buttons, over none of them.
        QCOMPARE(button->geometry(), QRect(611, 576, 137, 33));
        for (const char *other : {"Button25", "Button19", "RecordsButton"})
            QVERIFY(!test::control<QPushButton>(r.page.get(), other)
                         ->geometry()
                         .intersects(button->geometry()));
        QSignalSpy clicked(r.page.get(), &ui::ConferencePage::speakingTimeClicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
    }

    void openMicrophonesShowTheirTime()
    {
        PageRig r(false, 90);
        r.rig.units({3, 5});
        QToolButton *three = r.button(3);
        QVERIFY(r.clock(3).isEmpty());
        QTest::mouseClick(three, Qt::LeftButton);
        QCOMPARE(r.clock(3), QStringLiteral("0:00"));
        QVERIFY(!r.clock(3).isEmpty());
        QVERIFY(r.clock(5).isEmpty());
        // The caption stays the address: clicks still find their unit.
        QCOMPARE(three->text(), QStringLiteral("3"));

        // A limit of 1:30 warns for its last 18 s.
        r.rig.time.advance(71000);
        QCOMPARE(r.clock(3), QStringLiteral("1:11"));
        QCOMPARE(three->property("speech").toString(), QString());
        r.rig.time.advance(1000);
        QCOMPARE(r.clock(3), QStringLiteral("1:12"));
        QCOMPARE(three->property("speech").toString(), QStringLiteral("warn"));
        r.rig.time.advance(18000);
        QCOMPARE(r.clock(3), QStringLiteral("1:30"));
        QCOMPARE(three->property("speech").toString(), QStringLiteral("over"));

        // Closed: the time goes, the button looks as before.
        r.rig.receiveHex("FDEF0300");
        QVERIFY(r.clock(3).isEmpty());
        QCOMPARE(three->property("speech").toString(), QString());
        QTest::mouseClick(three, Qt::LeftButton);
        QCOMPARE(r.clock(3), QStringLiteral("0:00"));
    }

    // Amber and red are what the operator sees on the open button.
    void coloursOfTheLimit()
    {
        PageRig r(false, 40);
        r.rig.units({1, 2, 3});
        r.page->resize(1057, 625);
        r.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.page.get()));
        for (int unit : {1, 2, 3})
            QTest::mouseClick(r.button(unit), Qt::LeftButton);
        r.rig.receiveHex("FDEF0100");  // 1 closed again by the central unit
        r.rig.time.advance(10000);
        r.rig.receiveHex("FDEF0200");
        r.rig.receiveHex("FDEF0201");  // 2 speaks again from t = 10 s
        // A limit of 40 s warns for its last 8 s: 2 has spoken 32 s, 3 has spoken 42 s.
        r.rig.time.advance(32000);
        QCoreApplication::processEvents();
        const auto pixel = [&](int unit, int x, int y) {
            return r.button(unit)->grab().toImage().pixelColor(x, y);
        };
        const auto colour = [&](int unit) {
            return pixel(unit, 6, r.button(unit)->height() / 2).name();
        };
        QCOMPARE(r.button(2)->property("speech").toString(), QStringLiteral("warn"));
        QCOMPARE(r.button(3)->property("speech").toString(), QStringLiteral("over"));
        QCOMPARE(colour(2), QStringLiteral("#f2a516"));
        QCOMPARE(colour(3), QStringLiteral("#d83a34"));
        QCOMPARE(colour(1), QStringLiteral("#99b4d1"));
        // The time is painted in a dark band over the top of an open button only.
        QVERIFY(pixel(2, 8, 12).lightness() < 100);
        QCOMPARE(pixel(1, 8, 12).name(), QStringLiteral("#99b4d1"));
    }

    // A button shows the speech a signal carries: the units the tick names and no other.
    void buttonsShowTheSpeechesCarried_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("look");  // the "speech" property
        QTest::newRow("normal") << 59 << int(Level::Normal) << QStringLiteral("0:59") << QString();
        QTest::newRow("warning") << 75 << int(Level::Warning) << QStringLiteral("1:15")
                                 << QStringLiteral("warn");
        QTest::newRow("over") << 3725 << int(Level::Over) << QStringLiteral("62:05")
                              << QStringLiteral("over");
    }
    void buttonsShowTheSpeechesCarried()
    {
        QFETCH(int, seconds);
        QFETCH(int, level);
        QFETCH(QString, clock);
        QFETCH(QString, look);
        PageRig r;
        r.rig.units({3, 5});
        conference::SpeakingTime &time = r.rig->speakingTime();
        // Nobody speaks: what the page shows comes from the signals alone.
        emit time.ticked({{3, true, seconds, Level(level)}});
        QCOMPARE(r.clock(3), clock);
        QCOMPARE(r.button(3)->property("speech").toString(), look);
        QVERIFY(r.clock(5).isEmpty());
        emit time.speechChanged({5, true, 0, Level(level)});
        QCOMPARE(r.clock(5), QStringLiteral("0:00"));
        QCOMPARE(r.button(5)->property("speech").toString(), look);
        emit time.speechChanged({3, false, 0, Level::Normal});
        QVERIFY(r.clock(3).isEmpty());
        QCOMPARE(r.button(3)->property("speech").toString(), QString());
        QCOMPARE(r.clock(5), QStringLiteral("0:00"));
    }

    // The automatic close sends what a click sends and shows the button closed.
    void automaticCloseShowsTheButtonClosed()
    {
        PageRig r(true, 30, true);
        r.rig.units({9});
        QTest::mouseClick(r.button(9), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(r.button(9)->property("open").toBool());
        r.rig.take();
        r.rig.time.advance(30000);
        const QByteArray automatic = r.rig.take();
        QCOMPARE(automatic, QByteArray::fromHex("B1090B00C2"));
        QCoreApplication::processEvents();
        QVERIFY(!r.button(9)->property("open").toBool());
        QVERIFY(r.clock(9).isEmpty());

        // The operator's click on the open button sends the same bytes.
        QTest::mouseClick(r.button(9), Qt::LeftButton);
        r.rig.take();
        QTest::mouseClick(r.button(9), Qt::LeftButton);
        QCOMPARE(r.rig.take(), automatic);
    }

    // The link is down at the limit: the button stays open and red, and its time runs on,
    // until the close goes out.
    void heldBackCloseKeepsTheButtonOpen()
    {
        PageRig r(false, 30, true);
        r.rig.units({9});
        QTest::mouseClick(r.button(9), Qt::LeftButton);
        QCOMPARE(r.rig.take(), QByteArray::fromHex("B1090B01C2"));
        r.rig.serial.injectError();
        r.rig.time.advance(33000);
        QCoreApplication::processEvents();
        QVERIFY(r.button(9)->property("open").toBool());
        QCOMPARE(r.button(9)->property("speech").toString(), QStringLiteral("over"));
        QCOMPARE(r.clock(9), QStringLiteral("0:33"));
        QCOMPARE(r.rig.notifier.notices.size(), 1);

        r.rig.serial.open(QStringLiteral("/dev/ttyFAKE1"));
        r.rig.time.advance(1000);
        QCoreApplication::processEvents();
        QCOMPARE(r.rig.take(), QByteArray::fromHex("B1090B00C2"));
        QVERIFY(!r.button(9)->property("open").toBool());
        QVERIFY(r.clock(9).isEmpty());
    }

    // A check empties the panel: the new buttons show the time of units still speaking.
    void newButtonsOfASpeakingUnit()
    {
        PageRig r;
        r.rig.units({4});
        QTest::mouseClick(r.button(4), Qt::LeftButton);
        r.rig.time.advance(5000);
        r.rig->micPanel().clearForCheck();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the old buttons go
        r.rig->micPanel().unitAnswered(4, 0, 0xC0);
        // A new button starts with its microphone closed, so the speech has ended.
        QVERIFY(!r.rig->speakingTime().speaking(4));
        QVERIFY(r.clock(4).isEmpty());
    }
};

TAVENRA_TEST(SpeakingTimePageTest)
#include "tst_speakingtime_ui.moc"
