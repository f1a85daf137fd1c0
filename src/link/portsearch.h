#pragma once

#include "base/time.h"
#include "link/link.h"
#include "link/transport.h"

#include <QStringList>

#include <functional>

namespace tavenra::link {

// The search for the central unit on COM1..COM24 at start. COMn is the n-th device of the
// search list; a number past the end of the list is a port that cannot be opened.
class PortSearch {
public:
    PortSearch(SerialTransport &serial, Link &link, TimeSource &time, QStringList ports);

    // A stop asked for while the search runs (the system ends the console) ends it at the
    // next probe boundary instead of after every remaining port.
    void setStopWanted(std::function<bool()> stopWanted) { stopWanted_ = std::move(stopWanted); }

    // Probes COM1, COM2 ... in turn until the central unit has answered.
    void run();
    // One probe of COMn; a port that cannot be opened or used ends it quietly.
    void tryPort(int n);

    QString deviceFor(int n) const;

private:
    void probe(int n);

    SerialTransport &serial_;
    Link &link_;
    TimeSource &time_;
    QStringList ports_;
    std::function<bool()> stopWanted_;
};

}  // namespace tavenra::link
