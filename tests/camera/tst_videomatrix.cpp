/*
 * Checks the video matrix through the bytes it sends and the signal it raises, with no page on
 * top. Each test builds its own console; calls on the matrix end up in rig.written(), and blocks
 * fed in with rig.receive() come back as statusReceived. Input and output are chosen first and
 * kept as state, and only switchNow() sends them. The clock is virtual, so the pauses of the
 * one-to-four switch take no real time but can be checked to the millisecond.
 */
#include "base/error.h"
#include "support/bytes.h"
#include "support/corerig.h"
#include "support/registry.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace tavenra;

namespace {

using test::bytes;

}  // namespace

// The video matrix behind the central unit, on the virtual clock.
class VideoMatrixTest : public QObject {
    Q_OBJECT
private slots:
    // The fifth byte holds the output in its high digit and the input in its low digit, both
    // counted from 0: input 3 to output 4 gives 32, input 4 to output 2 gives 13.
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
        test::CoreRig rig;
        camera::VideoMatrix &matrix = rig->matrix();
        // The table counts from 1 as the operator does, the matrix from 0.
        matrix.chooseInput(input - 1);
        matrix.chooseOutput(output - 1);
        QCOMPARE(matrix.MatrixInput(), input - 1);
        QCOMPARE(matrix.MatrixOutput(), output - 1);
        QVERIFY(rig.written().isEmpty());  // choosing sends nothing
        matrix.switchNow(false);
        QCOMPARE(rig.written(), message);
        QVERIFY(rig.time.waits.isEmpty());
    }

    void oneInToFourOutInOrderWithPauses()
    {
        test::CoreRig rig;
        camera::VideoMatrix &matrix = rig->matrix();
        matrix.chooseInput(2);
        matrix.chooseOutput(1);  // not used by the one-to-four switch
        QList<QByteArray> writtenAtPauses;
        // The hook serves one wait only, so it puts itself back each time to catch all four
        // pauses.
        std::function<void()> record = [&] {
            writtenAtPauses << rig.written();
            rig.time.duringNextWait = record;
        };
        rig.time.duringNextWait = record;
        matrix.switchNow(true);
        // The hook refers to locals that are destroyed before rig, so it must not stay armed.
        rig.time.duringNextWait = nullptr;

        const QByteArray m[] = {bytes("BE01195102000D"), bytes("BE01195112000D"),
                                bytes("BE01195122000D"), bytes("BE01195132000D")};
        QCOMPARE(rig.written(), m[0] + m[1] + m[2] + m[3]);
        // A plain 800 ms pause after every message, the last one included.
        QCOMPARE(rig.time.waits.size(), 4);
        // The bytes expected at pause i are the first i + 1 messages, which proves that a message
        // goes out before its pause and not after it.
        QByteArray sent;
        for (int i = 0; i < 4; ++i) {
            sent += m[i];
            QCOMPARE(rig.time.waits[i].kind, QStringLiteral("pause"));
            QCOMPARE(rig.time.waits[i].ms, 800);
            QCOMPARE(rig.time.waits[i].at, qint64(800 * i));
            QCOMPARE(writtenAtPauses.value(i), sent);
        }
        QCOMPARE(rig.time.now(), qint64(3200));
        // The one-to-four switch steps through the outputs without touching the chosen one.
        QCOMPARE(matrix.MatrixOutput(), 1);
    }

    void oneInToFourOutHandlesNothingMeanwhile()
    {
        // A reply due 100 ms into the switch is handled only once the last pause is over.
        test::CoreRig rig;
        // -1 means not handled yet; it must still be there when switchNow() returns, as a pause
        // runs no posted work.
        qint64 handledAt = -1;
        rig.time.post(100, [&] { handledAt = rig.time.now(); });
        rig->matrix().switchNow(true);
        QCOMPARE(handledAt, qint64(-1));
        // Advancing by 0 moves no time and only lets overdue work run, so the handler sees 3200,
        // which is 4 pauses of 800 ms, and not the 100 it was due at.
        rig.time.advance(0);
        QCOMPARE(handledAt, qint64(3200));
        // Four messages of 7 bytes each.
        QCOMPARE(rig.written().size(), 28);
    }

    // The message is BE 03 01, the on/off byte, one byte for each of the four values, then FF. An
    // empty value goes out as 00 and a single digit as its own byte, so A becomes 0A.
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
        test::CoreRig rig;
        rig->matrix().saveMode(on, values);
        QCOMPARE(rig.written(), message);
        QVERIFY(rig.notifier.infos.isEmpty());
        QVERIFY(rig.notifier.errors.isEmpty());
    }

    // The bad value sits in a different place in each row; the error has to quote it as it was
    // entered.
    void aValueThatIsNotHexStopsTheSave_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("named");
        QTest::newRow("dot") << QStringList{"1", "1.", "", ""} << QStringLiteral("1.");
        QTest::newRow("three digits") << QStringList{"", "", "", "123"} << QStringLiteral("123");
        QTest::newRow("not hex") << QStringList{"G", "", "", ""} << QStringLiteral("G");
    }
    void aValueThatIsNotHexStopsTheSave()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, named);
        test::CoreRig rig;
        try {
            rig->matrix().saveMode(true, values);
            QFAIL("saved a value that is not hexadecimal");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        }
        // In the first row a valid 1 comes before the bad value, and still nothing goes out: the
        // values are checked before any byte is sent.
        QVERIFY(rig.written().isEmpty());
    }

    // A status block is BE 03 02, the on/off byte and four value bytes; a trailing FF may follow.
    // Only 01 reads as on. An 0D as the last value is still a value, since it is the eighth byte
    // and not the sixth.
    void modeStatusReceived_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("on") << bytes("BE0302010A0B0C0E") << true << true
                            << QStringList{"0A", "0B", "0C", "0E"};
        QTest::newRow("off, with end byte")
            << bytes("BE030200FF00010DFF") << true << false << QStringList{"FF", "00", "01", "0D"};
        QTest::newRow("status 02 is not on")
            << bytes("BE03020212345678") << true << false << QStringList{"12", "34", "56", "78"};
        // 0D in the sixth byte makes it a save acknowledgement: no status.
        QTest::newRow("0D for input 2")
            << bytes("BE0302010A0D0C0B") << false << false << QStringList{};
        QTest::newRow("cut short") << bytes("BE0302010A0B0C") << false << false << QStringList{};
    }
    void modeStatusReceived()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, shown);
        QFETCH(bool, on);
        QFETCH(QStringList, values);
        test::CoreRig rig;
        QSignalSpy status(&rig->matrix(), &camera::VideoMatrix::statusReceived);
        rig.receive(block);
        QCOMPARE(status.size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(status.at(0).at(0).toBool(), on);
            QCOMPARE(status.at(0).at(1).toStringList(), values);
        }
        QVERIFY(rig.notifier.infos.isEmpty());  // the overlapping acknowledgement's bytes differ
        QVERIFY(rig.written().isEmpty());
    }
};

TAVENRA_TEST(VideoMatrixTest)
#include "tst_videomatrix.moc"
