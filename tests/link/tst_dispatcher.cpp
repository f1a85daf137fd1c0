/*
 * Feeds received blocks to the dispatcher and checks both results of a call to route(): the Route
 * it returns and the handler call it makes. The routing depends on the bytes and on two answers
 * from the handler, whether a check is running and whether sign-in is active. The table therefore
 * holds some blocks twice, with different answers, and also covers blocks that match two rows or
 * end too early.
 */
#include "link/dispatcher.h"
#include "support/fakes.h"
#include "support/registry.h"

#include <QTest>

using namespace tavenra;
using link::Route;

// QTest keeps table values in QVariant, which needs the type declared as a metatype before it can
// be a column.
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

        // Only checkMode 3 and signIn 1 switch something on, so rows that leave them out run with
        // both answers false.
        const auto row = [](const char *name, const char *hex, Route route, const char *call,
                            int checkMode = 0, int signIn = 0) {
            QTest::newRow(name) << QByteArray::fromHex(hex) << checkMode << signIn << route
                                << QString::fromLatin1(call);
        };
        row("status report open", "FDEF0701", Route::StatusReport, "mic 7 1");
        row("status report 03", "FDEF0703", Route::StatusReport, "mic 7 3");
        row("key during vote", "B2090A01", Route::Key, "vote 9 1");
        row("key 1 during sign-in", "B2090A01", Route::Key, "signin 9", 0, 1);
        row("key 2 during sign-in is a vote", "B2090A02", Route::Key, "vote 9 2", 0, 1);
        // The last byte arrives as a number, C0 being 192. The next row has the same bytes without
        // a check running and must reach no subsystem.
        row("discovery while checking", "B2090E00C0", Route::Discovery, "discovery 9 0 192", 3);
        row("discovery outside a check", "B2090E00C0", Route::OtherUnitEvent, "", 0);
        row("other unit event", "B2090B01", Route::OtherUnitEvent, "");
        row("B2 never reaches later rows", "B2182307", Route::OtherUnitEvent, "");
        row("speech mode reply", "FE18010A01000000000305", Route::SpeechMode,
            "speech fe 18 01 0a 01 00 00 00 00 03");
        row("other framed reply", "FE18010B000000", Route::OtherReply, "");
        row("FE 18 with b2 = 23 is not an address", "FE1823050A010203", Route::OtherReply, "");
        // This block and the next both begin BE 03 02 01 and differ only in their last four bytes,
        // so the order in which the two are tested decides the route.
        row("save ack wins over matrix status", "BE0302010A0D0C0B", Route::SaveAck, "ack 3 2 1 10");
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
        row("short connect reply", "FE180107010200", Route::Connect, "connect 1.2.0");
        row("connect reply missing version", "FE180107", Route::Dropped, "");
        // Ten bytes are enough and ten are passed on: the 11-byte reply above gives the same call
        // without its final 05, and nine bytes are dropped.
        row("short speech mode reply", "FE18010A010000000003", Route::SpeechMode,
            "speech fe 18 01 0a 01 00 00 00 00 03");
        row("speech mode reply one short", "FE18010A0100000000", Route::Dropped, "");
        row("short matrix status", "BE03020101", Route::Dropped, "");
        row("short network address", "FE0023010A0102", Route::Dropped, "");
        // One byte does not complete the leading bytes of a row here, so the result is Unknown; B2
        // decides by itself, so a short B2 block is Dropped.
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
        test::RecordingHandler handler;
        handler.checkRunningAnswer = checkMode == 3;
        handler.signInActiveAnswer = signIn == 1;
        link::Dispatcher dispatcher(handler.table());
        // Hand over a copy cut to its length, so a read past the end would be caught by the
        // sanitizer build.
        const QByteArray exact(block.constData(), block.size());
        QCOMPARE(dispatcher.route(exact), route);
        // Joining the calls makes a second, unwanted call show up as well, and no call gives the
        // empty string.
        QCOMPARE(handler.calls.join(QLatin1Char('|')), call);
    }
};

TAVENRA_TEST(DispatcherTest)
#include "tst_dispatcher.moc"
