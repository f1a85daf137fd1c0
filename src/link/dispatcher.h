#pragma once

#include "app/notifier.h"
#include "app/state.h"

#include <QByteArray>
#include <QObject>

namespace tavenra::link {

// What the feature subsystems do with the blocks routed to them. The composition root
// wires these to the subsystems; the defaults ignore the block.
class ReceiveHandler {
public:
    virtual ~ReceiveHandler() = default;
    // MicOpen[unit] has just been set from a status report.
    virtual void micStatusChanged(quint8 unit) { Q_UNUSED(unit); }
    virtual void voteKey(quint8 unit, quint8 key)
    {
        Q_UNUSED(unit);
        Q_UNUSED(key);
    }
    virtual void signIn(quint8 unit) { Q_UNUSED(unit); }
    virtual void discoveryReply(quint8 unit, quint8 status, quint8 kind)
    {
        Q_UNUSED(unit);
        Q_UNUSED(status);
        Q_UNUSED(kind);
    }
    // The whole block, at least SpeechModeReplyLength bytes.
    virtual void speechModeReply(const QByteArray &block) { Q_UNUSED(block); }
    virtual void matrixStatus(quint8 on, quint8 in1, quint8 in2, quint8 in3, quint8 in4)
    {
        Q_UNUSED(on);
        Q_UNUSED(in1);
        Q_UNUSED(in2);
        Q_UNUSED(in3);
        Q_UNUSED(in4);
    }
    virtual void networkAddress(quint8 a, quint8 b, quint8 c, quint8 d)
    {
        Q_UNUSED(a);
        Q_UNUSED(b);
        Q_UNUSED(c);
        Q_UNUSED(d);
    }
};

// Which branch a block took; Dropped when it matched a row but was too short for it.
enum class Route {
    StatusReport = 1,
    Key = 2,
    Discovery = 3,
    OtherUnitEvent = 4,
    Connect = 5,
    SpeechMode = 6,
    OtherReply = 7,
    SaveAck = 8,
    MatrixStatus = 9,
    NetworkAddress = 10,
    Unknown = 11,
    Dropped = 0,
};

// Rec_Pro: looks at the first bytes of a received block and runs one branch.
//
// The rows are tried from top to bottom and the first whose leading bytes match decides.
// Rule for short blocks: a row needs every byte its pattern tests and its branch reads
// (see the lengths below). A block too short to test a row's pattern does not match that
// row and goes on to the next; a block whose pattern matches but that is too short for the
// branch is dropped. No branch ever reads past the end of the block.
class Dispatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int StatusReportLength = 4;      // FD EF aa ss
    static constexpr int KeyLength = 4;               // B2 aa 0A kk
    static constexpr int DiscoveryLength = 5;         // B2 aa 0E ss rr
    static constexpr int ConnectLength = 7;           // FE 18 xx 07 pp qq rr
    static constexpr int SpeechModeReplyLength = 10;  // FE 18 xx 0A b4 .. b9
    static constexpr int SaveAckLength = 6;           // BE b1 b2 b3 b4 0D
    static constexpr int MatrixStatusLength = 8;      // BE 03 02 ss aa bb cc dd
    static constexpr int NetworkAddressLength = 8;    // FE xx 23 xx aa bb cc dd

    Dispatcher(SharedState &state, ReceiveHandler &handler, Notifier &notifier,
               QObject *parent = nullptr);

    Route Rec_Pro(const QByteArray &block);

signals:
    // Text for status panel 0 (the link status).
    void linkStatus(const QString &text);

private:
    Route connectReply(const QByteArray &block);
    Route saveAck(const QByteArray &block);

    SharedState &state_;
    ReceiveHandler &handler_;
    Notifier &notifier_;
};

}  // namespace tavenra::link
