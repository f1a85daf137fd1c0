/*
 * Builds the ordered device list for a port search, either from a comma-separated setting or from
 * the devices Qt reports.
 */
#include "link/portlist.h"

#include <QSerialPortInfo>
#include <QtGlobal>

#include <algorithm>

namespace tavenra::link {

QStringList serialSearchList(const QString &environmentValue, QStringList machineDevices)
{
    QStringList list;
    // A value of only commas is not blank, so it gives an empty list with no fallback to the
    // machine's devices.
    if (!environmentValue.trimmed().isEmpty()) {
        for (const QString &item : environmentValue.split(QLatin1Char(','))) {
            const QString device = item.trimmed();
            if (!device.isEmpty())
                list << device;
        }
    } else {
        // Plain string order puts ttyUSB10 before ttyUSB2.
        std::sort(machineDevices.begin(), machineDevices.end());
        list = machineDevices;
    }
    if (list.size() > MaxSerialPorts)
        list = list.mid(0, MaxSerialPorts);
    return list;
}

QStringList serialSearchList()
{
    QStringList devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    return serialSearchList(qEnvironmentVariable("TAVENRA_SERIAL_PORTS"), devices);
}

}  // namespace tavenra::link
