/*
 * Checks password hashing, the login, the password change and the two files that can hold a stored
 * password: Sys.ini with its Pass value, and the initial password's file, which counts while Pass
 * is blank. Hashing and matching are tested on plain values; the Login object is driven through
 * its signals, with the event loop running until it answers. Tests of the login write the files
 * first, then build Settings over the temporary folder, then create a Login and call load() before
 * any request. A second Login over the same settings stands for the next start of the console and
 * shows what a change or a replaced hash has left behind.
 */
#include "participants/initialpassword.h"
#include "participants/login.h"
#include "participants/password.h"
#include "settings/language.h"
#include "settings/sysini.h"
#include "support/registry.h"

#include <QDir>
#include <QFile>
#include <QPasswordDigestor>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

using namespace tavenra;
// Lets the enums travel in a QVariant, as the test data columns and the arguments recorded by
// QSignalSpy require. The macro has to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(tavenra::participants::LoginResult)
Q_DECLARE_METATYPE(tavenra::participants::ChangeResult)
Q_DECLARE_METATYPE(tavenra::participants::StoredForm)

using participants::ChangeResult;
using participants::LoginResult;
using participants::StoredForm;

namespace {

// QVERIFY leaves this helper and not the test that called it: after a failed open the test is
// marked as failed but runs on. The file is closed on return, so the bytes are there for whatever
// reads next.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A missing or unreadable file gives the same empty result as an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the folder without a trailing slash, unlike the appDir handed to Settings and Login. The
// bytes go out unchanged, so a test can write text in any encoding.
void writeIni(const QString &dir, const QByteArray &text) { writeFile(dir + "/Sys.ini", text); }

// Known answers of the Argon2 reference implementation (its test suite, Argon2id version
// 0x13, password "password", salt "somesalt"): a hash made elsewhere checks here.
const char *const ReferenceM256P1 =
    "$argon2id$v=19$m=256,t=2,p=1$c29tZXNhbHQ$nf65EOgLrQMR/uIPnA4rEsF5h7TKyQwu9U1bMCHGi/4";
// Same password, salt, memory and passes as above with two lanes: the hash is a different one, so
// this value fails if the lane count is ignored.
const char *const ReferenceM256P2 =
    "$argon2id$v=19$m=256,t=2,p=2$c29tZXNhbHQ$bQk8UB/VmZZF4Oo79iDXuL5/0ttZwg2f/5U52iv1cDc";
// Memory is counted in KiB: 65536 KiB are 64 MiB.
const char *const ReferenceM64MiB =
    "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$CTFhFdXPJO1aFaMaO6Mm5c8y7cJHAph8ArZWb2GRPPc";

// A program folder's settings file as the console reads it at start: the language first,
// then everything else in it.
struct Settings {
    // The two members need each other: sysIni is built from the language's state, and the language
    // is then loaded from sysIni. That is why load() is in the body, where both exist.
    explicit Settings(const QString &appDir) : appDir(appDir), sysIni(appDir, language.state())
    {
        language.load(sysIni);
    }
    QString appDir;
    // Has to stay declared before sysIni. Members are constructed in the order of their
    // declaration, and sysIni's constructor is given language.state().
    settings::Language language;
    settings::SysIni sysIni;
};

// The login's answer, waited for as the window waits for it.
LoginResult checkNow(participants::Login &login, const QString &entry, QString *message = nullptr)
{
    // The spy is in place before the request, so even an answer given at once is recorded.
    QSignalSpy done(&login, &participants::Login::checked);
    // QVERIFY cannot be used in a function that returns a value; qFatal ends the whole run
    // instead.
    if (!login.check(entry))
        qFatal("a check was refused although none was running");
    // wait() returns for a signal that arrives after it was called. If the answer came during
    // check(), waiting would run into the timeout, so the spy is looked at first.
    if (done.isEmpty() && !done.wait(30000))
        qFatal("the check did not finish");
    // The signal carries the result first and the text for the user second.
    if (message)
        *message = done.first().at(1).toString();
    return done.first().at(0).value<LoginResult>();
}

// Waits without looking at the spy first, so it relies on change() answering from the event loop
// after it has returned.
ChangeResult changeNow(participants::Login &login, const QString &oldEntry, const QString &newEntry)
{
    QSignalSpy done(&login, &participants::Login::changed);
    QSignalSpy failed(&login, &participants::Login::changeFailed);
    if (!login.change(oldEntry, newEntry))
        qFatal("a change was refused although none was running");
    if (!done.wait(30000))
        qFatal("the change did not finish");
    return done.first().at(0).value<ChangeResult>();
}

// The process's umask for the life of one test.
struct Umask {
    // umask() sets the new mask and returns the old one. The destructor puts that back even when a
    // failed QVERIFY leaves the test early; the mask belongs to the process and would otherwise
    // affect the tests that follow.
    explicit Umask(mode_t mask) : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }
    mode_t previous;
};

