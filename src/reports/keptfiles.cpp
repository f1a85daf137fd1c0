/*
 * Keeps an export from landing on the console's own files. keptFiles gathers the paths to protect
 * without checking that they exist; refusal works out where a write would really end and compares
 * that place with each of them, by path and then by file identity. The first match gives the
 * message, no match an empty string.
 */
#include "reports/keptfiles.h"

#include "conference/seatplanstore.h"
#include "participants/initialpassword.h"
#include "participants/participantdb.h"
#include "records/sealkey.h"
#include "settings/sysini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace tavenra::reports {

namespace {

// The path a write to file ends at: its symbolic links followed, as QSaveFile follows them
// (also to a file that does not exist yet).
QString target(const QString &file)
{
    QFileInfo info(file);
    // The limit ends the walk when links lead round in a circle.
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

// The same path however it is spelled: its folder's links and dots resolved.
QString samePath(const QString &path)
{
    const QFileInfo info(path);
    // The folder is resolved, not the file, because canonicalFilePath is empty for a file that
    // does not exist yet. With /a a link to /b, both /a/x and /b/x give /b/x.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

QStringList keptFiles(const QString &recordsFile, const QStringList &programFolders)
{
    QStringList kept;
    QStringList folders = programFolders;
    if (!recordsFile.isEmpty() && recordsFile != QLatin1String(":memory:")) {
        for (const char *suffix : {"", "-wal", "-shm"})
            kept << recordsFile + QLatin1String(suffix);
        folders.prepend(QFileInfo(recordsFile).absolutePath());
    }
    for (const QString &folder : folders) {
        const QString dir = QDir(folder).absolutePath() + QLatin1Char('/');
        kept << dir + QLatin1String(settings::SysIni::FileName)
             << participants::ParticipantDb::fileIn(dir)
             << dir + QLatin1String(participants::InitialPasswordFile)
             << dir + QLatin1String(records::SealKey::SecretFile)
             << dir + QLatin1String(records::SealKey::PublicFile)
             << conference::SeatPlanStore::fileIn(dir);
    }
    return kept;
}

QString refusal(const QString &file, const QStringList &kept, bool english)
{
    const QString written = target(file);
    const QString writtenPath = samePath(written);
    for (const QString &k : kept) {
        // The path test also covers a kept file not yet created, for which stat fails; the device
        // and inode test covers hard links.
        if (samePath(k) != writtenPath && !sameFile(written, k))
            continue;
        const QString shown = QDir::toNativeSeparators(file);
        const QString what = QDir::toNativeSeparators(QFileInfo(k).absoluteFilePath());
        // A single arg call fills both names in one pass, so a "%2" inside the first name is left
        // alone.
        return (english ? QStringLiteral("Not exported: %1 would overwrite %2, a file the "
                                         "console keeps. Choose another name.")
                        : QStringLiteral("未导出：%1 会覆盖软件自己的文件 %2，请换一个文件名。"))
            .arg(shown, what);
    }
    return QString();
}

}  // namespace tavenra::reports
