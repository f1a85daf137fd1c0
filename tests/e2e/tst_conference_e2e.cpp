// The conference page's logic against tavenra-sim, over a pseudo-terminal and over UDP.
#include "conference/micpanel.h"
#include "conference/speechmode.h"
#include "link/dispatcher.h"
#include "link/link.h"
#include "link/networkconnect.h"
#include "link/qtserialtransport.h"
#include "link/qtudptransport.h"
#include "settings/sysini.h"
#include "support/fakes.h"
#include "support/registry.h"
#include "support/simprocess.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace tavenra;

namespace {

// The console's receive side wired as the console wires it, on real transports.
struct Rig : link::ReceiveHandler {
    QTemporaryDir dir;
    SharedState state;
    link::QtSerialTransport serial;
    link::QtUdpTransport udp;
    test::RecordingNotifier notifier;
    link::Dispatcher dispatcher{state, *this, notifier};
    link::Link link{state, serial, udp, dispatcher, notifier};
    conference::MicPanel panel{state, link};
    conference::SpeechMode speech{state, link};
    QStringList addresses;

    Rig() { state.AppDir = dir.path() + QLatin1Char('/'); }
    void micStatusChanged(quint8 unit) override { panel.statusReport(unit); }
    void speechModeReply(const QByteArray &block) override { speech.answer(block); }
    void networkAddress(quint8 a, quint8 b, quint8 c, quint8 d) override
    {
        addresses << link::NetworkConnect::addressText(state, a, b, c, d);
    }
};

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
    return probe.localPort();
}

}  // namespace

class ConferenceEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void microphonesFollowTheCentralUnit()
    {
        test::SimProcess sim;
        QVERIFY(sim.start(
            {QStringLiteral("--pty"), QStringLiteral("--units"), QStringLiteral("1-4:C0")}));
        Rig rig;
        rig.serial.open(sim.ptyPath());

        // Free speech: a click opens, the report confirms.
        rig.panel.NewButtonClick(1);
        QTRY_VERIFY_WITH_TIMEOUT(
            !sim.waitForLine(QRegularExpression(QStringLiteral("^TX FD EF 01 01")), 2000).isEmpty(),
            3000);
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.state.MicOpen[1]), 1, 2000);

        // First in first out with two speakers: the third opening closes the earliest.
        rig.speech.choose(conference::SpeechMode::FirstInFirstOut);
        rig.speech.setNumber(2);
        rig.speech.set();
        QVERIFY(!sim.waitForLine(QRegularExpression(
                                     QStringLiteral("speech mode first in first out, speakers 2")),
                                 3000)
                     .isEmpty());
        rig.panel.NewButtonClick(2);
        rig.panel.NewButtonClick(3);
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.state.MicOpen[3]), 1, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.state.MicOpen[1]), 0, 3000);
        QCOMPARE(int(rig.state.MicOpen[2]), 1);

        // Reading the mode back brings the dialog's state from the unit.
        rig.speech.choose(conference::SpeechMode::Free);
        rig.speech.read();
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.speech.mode()),
                                  int(conference::SpeechMode::FirstInFirstOut), 3000);
        QCOMPARE(rig.speech.number(), 2);
        QCOMPARE(rig.state.ReadPending, 0);

        // All off: every open microphone is reported closed.
        rig.panel.CloseAllMic();
        rig.state.MicOpen[2] = rig.state.MicOpen[3] = 1;  // pretend we missed the change
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.state.MicOpen[2]) + int(rig.state.MicOpen[3]), 0, 3000);
    }

    void networkLinkAgainstTheSimulator()
    {
        const quint16 port = freeUdpPort();
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--udp"), QString::number(port)}));
        Rig rig;
        settings::SysIni sysIni(rig.state.AppDir, rig.state);
        link::NetworkConnect network(rig.state, sysIni, rig.link);
        QSignalSpy status(&rig.dispatcher, &link::Dispatcher::linkStatus);

        network.connectNetwork(QStringLiteral("127.0.0.2"), QString::number(port));
        QTRY_COMPARE_WITH_TIMEOUT(rig.state.DeviceConnected, -1, 3000);
        QCOMPARE(status.size(), 1);

        network.queryAddress();
        QTRY_COMPARE_WITH_TIMEOUT(rig.addresses,
                                  QStringList{QStringLiteral("本机IP地址  127.0.0.2")}, 3000);
        QVERIFY(network.setDeviceAddress(QStringLiteral("127.0.0.9")));
        QVERIFY(!sim.waitForLine(QRegularExpression(QStringLiteral(
                                     "^NET FE 00 24 01 7F 00 00 09 \\| new address 127.0.0.9")),
                                 3000)
                     .isEmpty());

        // A second probe answers with the version message.
        rig.link.sendFrame(QByteArray::fromHex("180700"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.notifier.infos,
                                  QStringList{QStringLiteral("连接成功，硬件程序版本：1.0.12")},
                                  3000);

        // Microphones work the same over the network.
        rig.panel.NewButtonClick(3);
        QTRY_COMPARE_WITH_TIMEOUT(int(rig.state.MicOpen[3]), 1, 3000);
    }
};

TAVENRA_TEST(ConferenceEndToEndTest)
#include "tst_conference_e2e.moc"
