#include "base/error.h"
#include "link/frame.h"
#include "support/bytes.h"
#include "support/camerafields.h"
#include "support/corerig.h"
#include "support/registry.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace tavenra;
using camera::CameraType;
using test::framed;

namespace {

const QString SaveOk = QStringLiteral("保存设置完成");

using test::bytes;

// 18 EB mm (start) or 18 EC mm (stop) in its envelope.
QByteArray positionFrame(quint8 command, int mic)
{
    QByteArray payload(1, char(0x18));
    payload.append(char(command));
    payload.append(char(mic));
    return link::envelope(payload);
}

test::CoreRig::Options inLanguage(bool english)
{
    test::CoreRig::Options options;
    options.english = english;
    return options;
}

// The console without windows, its camera group as plain fields.
struct CameraRig {
    explicit CameraRig(bool english = false) : rig(inLanguage(english))
    {
        rig->camera().attachView(fields);
    }
    ~CameraRig() { rig->camera().detachView(); }

    camera::CameraControl &control() { return rig->camera(); }
    // Keeps the bytes written so far each time a wait begins, for every wait from now on.
    void recordWrittenAtWaits()
    {
        rig.time.duringNextWait = [this] {
            writtenAtWaits << rig.written();
            recordWrittenAtWaits();
        };
    }
    void clear()
    {
        rig.take();
        rig.notifier.clear();
        rig.time.waits.clear();
        writtenAtWaits.clear();
    }

    test::CoreRig rig;
    test::CameraFields fields;
    QList<QByteArray> writtenAtWaits;
};

}  // namespace

// The camera control group's logic on the virtual clock: the save sequence with its two
// waits, panorama, clear and linkage, and what the rest of the console changes in it.
class CameraControlTest : public QObject {
    Q_OBJECT
private slots:
    void saveWalksToTheNextOnlineMicrophone_data()
    {
        QTest::addColumn<int>("mic");
        QTest::addColumn<QList<int>>("online");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("next");
        const QList<int> units{3, 7, 9, 12};
        QTest::newRow("7 to 9") << 7 << units << bytes("BE0281070700000D") << 9;
        QTest::newRow("12 wraps to 3") << 12 << units << bytes("BE02810C0C00000D") << 3;
        QTest::newRow("none online stays") << 7 << QList<int>{} << bytes("BE0281070700000D") << 7;
        QTest::newRow("lands on 0") << 7 << QList<int>{0} << bytes("BE0281070700000D") << 0;
        QTest::newRow("from 255 wraps") << 255 << units << bytes("BE0281FFFF00000D") << 3;
    }
    void saveWalksToTheNextOnlineMicrophone()
    {
        QFETCH(int, mic);
        QFETCH(QList<int>, online);
        QFETCH(QByteArray, record);
        QFETCH(int, next);
        CameraRig c;
        // Unit 9 answers with status 1 (state 2), which counts as present as well; unit 8
        // with status 2 (state 3), which does not.
        for (int a : online)
            c.rig->micPanel().unitAnswered(quint8(a), a == 9 ? 1 : 0, 0xC0);
        c.rig->micPanel().unitAnswered(8, 2, 0xC0);
        c.fields.mic = mic;
        c.fields.storage = mic;
        c.control().toggleStoreMode();
        c.clear();

        c.recordWrittenAtWaits();
        c.control().save();
        const QByteArray stop = positionFrame(0xEC, mic);
        const QByteArray start = positionFrame(0xEB, next);
        QCOMPARE(c.rig.written().toHex(' '), (stop + record + start).toHex(' '));
        // Stop, wait 1000 ms, record and message, move on, wait 1000 ms, start.
        QCOMPARE(c.rig.time.waits.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(c.rig.time.waits[i].kind, QStringLiteral("delay"));
            QCOMPARE(c.rig.time.waits[i].ms, 1000);
            QCOMPARE(c.rig.time.waits[i].at, qint64(1000 * i));
        }
        QCOMPARE(c.rig.time.now(), qint64(2000));
        QCOMPARE(c.writtenAtWaits, (QList<QByteArray>{stop, stop + record}));
        QCOMPARE(c.rig.notifier.infos, QStringList{SaveOk});
        QCOMPARE(c.fields.mic, next);
        QCOMPARE(c.fields.storage, next);
        QVERIFY(c.control().positionSetting());
    }

