/*
 * Drives one sqlite3 shell as a separate process whose open transaction holds the lock between
 * take() and release(). Both send their commands through say(), which waits for a marker word
 * printed after them.
 */
#include "support/heldfile.h"

#include <QElapsedTimer>

namespace tavenra::test {

HeldFile::~HeldFile()
{
    if (shell_.state() == QProcess::NotRunning)
        return;
    // End of input makes the shell exit, and its open transaction is rolled back; kill() is for a
    // shell that hangs.
    shell_.closeWriteChannel();
    if (!shell_.waitForFinished(5000)) {
        shell_.kill();
        shell_.waitForFinished(5000);
    }
}

bool HeldFile::take(bool readsToo)
{
    // A shell left from an earlier take() is used again.
    if (shell_.state() == QProcess::NotRunning) {
        shell_.start(QStringLiteral(TAVENRA_SQLITE3),
                     {QStringLiteral("-batch"), QStringLiteral("-init"),
                      QStringLiteral("/dev/null"), file_});
        if (!shell_.waitForStarted(5000))
            return false;
    }
    // A write in exclusive locking mode keeps every lock until the transaction ends.
    return say(QByteArray(".timeout 5000\n") +
                   (readsToo ? "pragma locking_mode = exclusive;\n"
                               "begin immediate;\n"
                               "update schema_version set version = version;\n"
                             : "begin immediate;\n") +
                   ".print taken\n",
               "taken");
}

bool HeldFile::release()
{
    // Normal locking mode lets go of the file only at the next access, hence the select.
    return say("commit;\npragma locking_mode = normal;\nselect count(*) from sqlite_master;\n"
               ".print free\n",
               "free");
}

bool HeldFile::say(const QByteArray &commands, const QByteArray &answer)
{
    // Drops old error output so that only this call's errors count.
    shell_.readAllStandardError();
    shell_.write(commands);
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains(answer + '\n') && clock.elapsed() < 10000) {
        shell_.waitForReadyRead(50);
        out += shell_.readAllStandardOutput();
    }
    const QByteArray errors = shell_.readAllStandardError();
    if (!errors.isEmpty())
        qWarning("sqlite3: %s", errors.constData());
    // The shell carries on after a failed statement and still prints the marker, so the marker
    // alone does not prove success.
    return out.contains(answer + '\n') && errors.isEmpty();
}

}  // namespace tavenra::test
