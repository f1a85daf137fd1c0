#pragma once

#include "app/console.h"
#include "support/fakes.h"
#include "support/simprocess.h"
#include "support/simtransport.h"
#include "support/virtualtime.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace tavenra::test {

// Copies the program folder's picture (BMP/1.bmp, as the build delivers it) into appDir.
bool copyPicture(const QString &appDir);

// The real console on the real clock against tavenra-sim: a program folder laid out as the
// build delivers it, the simulator on a pseudo-terminal, and the console searching only
// that one port. Messages go to a recording notifier.
struct ConsoleRig {
    struct Options {
        QStringList simArguments;  // besides --pty
        bool startSim = true;      // false: no central unit answers
        bool database = true;
        QByteArray sysIni;  // Sys.ini before the start, when not empty
        // The console on a virtual clock (only without a simulator: a real device's replies
        // come on the real clock): its waits and the port search take no time.
        bool virtualTime = false;
    };

    ConsoleRig() : ConsoleRig(Options{}) {}
    explicit ConsoleRig(Options options);
    ~ConsoleRig();

    bool valid() const { return valid_; }
    // Runs the console's start-up (splash wait and search included).
    void start() { console->start(); }
    core::Core &core() { return console->core(); }
    QString appDir() const { return dir.path() + QLatin1Char('/'); }

    QTemporaryDir dir;
    VirtualTime time;
    SimProcess sim;
    RecordingNotifier notifier;
    std::unique_ptr<app::Console> console;

private:
    bool valid_ = false;
};

// The real console with its windows against the simulator's central unit in this process
// (SimTransport, both transports), on the virtual clock: for window tests that follow the
// protocol but not its pacing on the real clock. While the event loop turns (a QTRY_… wait,
// a qWait), the clock moves on to the next thing due at each turn, so the console's walks
// and the unit's replies happen in their order without taking their real time.
struct SimConsoleRig {
    struct Options {
        QStringList simArguments;  // the simulator's options
        bool database = true;
        QByteArray sysIni;  // Sys.ini before the start, when not empty
    };

    SimConsoleRig() : SimConsoleRig(Options{}) {}
    explicit SimConsoleRig(Options options);
    ~SimConsoleRig();

    bool valid() const { return valid_; }
    // Runs the console's start-up (splash wait and search included).
    void start() { console->start(); }
    core::Core &core() { return console->core(); }
    QString appDir() const { return dir.path() + QLatin1Char('/'); }

    QTemporaryDir dir;
    VirtualTime time;
    SimTransport sim{time};
    RecordingNotifier notifier;
    std::unique_ptr<app::Console> console;

private:
    QTimer clock_;
    bool valid_ = false;
};

}  // namespace tavenra::test