    void saveReadsTheFieldsWhenItNeedsThem()
    {
        // The operator changes the camera during the first wait and the microphone during the
        // second: the record takes the new camera, the start the new microphone.
        CameraRig c;
        c.rig.units({3, 7, 9});
        c.fields.mic = 7;
        c.fields.storage = 7;
        c.rig.time.duringNextWait = [&] {
            c.fields.number = 84;
            c.rig.time.duringNextWait = [&] { c.fields.mic = 3; };
        };
        c.control().save();
        QCOMPARE(c.rig.written().toHex(' '),
                 (framed("18EC07") + bytes("BE0284070700000D") + framed("18EB03")).toHex(' '));
        QCOMPARE(c.fields.storage, 9);
    }

    void panoramaTickedDuringTheWaitKeepsTheMicrophone()
    {
        // The box ticked while Save waits: the move to the next microphone is left out, but
        // position setting restarts where it was.
        CameraRig c;
        c.rig.units({3, 7, 9});
        c.fields.mic = 7;
        c.fields.storage = 7;
        c.rig.time.duringNextWait = [&] {
            c.fields.storage = 20;
            c.fields.panoramaTicked = true;
        };
        c.control().save();
        QCOMPARE(c.rig.written().toHex(' '),
                 (framed("18EC07") + bytes("BE0281071400000D") + framed("18EB07")).toHex(' '));
        QCOMPARE(c.fields.mic, 7);
        QCOMPARE(c.fields.storage, 20);
    }

    void panoramaSave()
    {
        CameraRig c;
        c.rig.units({3, 7});
        c.fields.type = CameraType::PelcoD;
        c.fields.number = 123;
        c.fields.mic = 7;
        c.fields.panoramaTicked = true;
        c.control().save();
        QCOMPARE(c.rig.written(), bytes("BE0223000000020D"));
        QCOMPARE(c.rig.notifier.infos, QStringList{SaveOk});
        QVERIFY(c.rig.time.waits.isEmpty());
        QCOMPARE(c.fields.mic, 7);
    }

    void pelcoPCameraZeroCannotBeSaved()
    {
        CameraRig c;
        c.rig.units({3, 7, 9});
        c.fields.type = CameraType::PelcoP;
        c.fields.number = 0;
        c.fields.mic = 7;
        c.control().toggleStoreMode();
        c.clear();

        // Stop and the first wait happen; the record cannot be formed and the save ends there.
        try {
            c.control().save();
            QFAIL("saved a record for Pelco-P camera 0");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(QLatin1String("-1")), qPrintable(e.message()));
        }
        QCOMPARE(c.rig.written(), framed("18EC07"));
        QCOMPARE(c.rig.time.waits.size(), 1);
        QVERIFY(c.rig.notifier.infos.isEmpty());
        QCOMPARE(c.fields.mic, 7);
        QVERIFY(c.control().positionSetting());

