/*
 * Checks camera encoding at byte level, with no console and no link: the payloads of drive and
 * zoom actions in three protocols, the reading of camera numbers as hex digits, and the camera
 * byte of the tracking records. The functions under test are called directly and hand their bytes
 * back, so the cases share no state and need no order. A slot with a _data partner runs once for
 * each row of that partner; the others walk their cases in loops or single checks.
 */
#include "camera/protocols.h"
#include "camera/trackingstore.h"
#include "support/bytes.h"
#include "support/registry.h"

#include <QTest>

using namespace tavenra;
using camera::CameraType;

// QTest::addColumn and QFETCH move the enum through Qt's metatype system, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(camera::CameraType)

namespace {

using test::bytes;

}  // namespace

class CameraProtocolTest : public QObject {
    Q_OBJECT
private slots:
    // An expected payload is 18 25 06 0B, a length byte, then the camera message. Actions 0 to 3
    // are tilt up, tilt down, pan left and pan right, 4 and 5 are zoom tele and wide, 8 stops a
    // drive and 9 stops a zoom.
    void encoders_data()
    {
        QTest::addColumn<CameraType>("type");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("camera");
        QTest::addColumn<int>("pan");
        QTest::addColumn<int>("tilt");
        QTest::addColumn<QByteArray>("payload");

        const auto S = CameraType::Sony, P = CameraType::PelcoP, D = CameraType::PelcoD;
        QTest::newRow("visca 81 tilt up")
            << S << 0 << 81 << 10 << 10 << bytes("1825060B09 8101060 10A0A0301FF");
        QTest::newRow("visca tilt down")
            << S << 1 << 81 << 10 << 10 << bytes("1825060B09 810106010A0A0302FF");
        // Speeds go out as plain binary, 24 as 18 and 23 as 17, while camera 83 goes out as byte
        // 83, its decimal digits read as hex.
        QTest::newRow("visca pan left, top speeds")
            << S << 2 << 83 << 24 << 23 << bytes("1825060B09 8301060118170103FF");
        QTest::newRow("visca pan right, slowest")
            << S << 3 << 84 << 1 << 1 << bytes("1825060B09 8401060101010203FF");
        QTest::newRow("visca 82 zoom tele")
            << S << 4 << 82 << 10 << 10 << bytes("1825060B06 8201040702FF");
        QTest::newRow("visca zoom wide")
            << S << 5 << 82 << 10 << 10 << bytes("1825060B06 8201040703FF");
        QTest::newRow("visca 82 zoom stop")
            << S << 9 << 82 << 10 << 10 << bytes("1825060B06 8201040700FF");
        QTest::newRow("visca broadcast stop ignores speeds")
            << S << 8 << 88 << 3 << 4 << bytes("1825060B09 8801060118180303FF");
        QTest::newRow("pelco-p 1 tilt up")
            << P << 0 << 1 << 10 << 10 << bytes("1825060B08 A000000800 20AF27");
        QTest::newRow("pelco-p 2 tilt down")
            << P << 1 << 2 << 10 << 10 << bytes("1825060B08 A001001000 20AF3E");
        // Pelco-P sends the camera number less one, so 0 becomes FF. The last byte is the XOR of
        // those before it: A0 ^ FF ^ 02 ^ 20 ^ AF = D2.
        QTest::newRow("pelco-p 0 pan right wraps to FF")
            << P << 3 << 0 << 10 << 10 << bytes("1825060B08 A0FF000220 00AFD2");
        QTest::newRow("pelco-p 1 stop")
            << P << 8 << 1 << 10 << 10 << bytes("1825060B08 A000000000 00AF0F");
        QTest::newRow("pelco-p 9 zoom wide")
            << P << 5 << 9 << 10 << 10 << bytes("1825060B08 A008004000 00AF47");
        QTest::newRow("pelco-d 1 tilt up")
            << D << 0 << 1 << 10 << 10 << bytes("1825060B07 FF01000800 2029");
        QTest::newRow("pelco-d 3 pan left")
            << D << 2 << 3 << 10 << 10 << bytes("1825060B07 FF03000420 0027");
        // The last byte is the sum of the bytes after the leading FF, cut to eight bits: FF + 40 =
        // 13F, sent as 3F.
        QTest::newRow("pelco-d 255 zoom wide wraps the sum")
            << D << 5 << 255 << 10 << 10 << bytes("1825060B07 FFFF004000 003F");
        QTest::newRow("pelco-d 0 zoom tele")
            << D << 4 << 0 << 10 << 10 << bytes("1825060B07 FF00002000 0020");
    }
    void encoders()
    {
        QFETCH(CameraType, type);
        QFETCH(int, action);
        QFETCH(int, camera);
        QFETCH(int, pan);
        QFETCH(int, tilt);
        QFETCH(QByteArray, payload);
        QCOMPARE(camera::encode(type, action, camera, pan, tilt).toHex(' '), payload.toHex(' '));
        // The length byte counts the camera message alone.
        QCOMPARE(int(quint8(payload.at(4))), payload.size() - 5);
    }

