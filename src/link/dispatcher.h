#pragma once

#include <QByteArray>

#include <functional>

namespace tavenra::link {

// The owners of what the routed blocks change, one entry a row, and the answers to the two
// questions the routing table asks of the console's state. The composition root fills every
// entry once, with the owners themselves: a block goes from the dispatcher straight to the
// subsystem it concerns. An entry may throw; the link's guard takes it.
struct ReceiveOwners {
    // Row 2 asks whether sign-in is being collected (SignInActive 1): then key 1 signs in.
    std::function<bool()> signInActive;
    // Row 3 asks whether the microphone check runs (CheckMode 3).
    std::function<bool()> checkRunning;

    // FD EF aa ss: the unit's microphone status byte.
    std::function<void(quint8 unit, quint8 status)> micStatus;
    std::function<void(quint8 unit, quint8 key)> voteKey;
    std::function<void(quint8 unit)> signIn;
    std::function<void(quint8 unit, quint8 status, quint8 kind)> discoveryReply;
    // FE 18 xx 07 pp qq rr: the central unit answered the connect probe (version p.q.r).
    std::function<void(quint8 p, quint8 q, quint8 r)> connectReply;
    // The whole block, at least SpeechModeReplyLength bytes.
    std::function<void(const QByteArray &block)> speechModeReply;
    // BE b1 b2 b3 b4 0D: a tracking store record was acknowledged.
    std::function<void(quint8 b1, quint8 b2, quint8 b3, quint8 b4)> storeAcknowledged;
    std::function<void(quint8 on, quint8 in1, quint8 in2, quint8 in3, quint8 in4)> matrixStatus;
    std::function<void(quint8 a, quint8 b, quint8 c, quint8 d)> networkAddress;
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

// Looks at the first bytes of a received block, decodes it and hands it to one
// owner of the table. It decodes and routes only; what a block means to the console is
// its subsystem's business.
//
// The rows are tried from top to bottom and the first whose leading bytes match decides.
// Rule for short blocks: a row needs every byte its pattern tests and its branch reads
// (see the lengths below). A block too short to test a row's pattern does not match that
// row and goes on to the next; a block whose pattern matches but that is too short for the
// branch is dropped. No branch ever reads past the end of the block.
class Dispatcher {
public:
    static constexpr int StatusReportLength = 4;      // FD EF aa ss
    static constexpr int KeyLength = 4;               // B2 aa 0A kk
    static constexpr int DiscoveryLength = 5;         // B2 aa 0E ss rr
    static constexpr int ConnectLength = 7;           // FE 18 xx 07 pp qq rr
    static constexpr int SpeechModeReplyLength = 10;  // FE 18 xx 0A b4 .. b9
    static constexpr int SaveAckLength = 6;           // BE b1 b2 b3 b4 0D
    static constexpr int MatrixStatusLength = 8;      // BE 03 02 ss aa bb cc dd
    static constexpr int NetworkAddressLength = 8;    // FE xx 23 xx aa bb cc dd

    Dispatcher() = default;
    explicit Dispatcher(ReceiveOwners owners) : owners_(std::move(owners)) {}
    // Every entry given: a row without its owner would throw at its first block.
    void setOwners(ReceiveOwners owners) { owners_ = std::move(owners); }

    Route route(const QByteArray &block);

private:
    ReceiveOwners owners_;
};

}  // namespace tavenra::link
