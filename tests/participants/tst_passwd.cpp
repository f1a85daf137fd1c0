/*
 * Runs the password tool as a separate process and checks its exit code, what it shows and what it
 * leaves in a fresh temporary folder. Input comes from a pipe in one test and from a
 * pseudo-terminal in the other two. What was stored is read back through the participants
 * functions and matched against the password. The terminal tests keep a handle of their own on the
 * slave side, through which they read the echo flag that the tool changes. They work in step with
 * the tool: a prompt has to appear before the answer to it is written.
 */
#include "participants/initialpassword.h"
#include "participants/password.h"
#include "support/pty.h"
#include "support/registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace tavenra;

namespace {

QString initialFile(const QTemporaryDir &dir)
{
    // InitialPasswordFile is a bare file name; filePath() puts the separator in.
    return dir.filePath(QLatin1String(participants::InitialPasswordFile));
}

// What the terminal showed, up to and with needle (or all of it after ms).
QByteArray readUntil(test::Pty &pty, const QByteArray &needle, int ms)
{
    // The search covers everything collected so far, so a needle split between two reads is still
    // found. The clock is looked at between reads, so the wait can exceed ms by the length of one
    // read. After a timeout the result simply lacks needle, which the callers check for.
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    while (!seen.contains(needle) && clock.elapsed() < ms)
        seen += pty.read(1, 50);
    return seen;
}

// A terminal as a shell leaves it: lines, echo on. Returns an open handle of it (or -1).
int shellTerminal(const test::Pty &pty)
{
    // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test process,
    // which would then get the signals meant for the tool.
    const int slave = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY);
    termios t;
    if (slave < 0 || ::tcgetattr(slave, &t) != 0)
        return -1;
    // The flags are set explicitly because the tests compare the echo before and after, so the
    // starting state must be known. ICANON hands input over by lines: the newline at the end of a
    // written answer completes it.
    t.c_lflag |= ECHO | ECHOE | ECHOK | ICANON | ISIG;
    t.c_iflag |= ICRNL;
    // ONLCR turns a newline the tool prints into "\r\n" on the master side; the stop test searches
    // for exactly that pair.
    t.c_oflag |= OPOST | ONLCR;
    return ::tcsetattr(slave, TCSANOW, &t) == 0 ? slave : -1;
}

bool echoes(int terminal)
{
    // The settings are fetched from the terminal, so a change the tool made through its own
    // descriptor shows here. A failed query gives false, the same answer as echo switched off.
    termios t;
    return ::tcgetattr(terminal, &t) == 0 && (t.c_lflag & ECHO);
}

// The state letter of a process: 'T' while it is stopped.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // '?' differs from 'T', so a caller polling for the stopped state goes on polling.
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    // The process name stands in parentheses and may itself contain spaces or a ')', so the last
    // one is what ends it. In "12 (a) b) T" it is at index 8, and the state letter follows two
    // places on, at 10.
    const qsizetype name = line.lastIndexOf(')');
    return name >= 0 && name + 2 < line.size() ? line.at(name + 2) : '?';
}

}  // namespace

