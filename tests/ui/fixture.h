#pragma once

#include "conference/micpanel.h"
#include "link/dispatcher.h"
#include "link/link.h"
#include "support/fakes.h"

#include <QTemporaryDir>

namespace tavenra::test {

// A console's worth of link and panel on fake transports, with the status reports routed
// to the panel as the console routes them.
struct UiFixture : link::ReceiveHandler {
    QTemporaryDir dir;
    SharedState state;
    FakeSerialTransport serial;
    FakeUdpTransport udp;
    RecordingNotifier notifier;
    link::Dispatcher dispatcher{state, *this, notifier};
    link::Link link{state, serial, udp, dispatcher, notifier};
    conference::MicPanel panel{state, link};

    UiFixture()
    {
        state.AppDir = dir.path() + QLatin1Char('/');
        serial.open(QStringLiteral("/dev/fake"));
    }
    void micStatusChanged(quint8 unit) override { panel.statusReport(unit); }
    QByteArray takeWritten()
    {
        const QByteArray w = serial.writtenData();
        serial.clearWritten();
        return w;
    }
};

}  // namespace tavenra::test