    void pelcoIgnoresSpeedsAndHasOneStop()
    {
        for (CameraType t : {CameraType::PelcoP, CameraType::PelcoD}) {
            for (int cam : {0, 1, 77, 255}) {
                // Action 9 can stay out of the speed loop below because it equals action 8 here,
                // which that loop covers.
                QCOMPARE(camera::encode(t, 8, cam, 10, 10), camera::encode(t, 9, cam, 10, 10));
                for (int a : {0, 1, 2, 3, 4, 5, 8})
                    QCOMPARE(camera::encode(t, a, cam, 1, 23), camera::encode(t, a, cam, 24, 1));
            }
        }
        // VISCA: only the four drives follow the speed fields.
        for (int a : {0, 1, 2, 3})
            QVERIFY(camera::encode(CameraType::Sony, a, 81, 1, 1) !=
                    camera::encode(CameraType::Sony, a, 81, 2, 1));
        // The drive stop belongs with the zooms: it carries a fixed 18 18 where the moves carry
        // their speeds.
        for (int a : {4, 5, 8, 9})
            QCOMPARE(camera::encode(CameraType::Sony, a, 81, 1, 1),
                     camera::encode(CameraType::Sony, a, 81, 24, 23));
    }

    void actionsOutsideTheTableSendNothing()
    {
        for (CameraType t : {CameraType::Sony, CameraType::PelcoP, CameraType::PelcoD}) {
            // 6 and 7 are the gap between zoom wide and the drive stop; -1 and 10 lie just outside
            // the table.
            for (int a : {-1, 6, 7, 10})
                QVERIFY(camera::encode(t, a, 81, 10, 10).isEmpty());
        }
    }

    void digitsAsHex_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected");  // -1: no such byte
        QTest::newRow("81") << 81 << 0x81;
        QTest::newRow("88") << 88 << 0x88;
        QTest::newRow("12") << 12 << 0x12;
        QTest::newRow("9") << 9 << 0x09;
        QTest::newRow("0") << 0 << 0x00;
        // From three digits up only the last two count, so 100 gives the same byte as 0.
        QTest::newRow("100 keeps 00") << 100 << 0x00;
        QTest::newRow("123 keeps 23") << 123 << 0x23;
        QTest::newRow("255 keeps 55") << 255 << 0x55;
        QTest::newRow("-1") << -1 << -1;
    }
    void digitsAsHex()
    {
        QFETCH(int, n);
        QFETCH(int, expected);
        const auto b = camera::digitsAsHex(n);
        QCOMPARE(b.has_value(), expected >= 0);
        if (b)
            QCOMPARE(int(*b), expected);
    }

    // Save records hold Sony and Pelco-D numbers as hex digits but Pelco-P numbers less one: 5
    // gives 04, 1 gives 00, and 0 would give -1, for which there is no byte.
    void recordCameraBytes()
    {
        using camera::TrackingStore;
        QCOMPARE(int(*TrackingStore::recordCameraByte(CameraType::Sony, 81)), 0x81);
        QCOMPARE(int(*TrackingStore::recordCameraByte(CameraType::PelcoD, 123)), 0x23);
        QCOMPARE(int(*TrackingStore::recordCameraByte(CameraType::PelcoP, 5)), 0x04);
        QCOMPARE(int(*TrackingStore::recordCameraByte(CameraType::PelcoP, 1)), 0x00);
        QVERIFY(!TrackingStore::recordCameraByte(CameraType::PelcoP, 0));
        QCOMPARE(TrackingStore::clearRecord(0, 7), bytes("BE020007FF00000D"));
    }
};

TAVENRA_TEST(CameraProtocolTest)
#include "tst_protocols.moc"
