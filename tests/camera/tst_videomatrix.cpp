#include "rig.h"
#include "support/registry.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace tavenra;
using test::bytes;

namespace {

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
}

QRadioButton *radio(ui::CameraPage &p, int n)
{
    return p.findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(n));
}

}  // namespace

class VideoMatrixTest : public QObject {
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
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        p.show();
        click(radio(p, 2 + input));
        click(radio(p, 6 + output));
        QCOMPARE(rig.state.MatrixInput, input - 1);
        QCOMPARE(rig.state.MatrixOutput, output - 1);
        QVERIFY(rig.written().isEmpty());  // choosing sends nothing
        click(p.Button12);
        QCOMPARE(rig.written(), message);
        QVERIFY(rig.waits.isEmpty());
    }

    void oneInToFourOutInOrderWithPauses()
    {
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        p.show();
        click(radio(p, 5));  // input 3
        click(radio(p, 8));  // output 2: not used by the one-to-four switch
        click(p.CheckBox2);
        QVERIFY(p.GroupBox4->isHidden());
        click(p.Button12);
        const QByteArray m[] = {bytes("BE01195102000D"), bytes("BE01195112000D"),
                                bytes("BE01195122000D"), bytes("BE01195132000D")};
        QCOMPARE(rig.written(), m[0] + m[1] + m[2] + m[3]);
        // A plain 800 ms pause after every message, the last one included.
        QCOMPARE(rig.waits.size(), 4);
        QByteArray sent;
        for (int i = 0; i < 4; ++i) {
            sent += m[i];
            QCOMPARE(rig.waits[i].kind, QStringLiteral("pause"));
            QCOMPARE(rig.waits[i].ms, 800);
            QCOMPARE(rig.waits[i].writtenBefore, sent);
        }
        click(p.CheckBox2);
        QVERIFY(!p.GroupBox4->isHidden());
    }

    void oneInToFourOutBlocksTheEventLoop()
    {
        // The real pause: nothing else is handled until the last one is over.
        SharedState state;
        test::FakeSerialTransport serial;
        serial.open(QStringLiteral("/dev/fake0"));
        test::FakeUdpTransport udp;
        test::RecordingNotifier notifier;
        test::PageHandler handler;
        link::Dispatcher dispatcher(state, handler, notifier);
        link::Link link(state, serial, udp, dispatcher, notifier);
        camera::VideoMatrix matrix(state, link);
        QElapsedTimer clock;
        qint64 timerFiredAt = -1;
        QTimer::singleShot(0, [&] { timerFiredAt = clock.elapsed(); });
        clock.start();
        matrix.switchNow(true);
        const qint64 took = clock.elapsed();
        QCoreApplication::processEvents();
        QVERIFY2(took >= 3200 && took < 3700, qPrintable(QString::number(took)));
        QVERIFY(timerFiredAt >= took);
        QCOMPARE(serial.writtenData().size(), 28);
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
        QTest::newRow("lower case")
            << false << QStringList{"ab", "0", "c", "0D"} << bytes("BE030100AB000C0DFF");
    }
    void saveModeSettings()
    {
        QFETCH(bool, on);
        QFETCH(QStringList, values);
        QFETCH(QByteArray, message);
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        p.CheckBox3->setChecked(on);
        QLineEdit *edits[] = {p.Edit5, p.Edit6, p.Edit7, p.Edit8};
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(values[i]);
        click(p.Button22);
        QCOMPARE(rig.written(), message);
        QVERIFY(rig.notifier.infos.isEmpty());
        QVERIFY(rig.notifier.errors.isEmpty());
    }

    void valueFieldsTakeTwoHexDigitsOnly()
    {
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        p.show();
        for (QLineEdit *e : {p.Edit5, p.Edit6, p.Edit7, p.Edit8}) {
            e->setFocus();
            QTest::keyClicks(e, QStringLiteral("G .a-9f"));
            QCOMPARE(e->text(), QStringLiteral("a9"));
            QTest::keyClick(e, Qt::Key_Backspace);
            QCOMPARE(e->text(), QStringLiteral("a"));
        }
        click(p.Button22);
        QCOMPARE(rig.written(), bytes("BE0301000A0A0A0AFF"));
    }

    void aValueThatIsNotHexStopsTheSave()
    {
        // Only text put in without typing can get here; the save refuses it as a whole.
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        p.Edit5->setText(QStringLiteral("1"));
        p.Edit6->setText(QStringLiteral("1."));
        click(p.Button22);
        QVERIFY(rig.written().isEmpty());
        QCOMPARE(rig.notifier.errors.size(), 1);
        QVERIFY(rig.notifier.errors[0].contains(QLatin1String("1.")));
        QCOMPARE(p.Edit6->text(), QStringLiteral("1."));
    }

    void removeEmptiesTheValues()
    {
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        p.Edit5->setText(QStringLiteral("12"));
        p.Edit8->setText(QStringLiteral("FF"));
        click(p.Button21);
        for (QLineEdit *e : {p.Edit5, p.Edit6, p.Edit7, p.Edit8})
            QVERIFY(e->text().isEmpty());
        QVERIFY(rig.written().isEmpty());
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
        QTest::newRow("status 02 is not on")
            << bytes("BE03020212345678") << false << QStringList{"12", "34", "56", "78"};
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
        test::CameraRig rig;
        ui::CameraPage &p = *rig.page;
        rig.dispatcher.Rec_Pro(block);
        QCOMPARE(p.CheckBox3->isChecked(), on);
        QCOMPARE((QStringList{p.Edit5->text(), p.Edit6->text(), p.Edit7->text(), p.Edit8->text()}),
                 values);
        QVERIFY(rig.notifier.infos.isEmpty());  // the overlapping acknowledgement's bytes differ
        QVERIFY(rig.written().isEmpty());
    }
};

TAVENRA_TEST(VideoMatrixTest)
#include "tst_videomatrix.moc"
