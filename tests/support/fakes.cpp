/*
 * Stands in for the serial port, the UDP socket and the dispatcher's receivers, so that a test
 * decides how each behaves. Opening and binding throw Error when the test has set them to fail.
 * The handler turns routed calls into lines of text, kept in order of arrival for a test to
 * compare.
 */
#include "support/fakes.h"

#include "base/error.h"

namespace tavenra::test {

void FakeSerialTransport::open(const QString &device)
{
    // Noted before the outcome is known, so refused attempts are listed too; a refusal leaves the
    // port closed even if it was open before.
    opened << device;
    open_ = false;
    if (!openResult_ || device.isEmpty())
        throw Error(QStringLiteral("%1: cannot open").arg(device));
    device_ = device;
    open_ = true;
}

void FakeUdpTransport::bind(quint16 port)
{
    // Once bound, a further bind changes nothing, whatever its port, and does not throw.
    if (port_ != 0)
        return;
    if (!bindResult_)
        throw Error(QStringLiteral("UDP %1: address in use").arg(port));
    port_ = port;
}

link::ReceiveOwners RecordingHandler::table()
{
    link::ReceiveOwners t;
    // The lambdas hold this, so the handler must outlive the table; both answers are read at call
    // time and may change between calls.
    t.signInActive = [this] { return signInActiveAnswer; };
    t.checkRunning = [this] { return checkRunningAnswer; };
    t.micStatus = [this](quint8 unit, quint8 status) {
        calls << QStringLiteral("mic %1 %2").arg(unit).arg(status);
    };
    t.voteKey = [this](quint8 unit, quint8 key) {
        calls << QStringLiteral("vote %1 %2").arg(unit).arg(key);
    };
    t.signIn = [this](quint8 unit) { calls << QStringLiteral("signin %1").arg(unit); };
    t.discoveryReply = [this](quint8 unit, quint8 status, quint8 kind) {
        calls << QStringLiteral("discovery %1 %2 %3").arg(unit).arg(status).arg(kind);
    };
    t.connectReply = [this](quint8 p, quint8 q, quint8 r) {
        calls << QStringLiteral("connect %1.%2.%3").arg(p).arg(q).arg(r);
    };
    t.speechModeReply = [this](const QByteArray &block) {
        // The line shows at most the first 10 bytes, while lastBlock keeps the whole block.
        calls << QStringLiteral("speech %1").arg(QString::fromLatin1(block.left(10).toHex(' ')));
        lastBlock = block;
    };
    t.storeAcknowledged = [this](quint8 b1, quint8 b2, quint8 b3, quint8 b4) {
        calls << QStringLiteral("ack %1 %2 %3 %4").arg(b1).arg(b2).arg(b3).arg(b4);
    };
    t.matrixStatus = [this](quint8 on, quint8 a, quint8 b, quint8 c, quint8 d) {
        calls << QStringLiteral("matrix %1 %2 %3 %4 %5").arg(on).arg(a).arg(b).arg(c).arg(d);
    };
    t.networkAddress = [this](quint8 a, quint8 b, quint8 c, quint8 d) {
        calls << QStringLiteral("address %1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
    };
    return t;
}

}  // namespace tavenra::test
