// Camera pass-through, tracking store and video matrix messages of the simulated central unit.
#include "centralunit.h"

#include "hex.h"

void CentralUnit::addCameraOptions(QCommandLineParser &parser) { Q_UNUSED(parser); }

bool CentralUnit::applyCameraOptions(const QCommandLineParser &parser, QString *error)
{
    Q_UNUSED(parser);
    Q_UNUSED(error);
    return true;
}

void CentralUnit::handleCameraFrame(const QByteArray &payload)
{
    emit line(QStringLiteral("CAMERA %1").arg(hex(payload)));
}

void CentralUnit::handleVideo(const QByteArray &message)
{
    emit line(QStringLiteral("VIDEO %1").arg(hex(message)));
}
