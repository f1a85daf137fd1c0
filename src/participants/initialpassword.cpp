#include "participants/initialpassword.h"

#include "base/atomicfile.h"
#include "base/error.h"
#include "participants/password.h"

#include <QFile>

namespace tavenra::participants {

QString readInitialPassword(const QString &appDir)
{
    QFile f(appDir + QLatin1String(InitialPasswordFile));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString value = QString::fromUtf8(f.read(4096)).trimmed();
    return storedForm(value) != StoredForm::Plain ? value : QString();
}

void storeInitialPasswordHash(const QString &appDir, const QString &hash)
{
    const QString path = appDir + QLatin1String(InitialPasswordFile);
    QString reason;
    if (hash.isEmpty())
        reason = QStringLiteral("the password could not be hashed");
    else if (writeFileAtomically(path, hash.toUtf8() + '\n', &reason))
        return;
    throw Error(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

void writeInitialPassword(const QString &appDir, const QString &password)
{
    storeInitialPasswordHash(appDir, hashPassword(password));
}

}  // namespace tavenra::participants
