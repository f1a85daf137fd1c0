/*
 * Makes the database with a CMake script and runs SQL on database files with the sqlite3 tool,
 * waiting up to 30 s for each child process. Tests normally get a copy of a single master file,
 * which spares them the script run.
 */
#include "support/mtdb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tavenra::test {

bool createDeliveredDatabase(const QString &dir)
{
    QProcess p;
    // CMake needs the -D definitions before -P for the script to see them.
    p.start(QStringLiteral(TAVENRA_CMAKE_COMMAND),
            {QStringLiteral("-DMTDB=%1/mt.mdb").arg(dir),
             QStringLiteral("-DSCHEMA=" TAVENRA_RESOURCES_DIR "/mt.sql"),
             QStringLiteral("-DSQLITE3=" TAVENRA_SQLITE3), QStringLiteral("-P"),
             QStringLiteral(TAVENRA_RESOURCES_DIR "/mtdb.cmake")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool copyDeliveredDatabase(const QString &dir)
{
    static QTemporaryDir made;
    // Runs once per process; a failure is remembered too, so later calls return false without
    // another try.
    static const bool ok = made.isValid() && createDeliveredDatabase(made.path());
    const QString target = dir + QStringLiteral("/mt.mdb");
    // QFile::copy does not overwrite, so an old target must go first.
    QFile::remove(target);
    return ok && QFile::copy(made.filePath(QStringLiteral("mt.mdb")), target) &&
           QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

QString sqlite(const QString &dir, const QString &statements)
{
    return sqliteFile(dir + QStringLiteral("/mt.mdb"), statements);
}

QString sqliteFile(const QString &file, const QString &statements)
{
    QProcess p;
    p.start(QStringLiteral(TAVENRA_SQLITE3), {file});
    p.write(statements.toUtf8());
    // Without end of input the tool would keep waiting for more statements.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("ERROR: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace tavenra::test
