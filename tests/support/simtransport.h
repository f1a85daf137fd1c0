#pragma once

#include "base/time.h"
#include "link/transport.h"

#include <QByteArray>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

namespace tavenra::sim {
class CentralUnit;
}

namespace tavenra::test {

// The simulator's central unit in the test process, behind both transports of the link: what
// the console writes goes to the unit, and its replies come back as received blocks after
// latencyMs on the given clock (the virtual one, or the real one). On the serial side each
// reply is one block, as the serial reader cuts the unit's replies; on the network side one
// datagram, from the unit's address, through the UDP transport's own peer filter. Switches
// give the faults of a real line. No pseudo-terminal, no second process.
//
// Each write is taken as whole messages, as the console writes them.
class SimTransport {
public:
    // The device the serial side opens as, and the address the unit answers from on UDP.
    static QString device() { return QStringLiteral("/dev/tavenra-sim"); }
    static QHostAddress address() { return QHostAddress(QStringLiteral("127.0.0.2")); }

    // arguments: the simulator's own options (--units, --keys, --present, --version, …).
    explicit SimTransport(TimeSource &time, const QStringList &arguments = {});
    ~SimTransport();
    SimTransport(const SimTransport &) = delete;
    SimTransport &operator=(const SimTransport &) = delete;

    bool valid() const { return valid_; }
    link::SerialTransport &serial();
    link::UdpTransport &udp();
    sim::CentralUnit &unit();

    // From a write to the block it becomes.
    int latencyMs = 20;

    // Faults. Nothing answers at all.
    bool silent = false;
    // The next n replies are lost on the way.
    void dropReplies(int n) { drop_ = n; }
    // The next reply comes as two blocks: its first `at` bytes, then the rest.
    void splitNextReply(int at) { splitAt_ = at; }
    // The next n replies come as one block (they followed each other too closely).
    void joinNextReplies(int n) { join_ = n; }
    // The serial device goes away under the open port, now (a pulled adapter): the port
    // closes, its replies still on the way are gone, and it cannot be opened again.
    void loseLink();
    // The network side's replies come from this address instead of the unit's.
    void replyFrom(const QHostAddress &sender) { sender_ = sender; }

    // Every line the unit printed (what it decoded, "TX …" for each reply), as the
    // simulator's log has them.
    QStringList lines() const { return lines_; }
    int count(const QRegularExpression &pattern) const;
    // Waits on the clock until a line matches, and returns it; empty after ms.
    QString waitForLine(const QRegularExpression &pattern, int ms);

private:
    class Serial;
    class Udp;
    enum class Side { Serial, Network };
    struct Reply {
        Side side;
        quint64 session;
        QByteArray block;
    };

    void fromConsole(Side side, const QByteArray &bytes);
    void replied(const QByteArray &bytes);
    void queue(const QByteArray &block);
    void deliver();

    TimeSource &time_;
    std::unique_ptr<sim::CentralUnit> unit_;
    std::unique_ptr<Serial> serial_;
    std::unique_ptr<Udp> udp_;
    bool valid_ = false;
    Side side_ = Side::Serial;
    // On their way, in order; each has a timer of the pool running for it.
    std::deque<Reply> replies_;
    // Single-shot timers, reused once they have fired (one may be reused from inside its own
    // handler, where it may not be destroyed).
    std::vector<std::unique_ptr<Timer>> timers_;
    QByteArray joined_;
    int drop_ = 0;
    int splitAt_ = 0;
    int join_ = 0;
    QHostAddress sender_ = address();
    QStringList lines_;
};

}  // namespace tavenra::test
