/*
 * Checks how INI files are read and written, mostly down to the byte. A typical test puts raw
 * bytes into a temporary folder, works on them through IniFile or SysIni, and compares the
 * returned text and the bytes left on disk with literals, so encoding, line ends and untouched
 * lines all count. Text encoding is also held against two outside references, the iconv command
 * and glibc's decoder. LanguageState is handed to each reader, and its UseEnglish field selects
 * the language of error messages and default texts. Qt Test runs a test once for each row that its
 * matching _data function adds.
 */
#include "base/error.h"
#include "settings/datetime.h"
#include "settings/gb18030.h"
#include "settings/inifile.h"
#include "settings/sysini.h"
#include "support/files.h"
#include "support/filesizelimit.h"
#include "support/registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <iconv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavenra;

namespace {

// GBK bytes made by iconv(1), a writer that shares no code with ours.
QByteArray independentGbk(const QString &text)
{
    // Closing the write channel tells iconv that its input has ended; without that it would wait
    // for more until the five seconds ran out. If the command cannot run, the result is empty and
    // the comparisons in chineseValuesAreGbkBothWays fail.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-t"), QStringLiteral("GBK")});
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished(5000);
    return iconv.readAllStandardOutput();
}

// One sequence read by glibc's own GBK decoder; false when GBK has no character for it.
bool glibcGbk(iconv_t cd, const QByteArray &bytes, QString *text)
{
    // One GBK character becomes at most three bytes of UTF-8, so 16 bytes cannot run out.
    char out[16];
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = out;
    size_t outLeft = sizeof out;
    // A call with null buffers puts the descriptor back into its initial state, so a sequence
    // rejected earlier has no effect on this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Invalid and incomplete sequences both return -1. The second test makes sure that the whole
    // sequence was consumed, not just its first byte.
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return false;
    *text = QString::fromUtf8(out, int(outPtr - out));
    return true;
}

// The seeds of the Sys.ini fuzz target: files of every odd shape.
QList<QByteArray> seedFiles()
{
    QList<QByteArray> seeds;
    // Sorting by name gives the same order on every run. A folder that is missing gives an empty
    // list, which memoryAndFileAgree catches with its minimum count.
    const QDir dir(QStringLiteral(TAVENRA_RESOURCES_DIR "/../tests/fuzz/sysini"));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
        seeds << test::readFile(dir.filePath(name));
    return seeds;
}

// Puts what the getters return into one list, so that two SysIni objects are compared by a single
// QCOMPARE. The language number becomes text to fit in, and the three vote contents are asked for
// as 1 to 3.
QStringList everyKey(const settings::SysIni &ini)
{
    return {QString::number(ini.language()),
            ini.title(),
            ini.password(),
            ini.micOL(),
            ini.voteTitle(),
            ini.voteContent(1),
            ini.voteContent(2),
            ini.voteContent(3),
            ini.costIP(),
            ini.costPort()};
}

// Runs work in a child process that may not write the folder: as root (which ignores
// permissions) the child drops to the unprivileged "nobody". Returns the child's status.
template <typename Work>
int inUnprivilegedChild(Work work)
{
    // The child ends through _exit, which runs no exit handlers and no destructors of the parent's
    // objects. A normal exit could flush copied output twice.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to go first: once the process has given up root through setuid, it may no
        // longer change its group. Status 99 means that the drop failed, so it cannot be mistaken
        // for a result of work, which uses 0 to 2.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status; 98 stands for that case.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

}  // namespace

// Tests that touch the disk make their own QTemporaryDir, so no file passes from one test or row
// to the next.
class IniFileTest : public QObject {
    Q_OBJECT
private slots:
    // A value that holds a line break would end its line, and what follows would read as
    // other keys: "T", newline, "[Data]", newline, "Pass=x" in the vote title would set the
    // login password. The writer refuses it, names the file, and leaves the file as it was.
    void lineBreaksNeverReachTheFile_data()
    {
        // The rows break the line through each of the three strings writeString takes: value, key
        // and section. All of them aim at the Pass key of the [Data] section, which the test then
        // reads back.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString vote = QStringLiteral("Vote");
        const QString title = QStringLiteral("VoteTitle");
        QTest::newRow("LF") << vote << title << QStringLiteral("T\n[Data]\nPass=x");
        QTest::newRow("CR LF") << vote << title << QStringLiteral("T\r\n[Data]\r\nPass=x");
        QTest::newRow("CR") << vote << title << QStringLiteral("T\r[Data]\rPass=x");
        QTest::newRow("NUL") << vote << title << QStringLiteral("T") + QChar(0) + "x";
        QTest::newRow("line break in a key") << vote << QStringLiteral("A\nPass") << "x";
        // Put between brackets, this name would give two headers, [Vote] and [Data], and the key
        // would land under the second.
        QTest::newRow("line break in a section")
            << QStringLiteral("Vote]\n[Data") << QStringLiteral("Pass") << "x";
    }
    void lineBreaksNeverReachTheFile()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        LanguageState state;
        // The check below looks for the English words "line break" in the message, so the language
        // has to be fixed first.
        state.UseEnglish = 1;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        const QByteArray before = "[Vote]\r\nVoteTitle=old\r\n[Data]\r\nPass=secret\r\n";
        test::writeFile(path, before);
        settings::IniFile ini(path, state);
        try {
            ini.writeString(section, key, value);
            QFAIL("a value with a line break was written");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(path) &&
                         e.message().contains(QLatin1String("line break")),
                     qPrintable(e.message()));
        }
        // Comparing the raw bytes, not the values, also shows that the refused call did not
        // rewrite the file in some equivalent form.
        QCOMPARE(test::readFile(path), before);
        // In memory the same.
        settings::IniFile memory = settings::IniFile::fromBytes(before, state);
        QVERIFY_THROWS_EXCEPTION(Error, memory.writeString(section, key, value));
        QCOMPARE(memory.bytes(), before);
        // What a one-line field makes of it is written, and stays one line.
        ini.writeString(QStringLiteral("Vote"), QStringLiteral("VoteTitle"),
                        settings::oneLine(value));
        // For the LF row oneLine gives "T [Data] Pass=x", which stays inside VoteTitle, so Pass
        // keeps its old value.
        QCOMPARE(ini.readString(QStringLiteral("Data"), QStringLiteral("Pass"), QString()),
                 QStringLiteral("secret"));
        // The file starts with four line feeds. VoteTitle already exists and is replaced in place,
        // so there must still be four.
        QCOMPARE(test::readFile(path).count('\n'), before.count('\n'));
    }

    void oneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        // Each break becomes one blank, and blanks are not merged: "a\n\nb" keeps two. CR LF
        // counts as a single break, while NUL vanishes without leaving a blank.
        QTest::newRow("untouched") << QStringLiteral("表决 一") << QStringLiteral("表决 一");
        QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a b");
        QTest::newRow("CR LF is one break") << QStringLiteral("a\r\nb") << QStringLiteral("a b");
        QTest::newRow("CR") << QStringLiteral("a\rb") << QStringLiteral("a b");
        QTest::newRow("two breaks") << QStringLiteral("a\n\nb") << QStringLiteral("a  b");
        QTest::newRow("NUL dropped")
            << QStringLiteral("a") + QChar(0) + "b" << QStringLiteral("ab");
    }
    void oneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(settings::oneLine(text), line);
    }

    // GB18030 reads every character GBK has exactly as glibc's GBK decoder reads it, every
    // single byte and every two-byte sequence.
    void gb18030ReadsEveryGbkTextAlike()
    {
        iconv_t cd = iconv_open("UTF-8", "GBK");
        QVERIFY(cd != iconv_t(-1));
        int compared = 0;
        for (int lead = 0; lead < 256; ++lead) {
            for (int trail = -1; trail < 256; ++trail) {
                // Lets through 128 single bytes (lead below 0x80 with trail -1) and 128 × 256
                // pairs. For example, 0x41 with trail 0 is skipped, because true differs from
                // false.
                if ((lead < 0x80) != (trail < 0))
                    continue;  // ASCII alone; other leads with a trail byte
                QByteArray bytes(1, char(lead));
                if (trail >= 0)
                    bytes.append(char(trail));
                QString gbk;
                // Pairs without a GBK character are passed over, since GB18030 may well define
                // them.
                if (!glibcGbk(cd, bytes, &gbk))
                    continue;
                ++compared;
                if (settings::fromGb18030(bytes) != gbk)
                    QFAIL(qPrintable(QStringLiteral("%1 reads differently")
                                         .arg(QString::fromLatin1(bytes.toHex(' ')))));
            }
        }
        iconv_close(cd);
        // If the reference decoder rejected nearly everything, the loop would compare next to
        // nothing and still pass; this minimum prevents that.
        QVERIFY2(compared > 21000, qPrintable(QString::number(compared)));
        // The euro sign of the Windows code page, a lone byte GB18030 leaves undefined.
        QCOMPARE(settings::fromGb18030("\x80"), QStringLiteral("€"));
    }

    // Characters GBK cannot hold survive: read, written, and left alone on other lines.
    void charactersBeyondGbkSurvive()
    {
        QTemporaryDir dir;
        LanguageState state;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        // U+1F600 in four bytes, a stray byte, and an unpaired lead byte at a line's end.
        const QByteArray before = "[Vote]\r\nVoteTitle=\x94\x39\xFC\x36 \xB1\xED\r\n"
                                  "VoteContent1=a\xFF\x80z\r\nVoteContent2=\xB1\r\n";
        test::writeFile(path, before);
        settings::IniFile ini(path, state);
        // The four-byte character and the two-byte B1 ED sit in one value, so the decoder must
        // switch between lengths in the middle of the text.
        QCOMPARE(ini.readString(QStringLiteral("Vote"), QStringLiteral("VoteTitle"), QString()),
                 QStringLiteral("😀 表"));
        // The byte FF has no character and becomes U+FFFD, while 80 becomes the euro sign; the
        // letters on either side are not swallowed.
        QCOMPARE(ini.readString(QStringLiteral("Vote"), QStringLiteral("VoteContent1"), QString()),
                 QStringLiteral("a\uFFFD€z"));
        ini.writeString(QStringLiteral("Online"), QStringLiteral("MicOL"), QStringLiteral("0,1"));
        // The old bytes must come first and unchanged, including FF and the lone B1. Decoding and
        // encoding the whole file again would lose them, because U+FFFD does not lead back to the
        // original byte. The new section follows after one blank line.
        QCOMPARE(test::readFile(path), before + "\r\n[Online]\r\nMicOL=0,1\r\n");
        ini.writeString(QStringLiteral("Vote"), QStringLiteral("VoteContent3"),
                        QStringLiteral("𠀀 ✓ 😀"));
        // These three characters lie outside GBK, so each is written as four bytes; the plain
        // blanks between them show where each group ends.
        QVERIFY(test::readFile(path).contains("VoteContent3=\x95\x32\x82\x36 \x81\x37\xBD\x37 "
                                              "\x94\x39\xFC\x36\r\n"));
        QCOMPARE(ini.readString(QStringLiteral("Vote"), QStringLiteral("VoteContent3"), QString()),
                 QStringLiteral("𠀀 ✓ 😀"));
    }

    // The parser in memory (what the fuzz target runs) and on disk agree on every seed of
    // the fuzz corpus: the same values read, the same bytes after the same writes.
    void memoryAndFileAgree()
    {
        const QList<QByteArray> seeds = seedFiles();
        // Guards against a wrong or empty folder, with which the loop would run zero times and
        // prove nothing.
        QVERIFY(seeds.size() >= 10);
        for (const QByteArray &seed : seeds) {
            QTemporaryDir dir;
            LanguageState state;
            const QString appDir = dir.path() + QLatin1Char('/');
            test::writeFile(appDir + QStringLiteral("Sys.ini"), seed);
            settings::SysIni onDisk(appDir, state);
            settings::SysIni inMemory(settings::IniFile::fromBytes(seed, state), state);
            // Compared once before writing, so that a difference in reading is not hidden by the
            // values set below.
            QCOMPARE(everyKey(inMemory), everyKey(onDisk));
            for (settings::SysIni *ini : {&onDisk, &inMemory}) {
                ini->setMicOL(QStringLiteral("0,1,2"));
                ini->setVoteTitle(QStringLiteral("表决 😀"));
                ini->setPassword(QStringLiteral("$argon2id$x"));
                ini->setLanguage(1);
            }
            // Equal values could still hide different line ends, blank lines or key order, so the
            // bytes are compared too.
            QCOMPARE(inMemory.file().bytes(), test::readFile(onDisk.path()));
            QCOMPARE(everyKey(inMemory), everyKey(onDisk));
        }
    }

    void chineseValuesAreGbkBothWays()
    {
        QTemporaryDir dir;
        LanguageState state;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        const QString title = QStringLiteral("第三届代表大会 表决");

        // Written by us: the bytes on disk are exactly what a GBK writer makes.
        settings::IniFile ini(path, state);
        // The file does not exist yet: the first write creates it, and no blank line comes before
        // the first section.
        ini.writeString(QStringLiteral("Vote"), QStringLiteral("VoteTitle"), title);
        QCOMPARE(test::readFile(path), "[Vote]\r\nVoteTitle=" + independentGbk(title) + "\r\n");

        // Written by another program in GBK: read back as the same text.
        test::writeFile(path, "[System]\r\nTitl=" + independentGbk(title) + "\r\n");
        // The same object sees text that was put on disk after its own write, so it must look at
        // the file again and not rely on what it wrote.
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
        test::writeFile(path, before);
        settings::IniFile ini(path, state);
        QCOMPARE(ini.readString(QStringLiteral("online"), QStringLiteral("micol"), QString()),
                 QStringLiteral("0,1"));
        QCOMPARE(ini.readString(QStringLiteral("Other"), QStringLiteral("FOO"), QString()),
                 QStringLiteral("bar baz"));

        // Three places for a write: MicOL exists, so only its value changes and the spelling MICOL
        // stays; New goes after the section's last key, before the blank line ahead of [Tail];
        // [Data] is missing and is added at the end. The null string is written as an empty value,
        // "Pass=".
        ini.writeString(QStringLiteral("Online"), QStringLiteral("MicOL"), QStringLiteral("0,3"));
        ini.writeString(QStringLiteral("online"), QStringLiteral("New"), QStringLiteral("v"));
        ini.writeString(QStringLiteral("Data"), QStringLiteral("Pass"), QString());
        QCOMPARE(test::readFile(path),
                 QByteArray("; kept comment\r\n[Other]\r\nfoo = bar baz\r\n\r\n"
                            "[ONLINE]\r\nMICOL=0,3\r\nExtra=1\r\nNew=v\r\n\r\n[Tail]\r\nx=y\r\n"
                            "\r\n[Data]\r\nPass=\r\n"));
    }

    void aFileWithoutFinalNewlineOrWithGarbageStillReads()
    {
        QTemporaryDir dir;
        LanguageState state;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        // Since 37 is odd, i * 37 modulo 256 runs through all 256 byte values before repeating.
        // The 4096 bytes therefore hold each value 16 times, NUL, CR, LF, brackets and equals
        // signs among them.
        QByteArray garbage(4096, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 37) & 0xFF);
        test::writeFile(path, garbage + "\n[Language]\nsetlanguage=1");
        settings::IniFile ini(path, state);
        // The fallback differs from the stored value, so 1 can only come from the file. The read
        // after the write uses 7 against 0 for the same reason.
        QCOMPARE(ini.readInteger(QStringLiteral("Language"), QStringLiteral("setlanguage"), 0), 1);
        ini.writeInteger(QStringLiteral("Language"), QStringLiteral("setlanguage"), 0);
        QVERIFY(test::readFile(path).startsWith(garbage));
        QCOMPARE(ini.readInteger(QStringLiteral("Language"), QStringLiteral("setlanguage"), 7), 0);
    }

    void integers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        // The fallback passed by the test is 42, so a row expecting 42 means that the text was not
        // accepted as a number. The whole value must fit: "1a" is refused, not read as 1. "0x1F"
        // gives 1 × 16 + 15 = 31, and 99999999999 is beyond the int limit of 2147483647.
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
        test::writeFile(path, "[Language]\r\nsetlanguage=" + value + "\r\n");
        QCOMPARE(settings::IniFile(path, state)
                     .readInteger(QStringLiteral("Language"), QStringLiteral("setlanguage"), 42),
                 expected);
    }

    void aFailedWriteLeavesTheOldFileAndNamesIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        const QByteArray before = "[Online]\r\nMicOL=0,1,2\r\n";
        test::writeFile(path, before);
        // Mode 0555 lets the child enter the folder but not create files in it. The file itself is
        // made writable for everyone, so a writer that overwrote it in place would succeed and the
        // test would fail.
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
                // An exception cannot cross into the parent process, so the outcome travels as an
                // exit status: 0 for the right message, 2 for a wrong one.
                return e.message().contains(path) &&
                               e.message().startsWith(QLatin1String("Cannot write"))
                           ? 0
                           : 2;
            }
            return 1;  // the write claimed success
        });
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        // Checked only once the folder is writable again: a failing QCOMPARE leaves the function
        // at once, and an ordinary user could not then delete the temporary folder's content.
        QCOMPARE(result, 0);
        QCOMPARE(test::readFile(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Sys.ini")});
    }

    // A write cut short part-way (a disk filling up) never replaces the file with what made
    // it, and says why; several keys written together arrive all together.
    void aWriteCutShortLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        const QByteArray before = "[Online]\r\nMicOL=0,1,2\r\n";
        test::writeFile(path, before);
        LanguageState english;
        english.UseEnglish = 1;
        settings::IniFile ini(path, english);
        // Stays empty if nothing is thrown, which makes the comparison of the message below fail.
        QString message;
        {
            // The old file has 23 bytes, so the limit is 31. The new text needs 65, of which the
            // [Online] section alone takes 37, so the write breaks off inside that section. The
            // block ends the limit's lifetime before the second attempt.
            const test::FileSizeLimit limit(before.size() + 8);
            try {
                ini.writeStrings({{QStringLiteral("Online"), QStringLiteral("MicOL"),
                                   QStringLiteral("0,1,2,3,4,5,6,7,8,9")},
                                  {QStringLiteral("Vote"), QStringLiteral("VoteTitle"),
                                   QStringLiteral("Budget")}});
            } catch (const Error &e) {
                message = e.message();
            }
        }
        QCOMPARE(message, QStringLiteral("Cannot write file %1: File too large").arg(path));
        QCOMPARE(test::readFile(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Sys.ini")});

        // The same write without the limit succeeds on the same object, so the failed attempt left
        // nothing behind that blocks it.
        ini.writeStrings(
            {{QStringLiteral("Online"), QStringLiteral("MicOL"),
              QStringLiteral("0,1,2,3,4,5,6,7,8,9")},
             {QStringLiteral("Vote"), QStringLiteral("VoteTitle"), QStringLiteral("Budget")}});
        QCOMPARE(test::readFile(path), QByteArray("[Online]\r\nMicOL=0,1,2,3,4,5,6,7,8,9\r\n"
                                                  "\r\n[Vote]\r\nVoteTitle=Budget\r\n"));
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
        // The folder is empty, so every getter has to fall back on its default. Of the texts
        // compared here, only the four vote texts change with the language.
        settings::SysIni ini(dir.path() + QLatin1Char('/'), state);
        QCOMPARE(ini.language(), 0);
        QCOMPARE(ini.title(), QStringLiteral("xxxx"));
        QCOMPARE(ini.password(), QString());
        QCOMPARE(ini.micOL(), QStringLiteral("0"));
        // The extra parentheses keep the macro from taking the commas inside the braces as
        // separators between its arguments.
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
        // Fractions of a second are cut off, not rounded: 999 milliseconds do not carry the text
        // into the next year.
        QTest::newRow("last second of the year")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999))
            << QStringLiteral("2026-12-31 23:59:59");
        // The time is left out for the whole first second of the day, so 400 milliseconds past
        // midnight still gives the date alone, while one full second brings the time back.
        QTest::newRow("within midnight's second")
            << QDateTime(QDate(2026, 3, 5), QTime(0, 0, 0, 400)) << QStringLiteral("2026-03-05");
        QTest::newRow("just after") << QDateTime(QDate(2026, 3, 5), QTime(0, 0, 1))
                                    << QStringLiteral("2026-03-05 00:00:01");
    }
    void dateAndTimeText()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        // Set before useFixedFormats, so the expected text must come out despite a default locale
        // that orders and separates dates differently. The default holds for the whole process,
        // not just this row.
        QLocale::setDefault(QLocale(QLocale::German));  // another regional format
        settings::useFixedFormats();
        QCOMPARE(settings::dateTimeText(when), text);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file:
// its generated code must be compiled together with the definition.
TAVENRA_TEST(IniFileTest)
#include "tst_inifile.moc"
