/*
 * Picks a free dated name, renames the file to it, then lets the companions follow; the file's own
 * rename alone decides the result.
 */
#include "base/asidefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavenra {

QString moveAside(const QString &file, const QDateTime &when,
                  std::initializer_list<const char *> companions)
{
    const QFileInfo info(file);
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const auto taken = [&](const QString &name) {
        if (QFileInfo::exists(name))
            return true;
        // QFile::rename never overwrites, so a leftover companion under the new name would keep
        // ours from moving.
        for (const char *suffix : companions) {
            if (QFileInfo::exists(name + QLatin1String(suffix)))
                return true;
        }
        return false;
    };
    QString aside;
    for (int n = 1;; ++n) {
        // For a.b.db the base is a.b and the suffix db; the third try gives
        // a.b-2026-03-05-090000-3.db.
        aside = info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + stamp +
                                    (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) +
                                    QLatin1Char('.') + info.suffix());
        if (!taken(aside))
            break;
    }
    // The file goes first: if it cannot move, its companions stay beside it.
    if (!QFile::rename(file, aside))
        return QString();
    for (const char *suffix : companions) {
        const QString companion = file + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            QFile::rename(companion, aside + QLatin1String(suffix));
    }
    return aside;
}

}  // namespace tavenra
