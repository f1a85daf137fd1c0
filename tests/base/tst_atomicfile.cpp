// A file made only where there is none: whole, the owner's alone, and never over another.
#include "base/atomicfile.h"
#include "support/files.h"
#include "support/readonly.h"
#include "support/registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tavenra;

class CreateFileTest : public QObject {
    Q_OBJECT
private slots:
    void makesANewFilePrivately()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tavenra.key"));
        // The mask is process-wide and would hide a wrong mode: under 022, a file created with
        // 0644 or 0666 comes out the same. It is cleared for the one call and put back before the
        // first check, because a failing QVERIFY2 returns from the slot at once.
        const mode_t mask = ::umask(0);
        QString reason;
        // Starts at the opposite of the expected answer, so a call that leaves the flag untouched
        // fails the test.
        bool existed = true;
        const bool made = createFileAtomically(file, "secret\n", &reason, &existed);
        ::umask(mask);
        QVERIFY2(made, qPrintable(reason));
        QVERIFY(!existed);
        QCOMPARE(test::readFile(file), QByteArray("secret\n"));
        struct stat s {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &s), 0);
        // 07777 drops the file type bits and keeps the permissions with setuid, setgid and sticky,
        // so nothing beyond owner read and write passes.
        QCOMPARE(s.st_mode & 07777, mode_t(0600));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"tavenra.key"});
    }

    // Another program made the file a moment before: its file stays.
    void neverReplacesAFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tavenra.key"));
        test::writeFile(file, "made by another program\n");
        QString reason;
        bool existed = false;
        QVERIFY(!createFileAtomically(file, "secret\n", &reason, &existed));
        QVERIFY(existed);
        QCOMPARE(test::readFile(file), QByteArray("made by another program\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"tavenra.key"});
    }

    void aFolderThatRefusesIsTold()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tavenra.key"));
        QString reason;
        bool existed = true;
        {
            // The guard lives for this block alone and is gone before the folder is listed and
            // removed.
            test::ReadOnlyPath readOnly(dir.path());
            QVERIFY(!createFileAtomically(file, "secret\n", &reason, &existed));
        }
        // A refusing folder must not look like a file that was already there.
        QVERIFY(!existed);
        QVERIFY(!reason.isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
};

TAVENRA_TEST(CreateFileTest)
#include "tst_atomicfile.moc"
