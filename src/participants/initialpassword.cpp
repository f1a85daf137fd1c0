#include "participants/initialpassword.h"

#include "base/error.h"
#include "participants/password.h"

#include <QFile>
#include <QSaveFile>

namespace tavenra::participants {

QString readInitialPassword(const QString &appDir)
{
    QFile f(appDir + QLatin1String(InitialPasswordFile));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString value = QString::fromUtf8(f.read(4096)).trimmed();
    return isHashed(value) ? value : QString();
}

void writeInitialPassword(const QString &appDir, const QString &password)
{
    const QString path = appDir + QLatin1String(InitialPasswordFile);
    QSaveFile out(path);
    const QByteArray line = hashPassword(password).toUtf8() + '\n';
    if (!out.open(QIODevice::WriteOnly) || out.write(line) != line.size() || !out.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

}  // namespace tavenra::participants
