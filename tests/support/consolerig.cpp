/*
 * Fills the temporary program folder first, then builds the console over it. A step that fails
 * returns early, leaving console null and valid() false, so check valid() before start() or
 * core(), which dereference console.
 */
#include "support/consolerig.h"

#include "support/mtdb.h"

#include <QDir>
#include <QFile>

namespace tavenra::test {

ConsoleRig::ConsoleRig(Options options)
{
    QDir().mkpath(dir.filePath(QStringLiteral("BMP")));
    if (!QFile::copy(QStringLiteral(TAVENRA_APPDIR "/BMP/1.bmp"),
                     dir.filePath(QStringLiteral("BMP/1.bmp"))))
        return;
    if (options.database && !copyDeliveredDatabase(dir.path()))
        return;
    if (!options.sysIni.isEmpty()) {
        QFile f(dir.filePath(QStringLiteral("Sys.ini")));
        if (!f.open(QIODevice::WriteOnly) || f.write(options.sysIni) != options.sysIni.size())
            return;
    }
    app::ConsoleOptions consoleOptions;
    consoleOptions.appDir = dir.path();
    consoleOptions.serialPortsGiven = true;
    consoleOptions.notifier = &notifier;
    if (options.virtualTime) {
        if (options.startSim)
            return;
        consoleOptions.time = &time;
    }
    if (options.startSim) {
        if (!sim.start(QStringList{QStringLiteral("--pty")} + options.simArguments))
            return;
        // The path is taken only after sim.start() has succeeded.
        consoleOptions.serialPorts = {sim.ptyPath()};
    }
    console = std::make_unique<app::Console>(consoleOptions);
    valid_ = true;
}

// Members go in reverse order, so console is destroyed before the notifier and clock it was given
// pointers to.
ConsoleRig::~ConsoleRig() = default;

}  // namespace tavenra::test
