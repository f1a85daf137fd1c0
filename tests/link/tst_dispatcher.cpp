#include "link/dispatcher.h"
#include "support/fakes.h"
#include "support/registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavenra;
using link::Route;

Q_DECLARE_METATYPE(tavenra::link::Route)

class DispatcherTest : public QObject {
    Q_OBJECT
private slots:
    // Every row of the routing table, the overlaps between rows, and short blocks.
    void routing_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("checkMode");
        QTest::addColumn<int>("signIn");
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("call");  // what reached the subsystems, "" for nothing

        const auto row = [](const char *name, const char *hex, Route route, const char *call,
                            int checkMode = 0, int signIn = 0) {
            QTest::newRow(name) << QByteArray::fromHex(hex) << checkMode << signIn << route
                                << QString::fromLatin1(call);
        };
        row("status report open", "FDEF0701", Route::StatusReport, "mic 7");
        row("status report 03", "FDEF0703", Route::StatusReport, "mic 7");
        row("key during vote", "B2090A01", Route::Key, "vote 9 1");
        row("key 1 during sign-in", "B2090A01", Route::Key, "signin 9", 0, 1);
        row("key 2 during sign-in is a vote", "B2090A02", Route::Key, "vote 9 2", 0, 1);
        row("discovery while checking", "B2090E00C0", Route::Discovery, "discovery 9 0 192", 3);
        row("discovery outside a check", "B2090E00C0", Route::OtherUnitEvent, "", 0);
        row("other unit event", "B2090B01", Route::OtherUnitEvent, "");
        row("B2 never reaches later rows", "B2182307", Route::OtherUnitEvent, "");
        row("speech mode reply", "FE18010A01000000000305", Route::SpeechMode,
            "speech fe 18 01 0a 01 00 00 00 00 03");
        row("other framed reply", "FE18010B000000", Route::OtherReply, "");
        row("FE 18 with b2 = 23 is not an address", "FE1823050A010203", Route::OtherReply, "");
        row("save ack wins over matrix status", "BE0302010A0D0C0B", Route::SaveAck, "");
        row("matrix status", "BE030201010203FF", Route::MatrixStatus, "matrix 1 1 2 3 255");
        row("other BE", "BE01195100000D", Route::Unknown, "");
        row("network address", "FE0023010A010203", Route::NetworkAddress, "address 10.1.2.3");
        row("unknown lead byte", "AA0102030405", Route::Unknown, "");
        row("empty block", "", Route::Unknown, "");
        // Too short for the row whose leading bytes match: dropped, nothing read past the end.
        row("short status report", "FDEF07", Route::Dropped, "");
        row("short key", "B2090A", Route::Dropped, "");
        row("short discovery", "B2090E00", Route::Dropped, "", 3);
        row("short B2", "B209", Route::Dropped, "");
        row("short connect reply", "FE180107010200", Route::Connect, "");
        row("connect reply missing version", "FE180107", Route::Dropped, "");
        row("short speech mode reply", "FE18010A010000000003", Route::SpeechMode,
            "speech fe 18 01 0a 01 00 00 00 00 03");
        row("speech mode reply one short", "FE18010A0100000000", Route::Dropped, "");
        row("short matrix status", "BE03020101", Route::Dropped, "");
        row("short network address", "FE0023010A0102", Route::Dropped, "");
        row("lone FD", "FD", Route::Unknown, "");
        row("lone FE", "FE", Route::Unknown, "");
    }
    void routing()
    {
        QFETCH(QByteArray, block);
        QFETCH(int, checkMode);
        QFETCH(int, signIn);
        QFETCH(Route, route);
        QFETCH(QString, call);
        SharedState state;
        state.CheckMode = checkMode;
        state.SignInActive = signIn;
        test::RecordingHandler handler;
        test::RecordingNotifier notifier;
        link::Dispatcher dispatcher(state, handler, notifier);
        // Hand over a copy cut to its length, so a read past the end would be caught by the
        // sanitizer build.
        const QByteArray exact(block.constData(), block.size());
        QCOMPARE(dispatcher.Rec_Pro(exact), route);
        QCOMPARE(handler.calls.join(QLatin1Char('|')), call);
    }

    void statusReportSetsMicOpen_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("open");
        QTest::newRow("00 closed") << 0x00 << 0;
        QTest::newRow("01 open") << 0x01 << 1;
        QTest::newRow("02 closed") << 0x02 << 0;
        QTest::newRow("03 open") << 0x03 << 1;
        QTest::newRow("05 minus two") << 0x05 << 3;
    }
    void statusReportSetsMicOpen()
    {
        QFETCH(int, status);
        QFETCH(int, open);
        SharedState state;
        state.MicOpen[7] = 0xAA;
        test::RecordingHandler handler;
        test::RecordingNotifier notifier;
        link::Dispatcher dispatcher(state, handler, notifier);
        QByteArray block = QByteArray::fromHex("FDEF07");
        block.append(char(status));
        dispatcher.Rec_Pro(block);
        QCOMPARE(int(state.MicOpen[7]), open);
    }

    void firstConnectReplyConnectsLaterOnesShowTheVersion_data()
    {
        QTest::addColumn<int>("english");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("version");
        QTest::newRow("Chinese") << 0 << QStringLiteral("软件与设备连接成功！")
                                 << QStringLiteral("连接成功，硬件程序版本：1.2.3");
        QTest::newRow("English") << 1 << QStringLiteral("Connect OK！")
                                 << QStringLiteral("Connect OK，Ver：1.2.3");
    }
    void firstConnectReplyConnectsLaterOnesShowTheVersion()
    {
        QFETCH(int, english);
        QFETCH(QString, status);
        QFETCH(QString, version);
        SharedState state;
        state.UseEnglish = quint8(english);
        test::RecordingHandler handler;
        test::RecordingNotifier notifier;
        link::Dispatcher dispatcher(state, handler, notifier);
        QSignalSpy panel(&dispatcher, &link::Dispatcher::linkStatus);
        const QByteArray reply = QByteArray::fromHex("FE18050701020"
                                                     "3");

        dispatcher.Rec_Pro(reply);
        QCOMPARE(state.DeviceConnected, -1);
        QCOMPARE(state.FirstConnectPending, 0);
        QCOMPARE(panel.size(), 1);
        QCOMPARE(panel.at(0).at(0).toString(), status);
        QVERIFY(notifier.infos.isEmpty());

        dispatcher.Rec_Pro(reply);
        QCOMPARE(panel.size(), 1);
        QCOMPARE(notifier.infos, QStringList{version});
    }

    void versionDigitsAreDecimal()
    {
        SharedState state;
        state.UseEnglish = 1;
        state.FirstConnectPending = 0;
        test::RecordingHandler handler;
        test::RecordingNotifier notifier;
        link::Dispatcher dispatcher(state, handler, notifier);
        dispatcher.Rec_Pro(QByteArray::fromHex("FE180007"
                                               "01000C"));
        QCOMPARE(notifier.infos, QStringList{QStringLiteral("Connect OK，Ver：1.0.12")});
    }

    void saveAcknowledgement_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("shown");
        QTest::newRow("matching") << QByteArray::fromHex("BE020502050D") << true;
        QTest::newRow("differing") << QByteArray::fromHex("BE020502060D") << false;
    }
    void saveAcknowledgement()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, shown);
        for (int english = 0; english <= 1; ++english) {
            SharedState state;
            state.UseEnglish = quint8(english);
            test::RecordingHandler handler;
            test::RecordingNotifier notifier;
            link::Dispatcher dispatcher(state, handler, notifier);
            QCOMPARE(dispatcher.Rec_Pro(block), Route::SaveAck);
            QCOMPARE(notifier.infos,
                     shown ? QStringList{QStringLiteral("保存成功")} : QStringList{});
        }
    }
};

TAVENRA_TEST(DispatcherTest)
#include "tst_dispatcher.moc"
