#pragma once

#include "base/time.h"
#include "core/core.h"
#include "link/qtserialtransport.h"
#include "link/qtudptransport.h"
#include "support/fakes.h"
#include "support/virtualtime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>

namespace tavenra::test {

// The console without windows as the program wires it: Core on a virtual clock, fake serial
// and UDP transports and a recording notifier, in a program folder of its own.
struct CoreRig {
    struct Options {
        bool english = false;
        // The participant database as the build delivers it.
        bool database = true;
        // Sys.ini as it stands before the start (GBK, CRLF); language is added unless given.
        QByteArray sysIni;
        // COM1.. of the port search; empty: no port answers.
        QStringList ports;
        // The serial port opened on a fake device, so writes are recorded from the start.
        bool serialOpen = true;
    };

    CoreRig() : CoreRig(Options{}) {}
    explicit CoreRig(Options options);
    ~CoreRig();

    core::Core &core() { return *core_; }
    core::Core *operator->() { return core_.get(); }
    QString appDir() const { return dir.path() + QLatin1Char('/'); }
    QString file(const QString &name) const { return dir.filePath(name); }

    // The bytes written to the serial port since the last take().
    QByteArray take();
    QByteArray written() const { return serial.writtenData(); }
    // A block from the central unit, as the serial reader hands it on.
    void receive(const QByteArray &block) { serial.feedReceived(block); }
    void receiveHex(const char *hex) { receive(QByteArray::fromHex(hex)); }
    // Units on the panel as if restored at start.
    void units(std::initializer_list<int> addresses);
    // A central unit that answers every connect probe 20 ms after it (version 1.0.12).
    void answerProbes();
    // The console closes (its shutdown runs) and starts again in the same program folder,
    // on the same clock and fakes; nothing of the run before is kept but its files.
    void restart();

    QTemporaryDir dir;
    VirtualTime time;
    FakeSerialTransport serial;
    FakeUdpTransport udp;
    RecordingNotifier notifier;

private:
    core::CoreOptions options_;
    std::unique_ptr<core::Core> core_;
};

// Core on the real clock and the real transports, for runs against the simulator: the
// protocol's pacing as it happens on the wire.
struct LiveCoreRig {
    explicit LiveCoreRig(bool english = false);
    ~LiveCoreRig();

    core::Core &core() { return *core_; }
    core::Core *operator->() { return core_.get(); }
    QString appDir() const { return dir.path() + QLatin1Char('/'); }

    QTemporaryDir dir;
    RealTime time;
    link::QtSerialTransport serial;
    link::QtUdpTransport udp;
    RecordingNotifier notifier;

private:
    std::unique_ptr<core::Core> core_;
};

// What Link::sendFrame puts on the wire for a payload given in hex.
QByteArray framed(const char *payloadHex);

// The options of a rig in one language, with Sys.ini as it stands before the start.
inline CoreRig::Options inLanguage(bool english, const QByteArray &sysIni = QByteArray())
{
    CoreRig::Options options;
    options.english = english;
    options.sysIni = sysIni;
    return options;
}

}  // namespace tavenra::test
