#include "link/portsearch.h"

#include "app/error.h"
#include "link/delay.h"
#include "link/messages.h"
#include "link/portlist.h"

namespace tavenra::link {

PortSearch::PortSearch(SharedState &state, SerialTransport &serial, Link &link, QStringList ports)
    : state_(state), serial_(serial), link_(link), ports_(std::move(ports))
{
}

QString PortSearch::deviceFor(int n) const
{
    return (n >= 1 && n <= ports_.size()) ? ports_.at(n - 1) : QString();
}

void PortSearch::check_Connect_comport()
{
    for (int n = 1; n <= MaxSerialPorts; ++n) {
        if (state_.DeviceConnected != 0)
            return;
        test_comport(n);
    }
}

void PortSearch::test_comport(int n)
{
    try {
        probe(n);
    } catch (const std::exception &) {
        // A port that does not exist or cannot be opened: this probe ends quietly and the
        // search goes on with the next port.
        state_.DeviceConnected = 0;
    }
}

void PortSearch::probe(int n)
{
    if (serial_.isOpen())
        serial_.close();
    plainPause(100);

    const QString device = deviceFor(n);
    plainPause(150);

    if (device.isEmpty())
        throw Error(QStringLiteral("COM%1: no such port").arg(n));
    serial_.open(device);
    plainPause(50);

    serial_.disableSoftwareFlowControl();
    plainPause(100);

    link_.sendFrame(msg::connectProbe());
    Delay(500);
    if (state_.DeviceConnected == 0) {
        link_.sendFrame(msg::connectProbe());
        Delay(500);
    }
    Delay(500);
    if (state_.DeviceConnected == 0) {
        link_.sendFrame(msg::connectProbe());
        Delay(500);
    }
}

}  // namespace tavenra::link
