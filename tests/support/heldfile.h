#pragma once

#include <QProcess>
#include <QString>

namespace tavenra::test {

// Another program holding an SQLite file for writing, as the sqlite3 shell does it (a
// person's "begin immediate", a backup): from take() until release() or the end of the guard.
class HeldFile {
public:
    explicit HeldFile(const QString &file) : file_(file) {}
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    // True once the shell holds the file's write lock (it waits up to 5 s for a writer to
    // finish). readsToo: it also shuts readers out (exclusive locking mode).
    bool take(bool readsToo = false);
    // True once the shell has let go.
    bool release();

private:
    bool say(const QByteArray &commands, const QByteArray &answer);

    QString file_;
    QProcess shell_;
};

}  // namespace tavenra::test