// The mask 07777 drops the file type and keeps the permission bits: 0100600 becomes 0600. A
// missing file gives -1, which no real mode equals.
int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

// Tests that touch files do so in a temporary folder of their own, so none depends on what another
// left behind.
class PasswordTest : public QObject {
    Q_OBJECT
private slots:
    // Pins down the text form of a new hash, including its cost. Raising the cost in the program
    // means changing the expected prefix here and in the replacement test.
    void newHashesAreArgon2idInPhcForm()
    {
        const QString stored = participants::hashPassword(QStringLiteral("会议 2026"));
        QVERIFY2(stored.startsWith(QLatin1String("$argon2id$v=19$m=19456,t=2,p=1$")),
                 qPrintable(stored));
        const QStringList parts = stored.split(QLatin1Char('$'));
        // The text begins with '$', so the first part is empty; after it come the name, the
        // version, the parameters, the salt and the hash.
        QCOMPARE(parts.size(), 6);
        // The base64 is unpadded, which fromBase64() accepts: 22 characters give 16 bytes of salt,
        // and 43 give 32 bytes of hash.
        QCOMPARE(QByteArray::fromBase64(parts[4].toLatin1()).size(), 16);  // salt
        QCOMPARE(QByteArray::fromBase64(parts[5].toLatin1()).size(), 32);  // hash
        QCOMPARE(participants::storedForm(stored), StoredForm::Argon2id);
        QVERIFY(participants::passwordMatches(QStringLiteral("会议 2026"), stored));
        QVERIFY(!participants::passwordMatches(QStringLiteral("会议 2027"), stored));
        // A value just made must count as up to date, or each successful login would write the
        // file again.
        QVERIFY(!participants::needsRehash(stored));
        // A fresh salt every time.
        QVERIFY(participants::hashPassword(QStringLiteral("会议 2026")) != stored);
    }

    // Derives the same key with Qt's PBKDF2 and compares the complete stored text, so the layout
    // is fixed along with the arithmetic.
    void earlierFormMatchesAnIndependentPbkdf2()
    {
        // A fixed salt makes the result repeatable. In the stored text it appears as 32 hex
        // digits, "5a" sixteen times.
        const QByteArray salt(16, '\x5A');
        const QString stored =
            participants::hashPasswordPbkdf2(QStringLiteral("会议 2026"), salt, 600000);
        const QByteArray expected = QPasswordDigestor::deriveKeyPbkdf2(
            QCryptographicHash::Sha256, QStringLiteral("会议 2026").toUtf8(), salt, 600000, 32);
        QCOMPARE(stored, QStringLiteral("$pbkdf2-sha256$600000$") +
                             QString::fromLatin1(salt.toHex()) + QLatin1Char('$') +
                             QString::fromLatin1(expected.toHex()));
        QCOMPARE(participants::storedForm(stored), StoredForm::Pbkdf2);
        // The form decides here, not the cost: even 600000 rounds of PBKDF2 are due for
        // replacement.
        QVERIFY(participants::needsRehash(stored));
    }