        // With the panorama box ticked the error comes before anything is sent.
        c.clear();
        c.fields.panoramaTicked = true;
        QVERIFY_THROWS_EXCEPTION(Error, c.control().save());
        QVERIFY(c.rig.written().isEmpty());
        QVERIFY(c.rig.time.waits.isEmpty());
    }

    void pelcoPRecordAndClear()
    {
        CameraRig c;
        c.fields.type = CameraType::PelcoP;
        c.fields.number = 5;
        c.fields.mic = 7;
        c.fields.storage = 7;
        c.control().save();
        QVERIFY(c.rig.written().contains(bytes("BE0204070700010D")));
        c.clear();
        c.control().clearPresets();
        QCOMPARE(c.rig.written(), bytes("BE020507FF00000D"));
        QCOMPARE(c.rig.notifier.infos, QStringList{QStringLiteral("清空完成")});
    }

    void storeAcknowledgement_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QStringList>("infos");
        QTest::newRow("pairs agree") << bytes("BE0207020 70D") << QStringList{"保存成功"};
        QTest::newRow("pairs differ") << bytes("BE0207020 80D") << QStringList{};
    }
    void storeAcknowledgement()
    {
        QFETCH(QByteArray, block);
        QFETCH(QStringList, infos);
        test::CoreRig rig;
        rig.receive(block);
        QCOMPARE(rig.notifier.infos, infos);
        QVERIFY(rig.written().isEmpty());
    }

    // The state the linkage button shows flips with the switch; after a language change the
    // caption is no longer recognised: it stays, the switch goes on.
    void linkageToggles_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("chinese") << false;
        QTest::newRow("english") << true;
    }
    void linkageToggles()
    {
        QFETCH(bool, english);
        CameraRig c(english);
        QSignalSpy shown(&c.control(), &camera::CameraControl::linkageShownChanged);
        QCOMPARE(int(c.control().store().LinkageEnabled()), 1);
        QVERIFY(c.control().linkageShown());
        c.control().toggleLinkage();
        QCOMPARE(c.rig.written(), framed("180F00"));
        QCOMPARE(int(c.control().store().LinkageEnabled()), 0);
        QVERIFY(!c.control().linkageShown());
        c.control().toggleLinkage();
        QCOMPARE(c.rig.written(), framed("180F00") + framed("180F01"));
        QCOMPARE(int(c.control().store().LinkageEnabled()), 1);
        QVERIFY(c.control().linkageShown());
        c.rig->chooseLanguage(!english);
        c.control().toggleLinkage();
        QCOMPARE(c.rig.written(), framed("180F00") + framed("180F01") + framed("180F00"));
        QCOMPARE(int(c.control().store().LinkageEnabled()), 0);
        QVERIFY(c.control().linkageShown());
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).at(0).toBool(), false);
        QCOMPARE(shown.at(1).at(0).toBool(), true);
    }

    // Start, stop, and a mouse tick of the panorama box that ends it, each told with the
    // state; after a language change the start button is no longer recognised.
    void positionSettingIsTold_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("chinese") << false;
        QTest::newRow("english") << true;
    }
    void positionSettingIsTold()
    {
        QFETCH(bool, english);
        CameraRig c(english);
        QSignalSpy told(&c.control(), &camera::CameraControl::positionSettingChanged);
        c.fields.mic = 7;
        c.control().toggleStoreMode();
        QVERIFY(c.control().positionSetting());
        QVERIFY(c.fields.saveEnabled);
        c.control().toggleStoreMode();
        QVERIFY(!c.control().positionSetting());
        QVERIFY(!c.fields.saveEnabled);
        c.control().toggleStoreMode();
        c.fields.panoramaTicked = true;
        c.control().panoramaClicked();
        QVERIFY(!c.control().positionSetting());
        QCOMPARE(c.rig.take(),
                 framed("18EB07") + framed("18EC07") + framed("18EB07") + framed("18EC07"));
        c.rig->chooseLanguage(!english);
        c.fields.panoramaTicked = false;
        c.control().toggleStoreMode();
        QVERIFY(!c.control().positionSetting());
        QVERIFY(c.rig.written().isEmpty());
        QCOMPARE(told.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(told.at(i).at(0).toBool(), i % 2 == 0);
    }

    void readTimeOutEnablesSaveWhileIdle()
    {
        CameraRig c;
        c.rig.units({4, 9});
        c.fields.mic = 4;
        c.fields.storage = 4;
        // The speech mode read goes unanswered: its indicator gives up on the sixth tick of
        // the one-second timer, and with it Save becomes usable.
        c.rig->speechMode().startReadWatch();
        c.rig->speechMode().read();
        c.rig.time.advance(5999);
        QVERIFY(!c.fields.saveEnabled);
        c.rig.time.advance(1);
        QVERIFY(c.fields.saveEnabled);
        c.clear();

        c.control().save();
        // The whole procedure runs; the state still says idle.
        QCOMPARE(c.rig.written().toHex(' '),
                 (framed("18EC04") + bytes("BE0281040400000D") + framed("18EB09")).toHex(' '));
        QVERIFY(!c.control().positionSetting());
    }

    void pageChangeProposesTheFirstOnlineMicrophone()
    {
        CameraRig c;
        c.control().pageShown(2);
        QCOMPARE(c.fields.mic, 0);
        c.rig.units({9, 4});
        c.control().pageShown(2);
        QCOMPARE(c.fields.mic, 4);
        c.control().pageShown(3);
        QCOMPARE(c.fields.mic, 0);
        QVERIFY(c.rig.written().isEmpty());
    }

    void nothingHappensWithoutTheCameraGroup()
    {
        test::CoreRig rig;
        QVERIFY_THROWS_EXCEPTION(Error, rig->camera().press(camera::PanLeft));
        QVERIFY_THROWS_EXCEPTION(Error, rig->camera().save());
        rig->camera().readTimedOut();  // nothing to enable, and no failure either
        QVERIFY(rig.written().isEmpty());
    }
};

TAVENRA_TEST(CameraControlTest)
#include "tst_cameracontrol.moc"
