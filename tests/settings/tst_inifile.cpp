#include "base/error.h"
#include "settings/datetime.h"
#include "settings/gbk.h"
#include "settings/inifile.h"
#include "settings/sysini.h"
#include "support/registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavenra;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// GBK bytes made by iconv(1), a writer that shares no code with ours.
QByteArray independentGbk(const QString &text)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-t"), QStringLiteral("GBK")});
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished(5000);
    return iconv.readAllStandardOutput();
}

// Runs work in a child process that may not write the folder: as root (which ignores
// permissions) the child drops to the unprivileged "nobody". Returns the child's status.
template <typename Work>
int inUnprivilegedChild(Work work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

}  // namespace

class IniFileTest : public QObject {
    Q_OBJECT
private slots:
    void chineseValuesAreGbkBothWays()
    {
        QTemporaryDir dir;
        LanguageState state;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        const QString title = QStringLiteral("第三届代表大会 表决");

        // Written by us: the bytes on disk are exactly what a GBK writer makes.
        settings::IniFile ini(path, state);
        ini.writeString(QStringLiteral("Vote"), QStringLiteral("VoteTitle"), title);
        QCOMPARE(readAll(path), "[Vote]\r\nVoteTitle=" + independentGbk(title) + "\r\n");

        // Written by another program in GBK: read back as the same text.
        writeAll(path, "[System]\r\nTitl=" + independentGbk(title) + "\r\n");
        QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("Titl"), QString()),
                 title);
    }

    void namesMatchWithoutCaseAndUnknownLinesStay()
    {
        QTemporaryDir dir;
        LanguageState state;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        const QByteArray before = "; kept comment\r\n[Other]\r\nfoo = bar baz\r\n\r\n"
                                  "[ONLINE]\r\nMICOL=0,1\r\nExtra=1\r\n\r\n[Tail]\r\nx=y\r\n";
        writeAll(path, before);
        settings::IniFile ini(path, state);
        QCOMPARE(ini.readString(QStringLiteral("online"), QStringLiteral("micol"), QString()),
                 QStringLiteral("0,1"));
        QCOMPARE(ini.readString(QStringLiteral("Other"), QStringLiteral("FOO"), QString()),
                 QStringLiteral("bar baz"));

        ini.writeString(QStringLiteral("Online"), QStringLiteral("MicOL"), QStringLiteral("0,3"));
        ini.writeString(QStringLiteral("online"), QStringLiteral("New"), QStringLiteral("v"));
        ini.writeString(QStringLiteral("Data"), QStringLiteral("Pass"), QString());
        QCOMPARE(readAll(path),
                 QByteArray("; kept comment\r\n[Other]\r\nfoo = bar baz\r\n\r\n"
                            "[ONLINE]\r\nMICOL=0,3\r\nExtra=1\r\nNew=v\r\n\r\n[Tail]\r\nx=y\r\n"
                            "\r\n[Data]\r\nPass=\r\n"));
    }

    void aFileWithoutFinalNewlineOrWithGarbageStillReads()
    {
        QTemporaryDir dir;
        LanguageState state;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        QByteArray garbage(4096, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 37) & 0xFF);
        writeAll(path, garbage + "\n[Language]\nsetlanguage=1");
        settings::IniFile ini(path, state);
        QCOMPARE(ini.readInteger(QStringLiteral("Language"), QStringLiteral("setlanguage"), 0), 1);
        ini.writeInteger(QStringLiteral("Language"), QStringLiteral("setlanguage"), 0);
        QVERIFY(readAll(path).startsWith(garbage));
        QCOMPARE(ini.readInteger(QStringLiteral("Language"), QStringLiteral("setlanguage"), 7), 0);
    }

    void integers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QByteArray("1") << 1;
        QTest::newRow("blanks") << QByteArray("  12 ") << 12;
        QTest::newRow("negative") << QByteArray("-3") << -3;
        QTest::newRow("hex") << QByteArray("0x1F") << 31;
        QTest::newRow("dollar hex") << QByteArray("$10") << 16;
        QTest::newRow("word") << QByteArray("one") << 42;
        QTest::newRow("trailing letters") << QByteArray("1a") << 42;
        QTest::newRow("empty") << QByteArray("") << 42;
        QTest::newRow("too large") << QByteArray("99999999999") << 42;
    }
    void integers()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        QTemporaryDir dir;
        LanguageState state;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        writeAll(path, "[Language]\r\nsetlanguage=" + value + "\r\n");
        QCOMPARE(settings::IniFile(path, state)
                     .readInteger(QStringLiteral("Language"), QStringLiteral("setlanguage"), 42),
                 expected);
    }

    void aFailedWriteLeavesTheOldFileAndNamesIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        const QByteArray before = "[Online]\r\nMicOL=0,1,2\r\n";
        writeAll(path, before);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);

        const int result = inUnprivilegedChild([&] {
            LanguageState state;
            state.UseEnglish = 1;
            settings::IniFile ini(path, state);
            try {
                ini.writeString(QStringLiteral("Online"), QStringLiteral("MicOL"),
                                QStringLiteral("0"));
            } catch (const Error &e) {
                return e.message().contains(path) &&
                               e.message().startsWith(QLatin1String("Cannot write"))
                           ? 0
                           : 2;
            }
            return 1;  // the write claimed success
        });
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        QCOMPARE(result, 0);
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Sys.ini")});
    }

    void sysIniDefaults_data()
    {
        QTest::addColumn<int>("english");
        QTest::addColumn<QStringList>("vote");
        QTest::newRow("Chinese") << 0
                                 << QStringList{QStringLiteral("表决内容"), QStringLiteral("赞成"),
                                                QStringLiteral("反对"), QStringLiteral("弃权")};
        QTest::newRow("English") << 1
                                 << QStringList{QStringLiteral("VoteTitle"),
                                                QStringLiteral("VoteContent1"),
                                                QStringLiteral("VoteContent2"),
                                                QStringLiteral("VoteContent3")};
    }
    void sysIniDefaults()
    {
        QFETCH(int, english);
        QFETCH(QStringList, vote);
        QTemporaryDir dir;
        LanguageState state;
        state.UseEnglish = quint8(english);
        settings::SysIni ini(dir.path() + QLatin1Char('/'), state);
        QCOMPARE(ini.language(), 0);
        QCOMPARE(ini.title(), QStringLiteral("xxxx"));
        QCOMPARE(ini.password(), QString());
        QCOMPARE(ini.micOL(), QStringLiteral("0"));
        QCOMPARE((QStringList{ini.voteTitle(), ini.voteContent(1), ini.voteContent(2),
                              ini.voteContent(3)}),
                 vote);
        QCOMPARE(ini.costIP(), QStringLiteral("192.168.1.100"));
        QCOMPARE(ini.costPort(), QStringLiteral("9090"));
        QVERIFY(!QFile::exists(ini.path()));  // reading never creates the file
    }

    void dateAndTimeText_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("morning") << QDateTime(QDate(2026, 3, 5), QTime(9, 7, 2))
                                 << QStringLiteral("2026-03-05 09:07:02");
        QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 15), QTime(21, 0, 0))
                                   << QStringLiteral("2026-12-15 21:00:00");
        QTest::newRow("midnight") << QDateTime(QDate(2026, 3, 5), QTime(0, 0, 0))
                                  << QStringLiteral("2026-03-05");
        QTest::newRow("last second of the year")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999))
            << QStringLiteral("2026-12-31 23:59:59");
        QTest::newRow("within midnight's second")
            << QDateTime(QDate(2026, 3, 5), QTime(0, 0, 0, 400)) << QStringLiteral("2026-03-05");
        QTest::newRow("just after") << QDateTime(QDate(2026, 3, 5), QTime(0, 0, 1))
                                    << QStringLiteral("2026-03-05 00:00:01");
    }
    void dateAndTimeText()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(QLocale::German));  // another regional format
        settings::SetDateFormat();
        QCOMPARE(settings::dateTimeText(when), text);
    }
};

TAVENRA_TEST(IniFileTest)
#include "tst_inifile.moc"
