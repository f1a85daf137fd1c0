/*
 * Opens serial ports in turn and sends connect probes through Link until its state shows an
 * answer. run() steps through the numbers, tryPort() turns an exception into a failed probe, and
 * probe() does the port work. The answer is seen only through DeviceConnected, read again between
 * the waits.
 */
#include "link/portsearch.h"

#include "base/error.h"
#include "link/messages.h"
#include "link/portlist.h"

namespace tavenra::link {

PortSearch::PortSearch(SerialTransport &serial, Link &link, TimeSource &time, QStringList ports)
    : serial_(serial), link_(link), time_(time), ports_(std::move(ports))
{
}

QString PortSearch::deviceFor(int n) const
{
    return (n >= 1 && n <= ports_.size()) ? ports_.at(n - 1) : QString();
}

void PortSearch::run()
{
    for (int n = 1; n <= MaxSerialPorts; ++n) {
        // Checked before the next probe closes anything, so the port that answered stays open.
        if (link_.state().DeviceConnected != 0 || (stopWanted_ && stopWanted_()))
            return;
        tryPort(n);
    }
}

void PortSearch::tryPort(int n)
{
    try {
        probe(n);
    } catch (const std::exception &) {
        // A port that does not exist or cannot be opened: this probe ends quietly and the
        // search goes on with the next port.
        link_.probeFailed();
    }
}

void PortSearch::probe(int n)
{
    if (serial_.isOpen())
        serial_.close();
    time_.pause(100);

    const QString device = deviceFor(n);
    time_.pause(150);

    if (device.isEmpty())
        throw Error(QStringLiteral("COM%1: no such port").arg(n));
    serial_.open(device);
    time_.pause(50);

    serial_.disableSoftwareFlowControl();
    time_.pause(100);

    // A silent port gets probes at 0, 500 and 1500 ms; with the pauses above, its waits add up to
    // 2.4 s.
    link_.sendFrame(msg::connectProbe());
    time_.delay(500);
    if (link_.state().DeviceConnected == 0) {
        link_.sendFrame(msg::connectProbe());
        time_.delay(500);
    }
    time_.delay(500);
    if (link_.state().DeviceConnected == 0) {
        link_.sendFrame(msg::connectProbe());
        time_.delay(500);
    }
}

}  // namespace tavenra::link
