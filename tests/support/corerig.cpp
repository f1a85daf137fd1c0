/*
 * Fills a temporary program folder with a database copy and a Sys.ini before building a Core on
 * it. If either cannot be made, qFatal ends the process. The clock, transports and notifier belong
 * to the rig and are only lent to the Core, so a restart can replace the Core while they live on.
 */
#include "support/corerig.h"

#include "link/frame.h"
#include "support/mtdb.h"

#include <QFile>
#include <QTest>

namespace tavenra::test {

CoreRig::CoreRig(Options options)
{
    if (options.database && !copyDeliveredDatabase(dir.path()))
        qFatal("the delivered participant database could not be made");
    QByteArray ini = options.sysIni;
    // Text that already has a [Language] section is left as given, and the english option then has
    // no effect.
    if (!ini.contains("[Language]"))
        ini.prepend(options.english ? "[Language]\r\nsetlanguage=1\r\n"
                                    : "[Language]\r\nsetlanguage=0\r\n");
    QFile f(file(QStringLiteral("Sys.ini")));
    if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
        qFatal("Sys.ini could not be written");
    // QFile buffers writes, so closing hands the bytes to the system before Core is given the
    // folder.
    f.close();
    if (options.serialOpen)
        serial.open(QStringLiteral("/dev/fake"));
    core::CoreOptions coreOptions;
    coreOptions.appDir = appDir();
    coreOptions.serialPorts = options.ports;
    options_ = coreOptions;
    core_ = std::make_unique<core::Core>(coreOptions, serial, udp, notifier, time);
}

CoreRig::~CoreRig() = default;

void CoreRig::restart()
{
    // The old Core is destroyed before the new one is made, so two never share the transports and
    // clock.
    core_->shutDown();
    core_.reset();
    if (!serial.isOpen())
        serial.open(QStringLiteral("/dev/fake"));
    core_ = std::make_unique<core::Core>(options_, serial, udp, notifier, time);
}

QByteArray CoreRig::take()
{
    const QByteArray w = serial.writtenData();
    serial.clearWritten();
    return w;
}

void CoreRig::units(std::initializer_list<int> addresses)
{
    std::vector<quint8> list;
    for (int a : addresses)
        list.push_back(quint8(a));
    core_->micPanel().restore(list);
}

void CoreRig::answerProbes()
{
    // Only a write that is exactly the framed probe is answered. The reply waits on the virtual
    // clock, so it comes once 20 ms pass there; its bytes 01 00 0C are version 1.0.12.
    serial.onWrite = [this](const QByteArray &bytes) {
        if (bytes == link::envelope(QByteArray::fromHex("180700")))
            time.post(20, [this] { receiveHex("FE18000701000C"); });
    };
}

LiveCoreRig::LiveCoreRig(bool english)
{
    if (!copyDeliveredDatabase(dir.path()))
        qFatal("the delivered participant database could not be made");
    QFile f(dir.filePath(QStringLiteral("Sys.ini")));
    const QByteArray ini =
        english ? "[Language]\r\nsetlanguage=1\r\n" : "[Language]\r\nsetlanguage=0\r\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
        qFatal("Sys.ini could not be written");
    f.close();
    core::CoreOptions options;
    options.appDir = appDir();
    core_ = std::make_unique<core::Core>(options, serial, udp, notifier, time);
}

LiveCoreRig::~LiveCoreRig() = default;

QByteArray framed(const char *payloadHex)
{
    return link::envelope(QByteArray::fromHex(payloadHex));
}

}  // namespace tavenra::test
