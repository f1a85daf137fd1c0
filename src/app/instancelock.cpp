#include "app/instancelock.h"

#include <QCoreApplication>
#include <QDir>

namespace tavenra::app {

InstanceLock::InstanceLock(const QString &appDir)
    : folder_(appDir), lock_(appDir + QLatin1String(FileName))
{
    // The holder is alive as long as its process is: no age makes a lock stale.
    lock_.setStaleLockTime(0);
    acquired_ = lock_.tryLock(0);
}

QString InstanceLock::refusalText(bool english) const
{
    const QString folder = QDir::toNativeSeparators(folder_);
    return english ? QStringLiteral("Tavenra is already running in %1.").arg(folder)
                   : QStringLiteral("软件已在运行（%1）。").arg(folder);
}

QString programFolder(const QString &given)
{
    QString dir = given.isEmpty() ? QCoreApplication::applicationDirPath() : given;
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

}  // namespace tavenra::app
