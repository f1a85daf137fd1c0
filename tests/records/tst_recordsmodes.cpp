// records.db holds names and, for a named ballot, each person's answer: a file the console
// makes is its owner's alone, journals included, and an existing file keeps the mode it has.
#include "records/recorder.h"
#include "records/store.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/registry.h"

#include <QTest>

#include <sys/stat.h>

using namespace tavenra;

namespace {

// The permission bits of a file, -1 when it is not there.
int modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The umask of a usual desktop session, for the length of a test.
class UsualUmask {
public:
    UsualUmask() : saved_(::umask(022)) {}
    ~UsualUmask() { ::umask(saved_); }

private:
    mode_t saved_;
};

}  // namespace

class RecordsFileModeTest : public QObject {
    Q_OBJECT
private slots:
    void modes_data()
    {
        QTest::addColumn<QString>("before");  // "none", "damaged" or "records"
        QTest::addColumn<int>("beforeMode");
        QTest::addColumn<int>("expected");
        QTest::newRow("a new file") << QStringLiteral("none") << 0 << 0600;
        QTest::newRow("a new file in place of a damaged one")
            << QStringLiteral("damaged") << 0644 << 0600;
        QTest::newRow("an earlier file keeps its mode")
            << QStringLiteral("records") << 0640 << 0640;
        QTest::newRow("an earlier private file") << QStringLiteral("records") << 0600 << 0600;
    }
    void modes()
    {
        QFETCH(QString, before);
        QFETCH(int, beforeMode);
        QFETCH(int, expected);
        UsualUmask umask;
        test::CoreRig rig;
        const QString file = rig.file(QStringLiteral("records.db"));
        if (before == QLatin1String("damaged")) {
            test::writeFile(file, QByteArray("minutes of 4 March\n").repeated(300));
        } else if (before == QLatin1String("records")) {
            test::RecordingNotifier quiet;
            records::Store earlier(file, rig->language(), quiet, rig.time);
            records::Recorder recorder(earlier, rig.time);
            recorder.beginMeeting(QStringLiteral("yesterday"), false, {}, true);
            recorder.endMeeting();
        }
        if (beforeMode != 0)
            QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(beforeMode)) == 0);

        rig.units({3});
        rig->beginMeeting();
        rig->micPanel().toggleMic(3);
        rig->records().commit();
        QVERIFY(!rig->records().inMemory());
        QCOMPARE(modeOf(file), expected);
        // SQLite's journals, which hold the same rows until a checkpoint, take the file's mode.
        QCOMPARE(modeOf(file + QStringLiteral("-wal")), expected);
        QCOMPARE(modeOf(file + QStringLiteral("-shm")), expected);
        if (before == QLatin1String("damaged"))
            QCOMPARE(modeOf(rig.file(QStringLiteral("records-2026-03-05-090000.db"))), 0644);
    }
};

TAVENRA_TEST(RecordsFileModeTest)
#include "tst_recordsmodes.moc"
