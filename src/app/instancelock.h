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
    // "Already running", in the folder's language.
    QString refusalText(bool english) const;

private:
    QString folder_;
    QLockFile lock_;
    bool acquired_ = false;
};

// The program folder, ending with '/': given, or the folder of the program file.
QString programFolder(const QString &given = QString());

}  // namespace tavenra::app
