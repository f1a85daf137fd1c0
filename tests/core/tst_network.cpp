/*
 * Checks how a typed IPv4 address is read and where the result goes: into the stored settings, the
 * link's remote host, the datagram sent on connecting, the filter on received datagrams and the
 * command that sets a device's address. The parser is also tested alone, against a table of texts
 * it takes or refuses.
 */
#include "link/address.h"
#include "support/corerig.h"
#include "support/registry.h"

#include <QTest>

using namespace tavenra;

// The network link's address: typed once in the network dialog, used for every datagram sent
// and for the check of every datagram received.
class NetworkAddressTest : public QObject {
    Q_OBJECT
private slots:
    void leadingZerosAreDecimal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        QTest::newRow("010 is ten")
            << QStringLiteral("192.168.1.010") << QStringLiteral("192.168.1.10");
        // 08 is no octal number at all, so a reader that guesses the base would refuse it or stop
        // at the 0.
        QTest::newRow("08 is eight")
            << QStringLiteral("192.168.1.08") << QStringLiteral("192.168.1.8");
        QTest::newRow("every part padded")
            << QStringLiteral(" 010.001.002.003 ") << QStringLiteral("10.1.2.3");
        QTest::newRow("plain") << QStringLiteral("127.0.0.2") << QStringLiteral("127.0.0.2");
    }
    void leadingZerosAreDecimal()
    {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        test::CoreRig rig;
        rig.units({7});
        rig->network().connectNetwork(typed, QStringLiteral("9090"));

        // Stored, used and sent to as the address it is.
        QCOMPARE(rig->sysIni().costIP(), address);
        QCOMPARE(rig->link().state().RemoteHost, address);
        QCOMPARE(rig.udp.sent.size(), 1);
        QCOMPARE(rig.udp.sent[0].host, QHostAddress(address));
        QCOMPARE(rig.udp.sent[0].datagram, test::framed("180700"));

        // Only the central unit at that address drives the console.
        QHostAddress octalReading(QHostAddress(address).toIPv4Address() ^ 0x02);
        rig.udp.feedReceived(QByteArray::fromHex("FDEF0701"), octalReading);
        QCOMPARE(int(rig->micPanel().state().MicOpen[7]), 0);
        rig.udp.feedReceived(QByteArray::fromHex("FDEF0701"), QHostAddress(address));
        QCOMPARE(int(rig->micPanel().state().MicOpen[7]), 1);
    }

    void oneReadingOfAnAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("extra");
        QTest::addColumn<QString>("address");  // "" for refused
        QTest::newRow("four parts")
            << QStringLiteral("10.0.0.7") << false << QStringLiteral("10.0.0.7");
        QTest::newRow("part over 255") << QStringLiteral("10.0.0.256") << false << QString();
        // Refused for its length, although 0007 has the value 7: a part has at most three digits.
        QTest::newRow("four digits") << QStringLiteral("10.0.0.0007") << false << QString();
        QTest::newRow("letters") << QStringLiteral("10.0.0.x") << false << QString();
        // QString::toInt would accept "+1", so converting a part is not enough; its characters
        // have to be digits.
        QTest::newRow("sign") << QStringLiteral("10.0.+1.2") << false << QString();
        QTest::newRow("three parts") << QStringLiteral("10.0.1") << false << QString();
        QTest::newRow("five parts") << QStringLiteral("10.0.0.1.9") << false << QString();
        // The flag lets the text through but drops what follows the fourth part: the 9 is not in
        // the result.
        QTest::newRow("five parts allowed")
            << QStringLiteral("10.0.0.1.9") << true << QStringLiteral("10.0.0.1");
        QTest::newRow("empty part") << QStringLiteral("10..0.1") << false << QString();
        // QChar::isDigit is true for the full width 1 as well, so the parser has to ask for ASCII
        // digits.
        QTest::newRow("full width digits") << QStringLiteral("１0.0.0.1") << false << QString();
    }
    void oneReadingOfAnAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, extra);
        QFETCH(QString, address);
        const auto parsed = link::ipv4Address(text, extra);
        QCOMPARE(parsed ? link::ipv4Text(*parsed) : QString(), address);
    }

    void deviceAddressIsSentAsTyped()
    {
        test::CoreRig rig;
        QVERIFY(rig->network().setDeviceAddress(QStringLiteral("192.168.001.010")));
        // The last four bytes are the address: C0 A8 01 0A is 192, 168, 1, 10, with the padded
        // parts read as decimal.
        QCOMPARE(rig.take(), QByteArray::fromHex("FE002401C0A8010A"));
    }
};

TAVENRA_TEST(NetworkAddressTest)
#include "tst_network.moc"
