/*
 * Builds the consoles the tests run against. Both rigs first lay out a temporary program folder,
 * then fill in the console's options and create the console, which stays idle until start() is
 * called. If a step before that fails, the constructor returns early with valid() false and
 * console null, so a test must check valid() before it calls start() or core().
 */
#include "support/consolerig.h"

#include "support/mtdb.h"

#include <QDir>
#include <QFile>

namespace tavenra::test {

namespace {

// The program folder as the build delivers it: the picture, the database, Sys.ini if given.
bool layOut(const QTemporaryDir &dir, bool database, const QByteArray &sysIni)
{
    if (!copyPicture(dir.path()))
        return false;
    if (database && !copyDeliveredDatabase(dir.path()))
        return false;
    if (!sysIni.isEmpty()) {
        QFile f(dir.filePath(QStringLiteral("Sys.ini")));
        // A short write counts as a failure too, so no test runs on half a Sys.ini.
        if (!f.open(QIODevice::WriteOnly) || f.write(sysIni) != sysIni.size())
            return false;
    }
    return true;
}

}  // namespace

bool copyPicture(const QString &appDir)
{
    const QDir target(appDir);
    // QFile::copy creates no folders, so BMP must exist first. It also does not overwrite: a
    // second call for the same folder returns false.
    target.mkpath(QStringLiteral("BMP"));
    return QFile::copy(QStringLiteral(TAVENRA_APPDIR "/BMP/1.bmp"),
                       target.filePath(QStringLiteral("BMP/1.bmp")));
}

ConsoleRig::ConsoleRig(Options options)
{
    if (!layOut(dir, options.database, options.sysIni))
        return;
    app::ConsoleOptions consoleOptions;
    consoleOptions.appDir = dir.path();
    consoleOptions.serialPortsGiven = true;
    consoleOptions.notifier = &notifier;
    if (options.virtualTime) {
        // Virtual time together with the simulator process is refused, and the rig stays invalid.
        if (options.startSim)
            return;
        consoleOptions.time = &time;
    }
    if (options.startSim) {
        if (!sim.start(QStringList{QStringLiteral("--pty")} + options.simArguments))
            return;
        consoleOptions.serialPorts = {sim.ptyPath()};
    }
    console = std::make_unique<app::Console>(consoleOptions);
    valid_ = true;
}

ConsoleRig::~ConsoleRig() = default;

SimConsoleRig::SimConsoleRig(Options options) : sim(time, options.simArguments)
{
    if (!sim.valid() || !layOut(dir, options.database, options.sysIni))
        return;
    app::ConsoleOptions consoleOptions;
    consoleOptions.appDir = dir.path();
    consoleOptions.serialPorts = {SimTransport::device()};
    consoleOptions.serialPortsGiven = true;
    consoleOptions.notifier = &notifier;
    consoleOptions.time = &time;
    consoleOptions.serial = &sim.serial();
    consoleOptions.udp = &sim.udp();
    console = std::make_unique<app::Console>(consoleOptions);
    // A timer of 0 ms fires at each turn of the event loop, so virtual time stands still while a
    // test does not let the loop run.
    QObject::connect(&clock_, &QTimer::timeout, &clock_, [this] { time.step(); });
    clock_.start(0);
    valid_ = true;
}

SimConsoleRig::~SimConsoleRig()
{
    // The console goes first; the clock and the unit it uses after it.
    clock_.stop();
    console.reset();
}

}  // namespace tavenra::test