    void matching_data()
    {
        // The number of rounds is part of the stored text and is read back from it, so 1000 rounds
        // serve the test as well as 600000 and keep it quick.
        const QString pbkdf2 =
            participants::hashPasswordPbkdf2(QStringLiteral("secret"), QByteArray(16, 'Z'), 1000);
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("matches");
        QTest::newRow("PBKDF2 right") << QStringLiteral("secret") << pbkdf2 << true;
        QTest::newRow("PBKDF2 wrong") << QStringLiteral("Secret") << pbkdf2 << false;
        QTest::newRow("reference 256 KiB") << QStringLiteral("password") << ReferenceM256P1 << true;
        QTest::newRow("reference, wrong") << QStringLiteral("passwore") << ReferenceM256P1 << false;
        QTest::newRow("reference, two lanes")
            << QStringLiteral("password") << ReferenceM256P2 << true;
        QTest::newRow("reference 64 MiB") << QStringLiteral("password") << ReferenceM64MiB << true;
        QTest::newRow("plain right") << QStringLiteral("1234") << QStringLiteral("1234") << true;
        QTest::newRow("plain is case-sensitive")
            << QStringLiteral("abc") << QStringLiteral("ABC") << false;
        // The stored text is the beginning of the entry; agreeing over the shorter length must not
        // be enough.
        QTest::newRow("plain longer") << QStringLiteral("12345") << QStringLiteral("1234") << false;
        // Begins with a dollar sign but not with "$pbkdf2-sha256$", so it is an ordinary password.
        // The bare "$pbkdf2", in contrast, could be a prefix cut short and is expected as damaged
        // further down.
        QTest::newRow("plain with a dollar")
            << QStringLiteral("$pbkdf2$x") << QStringLiteral("$pbkdf2$x") << true;
        QTest::newRow("plain, a dollar and no prefix")
            << QStringLiteral("$x") << QStringLiteral("$x") << true;
    }
    void matching()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, stored);
        QFETCH(bool, matches);
        QCOMPARE(participants::passwordMatches(candidate, stored), matches);
    }

    // A value with a known hash prefix that cannot be checked (malformed, or costing more
    // than the caps) is damaged: no entry matches it, least of all the text of the value
    // itself, which anyone who can read the file sees.
    void damagedValuesRefuseEveryEntry_data()
    {
        const QString pbkdf2 =
            participants::hashPasswordPbkdf2(QStringLiteral("pw"), QByteArray(16, 'Z'), 1000);
        // Field 0 is the empty text before the first '$', 1 the name, 2 the rounds; everything
        // from field 3 on is kept.
        const QString hex = pbkdf2.section(QLatin1Char('$'), 3);  // salt$hash
        const QString argon = QString::fromLatin1(ReferenceM256P1);
        QTest::addColumn<QString>("stored");
        QTest::addColumn<StoredForm>("form");
        // The cap itself is still allowed. The hash was made with 1000 rounds and does not belong
        // to this count, which does not matter: these rows have their form judged and derive no
        // key.
        QTest::newRow("PBKDF2 at the round cap") << QStringLiteral("$pbkdf2-sha256$%1$%2")
                                                        .arg(participants::MaxPbkdf2Iterations)
                                                        .arg(hex)
                                                 << StoredForm::Pbkdf2;
        QTest::newRow("PBKDF2 one round over the cap")
            << QStringLiteral("$pbkdf2-sha256$%1$%2")
                   .arg(participants::MaxPbkdf2Iterations + 1)
                   .arg(hex)
            << StoredForm::Damaged;
        QTest::newRow("PBKDF2 ten million rounds")
            << QStringLiteral("$pbkdf2-sha256$10000000$") + hex << StoredForm::Damaged;
        // 2000000000 is below 2147483647 and fits a signed 32-bit integer, so an overflow while
        // parsing is not what stops it.
        QTest::newRow("PBKDF2 absurd count")
            << QStringLiteral("$pbkdf2-sha256$2000000000$00$00") << StoredForm::Damaged;
        // The copy is needed because replace() works in place. The last hex digit becomes 'g',
        // which is no hex digit.
        QTest::newRow("PBKDF2 bad hex")
            << QString(pbkdf2).replace(pbkdf2.size() - 1, 1, 'g') << StoredForm::Damaged;
        // Two hex digits less leave 31 bytes of hash where 32 are required.
        QTest::newRow("PBKDF2 short hash") << pbkdf2.left(pbkdf2.size() - 2) << StoredForm::Damaged;
        QTest::newRow("PBKDF2 no fields")
            << QStringLiteral("$pbkdf2-sha256$x") << StoredForm::Damaged;
        // 262144 KiB are 256 MiB, the largest memory accepted. The passes drop to 1 so that the
        // total work stays small and memory is the limit under test.
        QTest::newRow("Argon2id at the memory cap")
            << QString(argon).replace(QLatin1String("m=256,t=2"), QLatin1String("m=262144,t=1"))
            << StoredForm::Argon2id;
        QTest::newRow("Argon2id memory over the cap")
            << QString(argon).replace(QLatin1String("m=256,t=2"), QLatin1String("m=262145,t=1"))
            << StoredForm::Damaged;
        // Work is memory times passes. The division rounds down, so adding one gives the smallest
        // number of passes over the cap: if the cap were 100000, 100000 / 19456 is 5, and 6 passes
        // make 116736. The memory is an ordinary amount, so the work alone is at fault.
        QTest::newRow("Argon2id work over the cap")
            << QString(argon).replace(
                   QLatin1String("m=256,t=2"),
                   QStringLiteral("m=19456,t=%1").arg(participants::MaxArgon2Work / 19456 + 1))
            << StoredForm::Damaged;
        // The largest number 32 bits can hold: it parses without overflow and has to be stopped by
        // the memory cap.
        QTest::newRow("Argon2id four gigabytes")
            << QString(argon).replace(QLatin1String("m=256"), QLatin1String("m=4294967295"))
            << StoredForm::Damaged;
        QTest::newRow("Argon2id too many lanes")
            << QString(argon).replace(QLatin1String("p=1"), QLatin1String("p=64"))
            << StoredForm::Damaged;
        // The same number as t=2 in another spelling. Numbers in this form have one spelling,
        // without leading zeros.
        QTest::newRow("Argon2id leading zero")
            << QString(argon).replace(QLatin1String("t=2"), QLatin1String("t=02"))
            << StoredForm::Damaged;
        // 19 is 0x13, the current version of Argon2; 16 is 0x10, which computes different hashes.
        QTest::newRow("Argon2id other version")
            << QString(argon).replace(QLatin1String("v=19"), QLatin1String("v=16"))
            << StoredForm::Damaged;
        // The salt would decode to the same bytes, but this form is written without padding.
        QTest::newRow("Argon2id padded salt")
            << QString(argon).replace(QLatin1String("c29tZXNhbHQ"), QLatin1String("c29tZXNhbHQ="))
            << StoredForm::Damaged;
        QTest::newRow("Argon2id bad base64")
            << QString(argon).replace(QLatin1String("c29tZXNhbHQ"), QLatin1String("c29t!XNhbHQ"))
            << StoredForm::Damaged;
        // Of the 43 characters of the hash 13 remain, a length that unpadded base64 cannot have:
        // 13 leaves a remainder of 1 when divided by 4.
        QTest::newRow("Argon2id short hash")
            << argon.left(argon.size() - 30) << StoredForm::Damaged;
        QTest::newRow("Argon2id extra field")
            << argon + QStringLiteral("$x") << StoredForm::Damaged;
        // A relative of Argon2id with a well-formed remainder. It must not pass for a plain
        // password because its name is not the supported one.
        QTest::newRow("Argon2i") << QString(argon).replace(QLatin1String("argon2id"),
                                                           QLatin1String("argon2i"))
                                 << StoredForm::Damaged;
        QTest::newRow("prefix only") << QStringLiteral("$argon2id$") << StoredForm::Damaged;
        // What a file cut short leaves of a hash: never a plain password.
        for (const char *cut : {"$argon2id", "$argon2", "$a", "$", "$pbkdf2-sha256", "$pbkdf2",
                                "$pbkdf2-sha", "$argon2i", "$argon2d"})
            QTest::newRow(
                qPrintable(QStringLiteral("cut inside the prefix: %1").arg(QLatin1String(cut))))
                << QString::fromLatin1(cut) << StoredForm::Damaged;
    }
    void damagedValuesRefuseEveryEntry()
    {
        QFETCH(QString, stored);
        QFETCH(StoredForm, form);
        QCOMPARE(participants::storedForm(stored), form);
        if (form != StoredForm::Damaged)
            return;  // a boundary that is still accepted: not derived here (it takes a second)
        QVERIFY(!participants::isHashed(stored));
        // The entry equals the stored text, so a fallback to plain comparison would let it in.
        QVERIFY(!participants::passwordMatches(stored, stored));
        QCOMPARE(participants::checkLogin(stored, stored), LoginResult::Damaged);

        // The console: Pass holds the value; the login refuses it and says why and where.
        QTemporaryDir dir;
        const QString appDir = dir.path() + QLatin1Char('/');
        // setlanguage=1 selects English, so that the word "damaged" can be looked for in the
        // message.
        writeIni(dir.path(),
                 "[Language]\r\nsetlanguage=1\r\n[Data]\r\nPass=" + stored.toUtf8() + "\r\n");
        // A valid initial password lies beside the damaged Pass, to show that the login does not
        // fall back to it.
        participants::writeInitialPassword(appDir, QStringLiteral("start"));
        Settings s(appDir);
        participants::Login login(s.language.state(), s.sysIni, s.appDir);
        login.load();
        // Damaged still counts as configured; otherwise the console would report that no password
        // was set.
        QVERIFY(login.configured());
        QVERIFY(login.damaged());
        // The value itself, the valid initial password, and the password the PBKDF2 rows were made
        // from: none may open the console.
        for (const QString &entry : {stored, QStringLiteral("start"), QStringLiteral("pw")}) {
            QString message;
            QCOMPARE(checkNow(login, entry, &message), LoginResult::Damaged);
            QVERIFY2(message.contains(s.sysIni.path()) &&
                         message.contains(QLatin1String("damaged")),
                     qPrintable(message));
        }
        // A change is refused in the same way, even with the value itself as the old password, and
        // leaves Pass as it was.
        QCOMPARE(changeNow(login, stored, QStringLiteral("new")), ChangeResult::Damaged);
        QCOMPARE(s.sysIni.password(), stored);
    }

    void damagedInitialPasswordIsNotTakenForNone()
    {
        QTemporaryDir dir;
        const QString appDir = dir.path() + QLatin1Char('/');
        // There is no Sys.ini here, so the initial password's file decides. Its final newline is
        // not part of the value, which is why the entry below is written without it.
        writeFile(appDir + QLatin1String(participants::InitialPasswordFile),
                  "$pbkdf2-sha256$99999999$00$00\n");
        Settings s(appDir);
        participants::Login login(s.language.state(), s.sysIni, s.appDir);
        login.load();
        QVERIFY(login.damaged());
        QString message;
        QCOMPARE(checkNow(login, QStringLiteral("$pbkdf2-sha256$99999999$00$00"), &message),
                 LoginResult::Damaged);
        // The message has to point to the file that holds the bad value, here the initial
        // password's and not Sys.ini.
        QVERIFY(message.contains(QLatin1String(participants::InitialPasswordFile)));
        QVERIFY(message.contains(QLatin1String("./run")));
    }

    void login_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("initial");  // "" = none configured
        QTest::addColumn<QString>("entry");
        QTest::addColumn<LoginResult>("result");
        QTest::newRow("plain") << QByteArray("[Data]\r\nPass=1234\r\n") << QString()
                               << QStringLiteral("1234") << LoginResult::Match;
        // Blanks are dropped on both sides: " 1234 " in the file and "  1234 " as the entry both
        // become "1234".
        QTest::newRow("plain, entry with blanks")
            << QByteArray("[Data]\r\nPass= 1234 \r\n") << QString() << QStringLiteral("  1234 ")
            << LoginResult::Match;
        QTest::newRow("plain, wrong") << QByteArray("[Data]\r\nPass=1234\r\n") << QString()
                                      << QStringLiteral("123") << LoginResult::Mismatch;
        // A Pass of nothing but blanks counts as not set, so the initial password applies.
        QTest::newRow("blank Pass uses initial")
            << QByteArray("[Data]\r\nPass=   \r\n") << QStringLiteral("start")
            << QStringLiteral("start") << LoginResult::Match;
        QTest::newRow("no Pass uses initial") << QByteArray() << QStringLiteral("start")
                                              << QStringLiteral(" start ") << LoginResult::Match;
        // The entry is the right initial password and is still refused: once Pass is set, the
        // initial one no longer opens anything.
        QTest::newRow("Pass wins over initial")
            << QByteArray("[Data]\r\nPass=1234\r\n") << QStringLiteral("start")
            << QStringLiteral("start") << LoginResult::Mismatch;
        // An empty entry against no password would be equal as text; the answer must be
        // NotConfigured and not Match.
        QTest::newRow("nothing configured")
            << QByteArray() << QString() << QString() << LoginResult::NotConfigured;
    }
    void login()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, initial);
        QFETCH(QString, entry);
        QFETCH(LoginResult, result);
        QTemporaryDir dir;
        const QString appDir = dir.path() + QLatin1Char('/');
        writeIni(dir.path(), ini);
        // Without an initial password the file is not created at all, which is the state of a
        // folder where none was ever set.
        if (!initial.isEmpty())
            participants::writeInitialPassword(appDir, initial);
        // Built after the files are written, because its constructor already loads the language
        // from Sys.ini.
        Settings s(appDir);
        // The same case goes through the plain functions, which read the files here, and then
        // through Login, which has loaded them itself; both must agree.
        QCOMPARE(
            participants::checkLogin(entry, participants::loadStoredPassword(s.sysIni, appDir)),
            result);
        // The login of the console holds the same password for the whole run.
        participants::Login login(s.language.state(), s.sysIni, s.appDir);
        login.load();
        QCOMPARE(checkNow(login, entry), result);
        QCOMPARE(login.configured(), result != LoginResult::NotConfigured);
    }

    // Values in an earlier form are replaced by a new hash where they are stored, at the
    // first login that proves the password; a wrong entry changes nothing.
    void earlierFormsAreReplacedAtTheNextLogin_data()
    {
        QTest::addColumn<QString>("pass");     // [Data] Pass; "" = the initial password's file
        QTest::addColumn<QString>("initial");  // the initial password's file
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("replaced");
        const QString pbkdf2 =
            participants::hashPasswordPbkdf2(QStringLiteral("会议"), QByteArray(16, 'Z'), 1000);
        QTest::newRow("plain in Sys.ini")
            << QStringLiteral("1234") << QString() << QStringLiteral("1234") << true;
        QTest::newRow("PBKDF2 in Sys.ini") << pbkdf2 << QString() << QStringLiteral("会议") << true;
        QTest::newRow("PBKDF2 initial password")
            << QString() << pbkdf2 << QStringLiteral("会议") << true;
        // Already Argon2id, but with 256 KiB where a new hash uses 19456 KiB: a cost that is too
        // low is enough for a replacement.
        QTest::newRow("Argon2id below the new cost")
            << QString::fromLatin1(ReferenceM256P1) << QString() << QStringLiteral("password")
            << true;
        // Made at the current cost, so the login must leave the file untouched.
        QTest::newRow("Argon2id at the new cost") << participants::hashPassword(QStringLiteral("x"))
                                                  << QString() << QStringLiteral("x") << false;
    }
    void earlierFormsAreReplacedAtTheNextLogin()
    {
        QFETCH(QString, pass);
        QFETCH(QString, initial);
        QFETCH(QString, password);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString appDir = dir.path() + QLatin1Char('/');
        const QString initialPath = appDir + QLatin1String(participants::InitialPasswordFile);
        // The title's bytes are not valid UTF-8, so a rewrite that passed the file through decoded
        // text would damage them. The comment and the section after Pass guard what surrounds the
        // changed line. Pass's value must occur once in this text, because the final comparison
        // replaces every occurrence of it.
        const QByteArray ini =
            "; kept\r\n[Vote]\r\nVoteTitle=\x94\x39\xFC\x36\r\n[Data]\r\nPass=" + pass.toUtf8() +
            "\r\n[Tail]\r\nx=1\r\n";
        writeIni(dir.path(), ini);
        // Written directly, since writeInitialPassword() would hash the PBKDF2 text once more.
        // Without an initial password the file is there but empty.
        writeFile(initialPath, initial.isEmpty() ? QByteArray("") : initial.toUtf8() + '\n');
        Settings s(appDir);
        participants::Login login(s.language.state(), s.sysIni, s.appDir);
        login.load();

        // A wrong entry writes nothing.
        QCOMPARE(checkNow(login, password + QLatin1Char('x')), LoginResult::Mismatch);
        QCOMPARE(fileBytes(s.sysIni.path()), ini);

        // The files are read right after this returns, so the replacement has to be finished when
        // the answer arrives.
        QCOMPARE(checkNow(login, password), LoginResult::Match);
        // The new hash must be where the old value was: in the initial password's file if Pass was
        // empty, otherwise in Pass.
        const QString stored = pass.isEmpty() ? QString::fromUtf8(fileBytes(initialPath)).trimmed()
                                              : s.sysIni.password();
        if (!replaced) {
            QCOMPARE(stored, pass);
            QCOMPARE(fileBytes(s.sysIni.path()), ini);
            return;
        }
        QVERIFY2(stored.startsWith(QLatin1String("$argon2id$v=19$m=19456,t=2,p=1$")),
                 qPrintable(stored));
        QVERIFY(participants::passwordMatches(password, stored));
        // The running login takes over the new form too, so that its copy and the file agree.
        QCOMPARE(login.StoredPassword(), stored);
        if (pass.isEmpty()) {
            QCOMPARE(fileBytes(s.sysIni.path()), ini);  // Pass stays empty: initial in force
        } else {
            // Only the Pass line changed.
            QCOMPARE(fileBytes(s.sysIni.path()),
                     QByteArray(ini).replace(pass.toUtf8(), stored.toUtf8()));
        }
        // The next start accepts it in its new form.
        participants::Login next(s.language.state(), s.sysIni, s.appDir);
        next.load();
        QCOMPARE(checkNow(next, password), LoginResult::Match);
    }

    // A check derives a key, which takes a good part of a second for an earlier form: it runs
    // on another thread while the caller's event loop goes on, takes one request at a time,
    // and answers on the caller's thread.
    void checksRunOffTheCallingThread()
    {
        QTemporaryDir dir;
        const QString appDir = dir.path() + QLatin1Char('/');
        // 600000 rounds: the cost of the earlier form, well over a tenth of a second anywhere.
        const QString slow =
            participants::hashPasswordPbkdf2(QStringLiteral("pw"), QByteArray(16, 'Z'), 600000);
        writeIni(dir.path(), "[Data]\r\nPass=" + slow.toLatin1() + "\r\n");
        Settings s(appDir);
        participants::Login login(s.language.state(), s.sysIni, s.appDir);
        login.load();

        // Counts the changes of the busy state: one when the check begins, one when it ends.
        QSignalSpy busy(&login, &participants::Login::busyChanged);
        int ticks = 0;
        // -1 means no answer yet. The wait below ends when the number of ticks at the time of the
        // answer takes its place.
        int ticksAtAnswer = -1;
        QThread *answeredOn = nullptr;
        QTimer tick;
        // The timer belongs to this thread and fires while its event loop runs. A check that
        // blocked the thread would leave the count at 0 when the answer came.
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(1);
        connect(&login, &participants::Login::checked, this, [&] {
            ticksAtAnswer = ticks;
            answeredOn = QThread::currentThread();
        });
        // A wrong entry costs the full derivation as well, and no replacement hash is computed or
        // written after it.
        QVERIFY(login.check(QStringLiteral("wrong")));
        QVERIFY(login.busy());
        // Busy is announced inside check(), before it returns, so a window can disable its
        // controls at once.
        QCOMPARE(busy.size(), 1);
        QCOMPARE(ticksAtAnswer, -1);  // no answer yet: the caller goes on
        // A second request while one runs is refused.
        QVERIFY(!login.check(QStringLiteral("pw")));
        QVERIFY(!login.change(QStringLiteral("pw"), QStringLiteral("x")));
        // Runs the event loop while it waits, which both the ticks and the answer need.
        QTRY_VERIFY_WITH_TIMEOUT(ticksAtAnswer >= 0, 30000);
        QVERIFY2(ticksAtAnswer > 0, "the event loop stood still during the check");
        QCOMPARE(answeredOn, QThread::currentThread());
        QVERIFY(!login.busy());
        // Still two in total: the refused requests must not have announced a busy state of their
        // own.
        QCOMPARE(busy.size(), 2);
    }

    void initialPasswordIsStoredHashedOnly()
    {
        QTemporaryDir dir;
        const QString appDir = dir.path() + QLatin1Char('/');
        participants::writeInitialPassword(appDir, QStringLiteral("open sesame"));
        const QString path = appDir + QLatin1String(participants::InitialPasswordFile);
        const QByteArray content = fileBytes(path);
        QVERIFY(!content.contains("open sesame"));
        QCOMPARE(participants::storedForm(QString::fromUtf8(content).trimmed()),
                 StoredForm::Argon2id);
        // A plain text put there by hand is not taken as a password.
        writeFile(path, "open sesame\n");
        // Pass in Sys.ini may be plain text, but this file may not: the value reads as though no
        // initial password were set.
        QCOMPARE(participants::readInitialPassword(appDir), QString());
    }

    // Both files hold password material: made private, whatever the umask; an existing
    // file's mode is kept, never widened.
    void secretsAreCreatedPrivate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("existingMode");  // -1: no file yet
        QTest::addColumn<int>("modeAfter");
        for (const char *file : {"Sys.ini", participants::InitialPasswordFile}) {
            QTest::addRow("%s created", file) << QString::fromLatin1(file) << -1 << 0600;
            QTest::addRow("%s kept 0600", file) << QString::fromLatin1(file) << 0600 << 0600;
            // Wider than 0600 and kept so: the mode of an existing file is neither widened nor
            // tightened.
            QTest::addRow("%s kept 0640", file) << QString::fromLatin1(file) << 0640 << 0640;
            QTest::addRow("%s kept 0400", file) << QString::fromLatin1(file) << 0400 << 0400;
        }
    }
    void secretsAreCreatedPrivate()
    {
        QFETCH(QString, file);
        QFETCH(int, existingMode);
        QFETCH(int, modeAfter);
        // With a mask of 0 a file created in the ordinary way would get 0666, so a result of 0600
        // can come only from the code that writes it.
        const Umask anyMode(0);
        QTemporaryDir dir;
        const QString appDir = dir.path() + QLatin1Char('/');
        const QString path = appDir + file;
        if (existingMode >= 0) {
            writeFile(path, "");
            // Set after writing, because a file made with 0400 could not be filled by the helper
            // in a second step, and because writeFile() itself leaves 0666 under this mask.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(existingMode)) == 0);
        }
        if (file == QLatin1String("Sys.ini")) {
            LanguageState language;
            settings::SysIni ini(appDir, language);
            // Four bytes of salt and one round are enough, as nothing but the file's mode is
            // examined.
            ini.setPassword(participants::hashPasswordPbkdf2(QStringLiteral("x"), "salt", 1));
            QCOMPARE(modeOf(path), modeAfter);
            // A second write, through a setter that has nothing to do with passwords: it rewrites
            // the same file and must keep the mode too.
            ini.setMicOL(QStringLiteral("0,1"));
        } else {
            participants::writeInitialPassword(appDir, QStringLiteral("x"));
            QCOMPARE(modeOf(path), modeAfter);
            participants::writeInitialPassword(appDir, QStringLiteral("y"));
        }
        QCOMPARE(modeOf(path), modeAfter);
        // No second file may stay beside it, such as a temporary copy that would hold the same
        // password material.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{file});
    }

    void change_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("oldEntry");
        QTest::addColumn<QString>("newEntry");
        QTest::addColumn<ChangeResult>("result");
        QTest::addColumn<QString>("nextLogin");  // "" when Pass must end up empty
        QTest::newRow("plain replaced by hash")
            << QByteArray("[Data]\r\nPass=1234\r\n") << QStringLiteral("1234")
            << QStringLiteral("abcd") << ChangeResult::Changed << QStringLiteral("abcd");
        QTest::newRow("new trimmed")
            << QByteArray("[Data]\r\nPass=1234\r\n") << QStringLiteral("1234")
            << QStringLiteral("  abcd ") << ChangeResult::Changed << QStringLiteral("abcd");
        // The old password is compared as typed, whereas the login drops blanks around its entry
        // and the new password is trimmed.
        QTest::newRow("old with a blank refused")
            << QByteArray("[Data]\r\nPass=1234\r\n") << QStringLiteral("1234 ")
            << QStringLiteral("abcd") << ChangeResult::WrongOldPassword << QStringLiteral("1234");
        // Blanks alone count as an empty new password: Pass is cleared, and the next start goes
        // back to the initial one.
        QTest::newRow("empty new clears Pass")
            << QByteArray("[Data]\r\nPass=1234\r\n") << QStringLiteral("1234")
            << QStringLiteral("   ") << ChangeResult::Changed << QString();
        // With no Pass the initial password serves as the old one. The new one goes into Pass, and
        // the initial password's file is not the place checked for it.
        QTest::newRow("initial as old")
            << QByteArray() << QStringLiteral("start") << QStringLiteral("next")
            << ChangeResult::Changed << QStringLiteral("next");
    }
    void change()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, oldEntry);
        QFETCH(QString, newEntry);
        QFETCH(ChangeResult, result);
        QFETCH(QString, nextLogin);
        QTemporaryDir dir;
        const QString appDir = dir.path() + QLatin1Char('/');
        writeIni(dir.path(), ini);
        participants::writeInitialPassword(appDir, QStringLiteral("start"));
        Settings s(appDir);
        participants::Login login(s.language.state(), s.sysIni, s.appDir);
        login.load();
        // Taken before the change, to compare with what the same Login holds afterwards.
        const QString before = login.StoredPassword();
        QCOMPARE(changeNow(login, oldEntry, newEntry), result);
        // The running console keeps the password it started with.
        QCOMPARE(login.StoredPassword(), before);
        const QString pass = s.sysIni.password();
        // The next start.
        participants::Login next(s.language.state(), s.sysIni, s.appDir);
        next.load();
        if (nextLogin.isEmpty()) {
            QCOMPARE(pass, QString());
            QCOMPARE(checkNow(next, QStringLiteral("start")), LoginResult::Match);
        } else {
            // The refused row leaves the plain "1234" in Pass, which equals nextLogin; after a
            // successful change Pass must hold a hash.
            QVERIFY(pass == nextLogin || participants::isHashed(pass));
            // After a successful change the new password must not be readable inside Pass. It is
            // trimmed for the search, since "  abcd " is stored as "abcd" and the untrimmed text
            // would not be found even if it leaked.
            QVERIFY(!pass.contains(newEntry.trimmed()) || result != ChangeResult::Changed);
            QCOMPARE(checkNow(next, nextLogin), LoginResult::Match);
        }
    }

    void textsInBothLanguages()
    {
        // A state left at its defaults selects Chinese; UseEnglish = 1 switches to the other set.
        LanguageState zh;
        QCOMPARE(participants::changeResultText(zh, ChangeResult::Changed),
                 QStringLiteral("修改成功"));
        QCOMPARE(participants::changeResultText(zh, ChangeResult::WrongOldPassword),
                 QStringLiteral("原密码错误"));
        QCOMPARE(participants::loginErrorText(zh), QStringLiteral("密码错误！"));
        QVERIFY(participants::damagedText(zh, QStringLiteral("/x/Sys.ini"))
                    .contains(QStringLiteral("已损坏（/x/Sys.ini）")));

        LanguageState en;
        en.UseEnglish = 1;
        QCOMPARE(participants::changeResultText(en, ChangeResult::Changed),
                 QStringLiteral("Modify Password OK!"));
        QCOMPARE(participants::changeResultText(en, ChangeResult::WrongOldPassword),
                 QStringLiteral("Password Error!"));
        // The login text ends in a full-width exclamation mark even in English, while the text for
        // a wrong old password has the ASCII one. The comparison is exact, so the two must not be
        // made alike by accident.
        QCOMPARE(participants::loginErrorText(en), QStringLiteral("Password Error！"));
        QVERIFY(participants::damagedText(en, QStringLiteral("/x/Sys.ini"))
                    .contains(QStringLiteral("in /x/Sys.ini is damaged")));
    }
};

TAVENRA_TEST(PasswordTest)
#include "tst_password.moc"
