/*
 * Holds a lock file in the program folder for as long as the lock object lives, and words the
 * refusal when it cannot be taken. programFolder supplies the path in the form the constructor
 * needs. The constructor keeps the outcome, from which refusalText later picks its message.
 */
#include "app/instancelock.h"

#include <QCoreApplication>
#include <QDir>

namespace tavenra::app {

// appDir must end with '/', as the file name is appended directly: "/opt/x/" gives
// "/opt/x/tavenra.lock".
InstanceLock::InstanceLock(const QString &appDir)
    : folder_(appDir), lock_(appDir + QLatin1String(FileName))
{
    // The holder is alive as long as its process is: no age makes a lock stale.
    lock_.setStaleLockTime(0);
    // A zero timeout makes a single attempt, so start-up never waits for the other holder.
    acquired_ = lock_.tryLock(0);
    error_ = lock_.error();
}

QString InstanceLock::refusalText(bool english) const
{
    const QString folder = QDir::toNativeSeparators(folder_);
    switch (error_) {
    case QLockFile::LockFailedError:
        return english ? QStringLiteral("Tavenra is already running in %1.").arg(folder)
                       : QStringLiteral("软件已在运行（%1）。").arg(folder);
    case QLockFile::PermissionError:
        return english ? QStringLiteral("The program folder %1 cannot be written: the lock file "
                                        "%2 cannot be made there, and the console keeps its "
                                        "settings, participants and meeting records in that "
                                        "folder. Run the console as the user that owns the "
                                        "folder, or give that user write access to it.")
                             .arg(folder, QLatin1String(FileName))
                       : QStringLiteral("程序文件夹 %1 不能写入：无法在其中建立锁文件 %2，"
                                        "而控制台的设置、人员名单和会议记录都保存在这个文件夹中。"
                                        "请以拥有该文件夹的用户运行控制台，或让该用户可以写入它。")
                             .arg(folder, QLatin1String(FileName));
    default:
        // Both languages share one argument order; the Chinese text just places %2 before %1.
        return english ? QStringLiteral("The lock file %1 cannot be made in the program folder "
                                        "%2.")
                             .arg(QLatin1String(FileName), folder)
                       : QStringLiteral("无法在程序文件夹 %2 中建立锁文件 %1。")
                             .arg(QLatin1String(FileName), folder);
    }
}

QString programFolder(const QString &given)
{
    QString dir = given.isEmpty() ? QCoreApplication::applicationDirPath() : given;
    // cleanPath drops a trailing slash except for the root, hence the test below: "/opt/x/../y/"
    // becomes "/opt/y", then "/opt/y/", while "/" stays "/".
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

}  // namespace tavenra::app