// tavenra-passwd, the installation's way of setting the initial password.
class PasswdToolTest : public QObject {
    Q_OBJECT
private slots:
    // From a pipe: one line of UTF-8, or nothing is stored.
    void pipedInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("password");  // stored; "" = nothing stored
        // A piece of the expected error text, looked at in the rows that store nothing.
        QTest::addColumn<QString>("complaint");
        QTest::newRow("one line") << QByteArray("会议 pw\n") << 0 << QStringLiteral("会议 pw")
                                  << QString();
        QTest::newRow("no final line break")
            << QByteArray("pw") << 0 << QStringLiteral("pw") << QString();
        // Both the CR of the line ending and the blanks around the password have to go: " pw \r\n"
        // is stored as "pw".
        QTest::newRow("CRLF") << QByteArray(" pw \r\n") << 0 << QStringLiteral("pw") << QString();
        QTest::newRow("two lines")
            << QByteArray("pw\n[Data]\n") << 2 << QString() << QStringLiteral("several lines");
        // One final line break is tolerated, a second one is not, even with nothing after it.
        QTest::newRow("an empty second line")
            << QByteArray("pw\n\n") << 2 << QString() << QStringLiteral("several lines");
        QTest::newRow("carriage return inside")
            << QByteArray("p\rw\n") << 2 << QString() << QStringLiteral("several lines");
        // 0xBB is a continuation byte in UTF-8 and cannot begin a character, so decoding has to
        // fail at the first byte.
        QTest::newRow("GBK bytes") << QByteArray("\xBB\xE1\xD2\xE9\n") << 2 << QString()
                                   << QStringLiteral("not valid UTF-8");
        // E4 announces a character of three bytes, but the newline comes where the third should
        // be.
        QTest::newRow("cut UTF-8")
            << QByteArray("pw\xE4\xBC\n") << 2 << QString() << QStringLiteral("not valid UTF-8");
        // The length 4 is given because a QByteArray made from the bare literal would end at the
        // NUL and hold just "p".
        QTest::newRow("NUL") << QByteArray("p\0w\n", 4) << 2 << QString() << QStringLiteral("NUL");
        QTest::newRow("blank") << QByteArray("   \n") << 2 << QString()
                               << QStringLiteral("empty password");
        QTest::newRow("nothing") << QByteArray() << 2 << QString()
                                 << QStringLiteral("empty password");
        QTest::newRow("too long") << QByteArray(5000, 'a') << 2 << QString()
                                  << QStringLiteral("too long");
    }
    void pipedInput()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, password);
        QFETCH(QString, complaint);
        QTemporaryDir dir;
        QProcess tool;
        tool.start(QStringLiteral(TAVENRA_PASSWD_PATH), {QStringLiteral("--folder"), dir.path()});
        QVERIFY(tool.waitForStarted());
        tool.write(input);
        // The tool sees the end of its input through this. Without it, the rows that have no final
        // line break would leave it waiting for more.
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(30000));
        const QString stderrText = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exitCode);
        // An empty password column marks a refusal: the reason and the assurance that nothing was
        // stored must both be on stderr, and no file may exist.
        if (password.isEmpty()) {
            QVERIFY2(stderrText.contains(complaint) &&
                         stderrText.contains(QLatin1String("nothing was stored")),
                     qPrintable(stderrText));
            QVERIFY(!QFile::exists(initialFile(dir)));
            return;
        }
        // The stored text cannot be compared with a fixed value, since hashing draws a new salt;
        // it is checked by its form and by matching the password.
        const QString stored = participants::readInitialPassword(dir.path() + QLatin1Char('/'));
        QCOMPARE(participants::storedForm(stored), participants::StoredForm::Argon2id);
        QVERIFY(participants::passwordMatches(password, stored));
    }

    // From a terminal: asked twice, never echoed, and the terminal's echo is back afterwards.
    void terminalInput_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("same twice") << QByteArray("Ωs3cret\n") << QByteArray("Ωs3cret\n") << 0;
        // The entries differ in the last letter alone. Both contain "s3cre", the piece searched
        // for in the output, so one search covers either entry being echoed.
        QTest::newRow("different") << QByteArray("Ωs3cret\n") << QByteArray("Ωs3creT\n") << 2;
    }
    void terminalInput()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, exitCode);
        test::Pty pty;
        QVERIFY(pty.isValid());
        const int slave = shellTerminal(pty);
        QVERIFY(slave >= 0);

        QTemporaryDir dir;
        QProcess tool;
        // With all three streams on the slave, the prompts arrive at the master whichever stream
        // the tool prints them on.
        tool.setStandardInputFile(pty.slavePath());
        tool.setStandardOutputFile(pty.slavePath());
        tool.setStandardErrorFile(pty.slavePath());
        tool.start(QStringLiteral(TAVENRA_PASSWD_PATH), {QStringLiteral("--folder"), dir.path()});
        QVERIFY(tool.waitForStarted());
        // The terminal echoes until the tool turns that off, so an answer written before the
        // prompt could show up and fail the test wrongly.
        QByteArray shown = readUntil(pty, "password: ", 10000);
        QVERIFY2(shown.contains("password: "), shown.constData());
        pty.write(first);
        shown += readUntil(pty, "Once more: ", 10000);
        QVERIFY2(shown.contains("Once more: "), shown.constData());
        pty.write(second);
        QVERIFY(tool.waitForFinished(30000));
        // Picks up what was printed between the last prompt and the exit, such as the message
        // about differing entries.
        shown += pty.read(0, 200);
        QCOMPARE(tool.exitCode(), exitCode);
        QVERIFY2(!shown.contains("s3cre"), shown.constData());

        // Asked after the tool has ended, so this is the state a shell would find.
        QVERIFY(echoes(slave));
        ::close(slave);
        const QString stored = participants::readInitialPassword(dir.path() + QLatin1Char('/'));
        if (exitCode != 0) {
            QVERIFY(shown.contains("differ"));
            QVERIFY(!QFile::exists(initialFile(dir)));
        } else {
            QVERIFY(participants::passwordMatches(QStringLiteral("Ωs3cret"), stored));
        }
    }

    // Stopped at the prompt (Ctrl-Z, or a read or write from the background): the shell gets
    // its terminal back with echo on; continued, the tool asks again without echo.
    void stopAtThePromptGivesTheEchoBack_data()
    {
        QTest::addColumn<int>("stop");
        // These three stop signals can be caught, unlike SIGSTOP, so the tool has a chance to
        // restore the echo before it stops.
        QTest::newRow("Ctrl-Z") << int(SIGTSTP);
        QTest::newRow("read from the background") << int(SIGTTIN);
        QTest::newRow("write from the background") << int(SIGTTOU);
    }
    void stopAtThePromptGivesTheEchoBack()
    {
        QFETCH(int, stop);
        test::Pty pty;
        QVERIFY(pty.isValid());
        const int slave = shellTerminal(pty);
        QVERIFY(slave >= 0);
        QTemporaryDir dir;
        QProcess tool;
        tool.setStandardInputFile(pty.slavePath());
        tool.setStandardOutputFile(pty.slavePath());
        tool.setStandardErrorFile(pty.slavePath());
        // A job of its own, as a shell starts it: a stop then stops it, where in the test's
        // own group it could be ignored.
        tool.setChildProcessModifier([] { ::setpgid(0, 0); });
        tool.start(QStringLiteral(TAVENRA_PASSWD_PATH), {QStringLiteral("--folder"), dir.path()});
        QVERIFY(tool.waitForStarted());
        QByteArray shown = readUntil(pty, "password: ", 10000);
        QVERIFY2(shown.contains("password: "), shown.constData());
        // The echo must already be off when the prompt can be read; otherwise a fast typist's
        // first letters would show.
        QVERIFY(!echoes(slave));

        ::kill(pid_t(tool.processId()), stop);
        // A signal takes effect some time after kill() returns, so the state is polled. The echo
        // is examined once the tool is stopped and can no longer change it.
        QTRY_COMPARE_WITH_TIMEOUT(processState(tool.processId()), 'T', 10000);
        QVERIFY2(echoes(slave), "the terminal was left without echo");

        ::kill(pid_t(tool.processId()), SIGCONT);
        // readUntil() begins with an empty buffer, so the prompt from before the stop does not
        // satisfy this wait. The line break in the needle requires the repeated prompt to begin a
        // new line.
        shown += readUntil(pty, "\nInitial login password: ", 10000);
        QVERIFY2(shown.contains("\r\nInitial login password: "), shown.constData());
        QVERIFY(!echoes(slave));
        pty.write("Ωs3cret\n");
        shown += readUntil(pty, "Once more: ", 10000);
        pty.write("Ωs3cret\n");
        QVERIFY(tool.waitForFinished(30000));
        // The output gathered across the stop is searched as a whole, so an echo on either side of
        // it would be found.
        shown += pty.read(0, 200);
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY2(!shown.contains("s3cre"), shown.constData());
        QVERIFY(echoes(slave));
        ::close(slave);
        QVERIFY(participants::passwordMatches(
            QStringLiteral("Ωs3cret"),
            participants::readInitialPassword(dir.path() + QLatin1Char('/'))));
    }
};

TAVENRA_TEST(PasswdToolTest)
#include "tst_passwd.moc"
