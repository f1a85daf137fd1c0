#pragma once

#include <QLockFile>
#include <QString>

namespace tavenra::app {

// One console per program folder. A second one would bind the same UDP port (Linux would then
// hand each datagram to one of the two) and read, change and write the same Sys.ini behind
// the first one's back.
class InstanceLock {
public:
    static constexpr const char *FileName = "tavenra.lock";

    // Takes the folder's lock if no running console holds it; a lock left by a console that
    // ended without releasing it is taken over.
    explicit InstanceLock(const QString &appDir);

    bool acquired() const { return acquired_; }
    // Why the lock was not taken, in the folder's language: "already running", or a folder
    // where the lock file cannot be made (the console could not keep its files there either).
    QString refusalText(bool english) const;

private:
    QString folder_;
    QLockFile lock_;
    bool acquired_ = false;
    QLockFile::LockError error_ = QLockFile::NoError;
};

// The program folder, ending with '/': given, or the folder of the program file.
QString programFolder(const QString &given = QString());

}  // namespace tavenra::app
