/*
 * Joins the console to a simulated central unit inside the test process, with no device, socket or
 * child process between them. Bytes written to a transport go straight into the unit, and its
 * replies come back through replied(), where a test's settings can withhold, merge or cut them.
 * They then wait in one queue until a timer of the given TimeSource lets deliver() hand the oldest
 * to its side.
 */
#include "support/simtransport.h"

#include "base/error.h"
#include "centralunit.h"

#include <QCommandLineParser>

namespace tavenra::test {

class SimTransport::Serial : public link::SerialTransport {
public:
    explicit Serial(SimTransport &sim) : sim_(sim) {}

    void open(const QString &device) override
    {
        close();
        if (device != SimTransport::device() || gone_)
            throw Error(QStringLiteral("%1: No such file or directory").arg(device));
        device_ = device;
        open_ = true;
        ++session_;
    }
    void close() override
    {
        // What was on its way belongs to the old session.
        if (open_)
            ++session_;
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    QString device() const override { return device_; }
    void disableSoftwareFlowControl() override {}
    void write(const QByteArray &bytes) override
    {
        if (open_ && !bytes.isEmpty())
            sim_.fromConsole(Side::Serial, bytes);
    }

    // Drops a block queued in another session. The first open makes session 1, a close 2 and a
    // reopening 3, so a late reply marked 1 is not emitted.
    void hand(quint64 session, const QByteArray &block)
    {
        if (open_ && session == session_)
            emit blockReceived(block);
    }
    void goAway()
    {
        gone_ = true;
        if (!open_)
            return;
        // Closed before the signal goes out, so a slot called directly by lost() finds isOpen()
        // false; gone_ stays set, so later opens throw.
        close();
        emit lost(device_);
    }
    quint64 session() const { return session_; }

private:
    SimTransport &sim_;
    QString device_;
    bool open_ = false;
    bool gone_ = false;
    quint64 session_ = 0;
};

class SimTransport::Udp : public link::UdpTransport {
public:
    explicit Udp(SimTransport &sim) : sim_(sim) {}

    void bind(quint16 port) override
    {
        if (port_ == 0)
            port_ = port;
    }
    bool isBound() const override { return port_ != 0; }
    quint16 boundPort() const override { return port_; }

    void hand(const QByteArray &datagram, const QHostAddress &sender)
    {
        received(datagram, sender);
    }

protected:
    void send(const QByteArray &datagram, const QHostAddress &host, quint16) override
    {
        // Only what is sent to the unit's address reaches it.
        if (host.isEqual(SimTransport::address(), QHostAddress::ConvertV4MappedToIPv4))
            sim_.fromConsole(Side::Network, datagram);
    }

private:
    SimTransport &sim_;
    quint16 port_ = 0;
};

SimTransport::SimTransport(TimeSource &time, const QStringList &arguments)
    : time_(time), unit_(std::make_unique<sim::CentralUnit>()),
      serial_(std::make_unique<Serial>(*this)), udp_(std::make_unique<Udp>(*this))
{
    QObject::connect(unit_.get(), &sim::CentralUnit::line, unit_.get(),
                     [this](const QString &line) { lines_ << line; });
    QObject::connect(unit_.get(), &sim::CentralUnit::reply, unit_.get(),
                     [this](const QByteArray &bytes) { replied(bytes); });
    // The options as the simulator's command line reads them.
    QCommandLineParser parser;
    sim::CentralUnit::addOptions(parser);
    sim::Voting::addOptions(parser);
    sim::Camera::addOptions(parser);
    QString error;
    // The checks stop at the first failure, so the parts after it do not get their options.
    valid_ = parser.parse(QStringList{QStringLiteral("tavenra-sim")} + arguments) &&
             unit_->applyOptions(parser, QString(), &error) &&
             unit_->voting().applyOptions(parser, &error) &&
             unit_->camera().applyOptions(parser, &error);
    if (!valid_)
        qWarning("SimTransport: %s%s", qPrintable(parser.errorText()), qPrintable(error));
}

SimTransport::~SimTransport() = default;

link::SerialTransport &SimTransport::serial() { return *serial_; }

link::UdpTransport &SimTransport::udp() { return *udp_; }

sim::CentralUnit &SimTransport::unit() { return *unit_; }

void SimTransport::loseLink() { serial_->goAway(); }

int SimTransport::count(const QRegularExpression &pattern) const
{
    int n = 0;
    for (const QString &line : lines_)
        n += pattern.match(line).hasMatch() ? 1 : 0;
    return n;
}

QString SimTransport::waitForLine(const QRegularExpression &pattern, int ms)
{
    // Time is counted in delays of the TimeSource, not measured: with ms 25 the lines are looked
    // at after 0, 10, 20 and 30 ms.
    for (int waited = 0;; waited += 10) {
        for (const QString &line : lines_) {
            if (pattern.match(line).hasMatch())
                return line;
        }
        if (waited >= ms)
            return {};
        time_.delay(10);
    }
}

void SimTransport::fromConsole(Side side, const QByteArray &bytes)
{
    // Replies go to the side that spoke last, so this must be set before the unit handles the
    // bytes and may reply.
    side_ = side;
    // Whole messages: nothing waits for the rest of one, so no timer of the unit's runs.
    unit_->receiveDatagram(bytes);
}

void SimTransport::replied(const QByteArray &bytes)
{
    // Silence comes first and leaves the counters below untouched.
    if (silent)
        return;
    if (drop_ > 0) {
        --drop_;
        return;
    }
    if (join_ > 0) {
        // With join_ at 3, two replies are held and the third sends all three as one block, which
        // is not split.
        joined_ += bytes;
        if (--join_ > 0)
            return;
        queue(std::exchange(joined_, {}));
        return;
    }
    // With splitAt_ 3, a 7-byte reply goes out as 3 and 4 bytes, once; a reply no longer than
    // splitAt_ passes whole and leaves the cut for a later one.
    if (splitAt_ > 0 && splitAt_ < bytes.size()) {
        const int at = std::exchange(splitAt_, 0);
        queue(bytes.left(at));
        queue(bytes.mid(at));
        return;
    }
    queue(bytes);
}

void SimTransport::queue(const QByteArray &block)
{
    replies_.push_back(Reply{side_, serial_->session(), block});
    // Each waiting reply needs a timer run of its own, so only an idle timer with the present
    // latency is started again.
    for (const std::unique_ptr<Timer> &timer : timers_) {
        if (!timer->isActive() && timer->interval() == latencyMs) {
            timer->start();
            return;
        }
    }
    timers_.push_back(time_.makeTimer(latencyMs, true, [this] { deliver(); }));
    timers_.back()->start();
}

void SimTransport::deliver()
{
    if (replies_.empty())
        return;
    // The oldest reply goes out whichever timer fired, which keeps the order when latencyMs
    // changes. It leaves the queue before being handed over, as the receiver may write at once and
    // queue more.
    const Reply reply = std::move(replies_.front());
    replies_.pop_front();
    if (reply.side == Side::Serial)
        serial_->hand(reply.session, reply.block);
    else
        udp_->hand(reply.block, sender_);
}

}  // namespace tavenra::test
