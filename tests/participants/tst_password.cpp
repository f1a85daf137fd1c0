#include "participants/initialpassword.h"
#include "participants/login.h"
#include "participants/password.h"
#include "settings/language.h"
#include "settings/sysini.h"
#include "support/registry.h"

#include <QFile>
#include <QPasswordDigestor>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;
Q_DECLARE_METATYPE(tavenra::participants::LoginResult)
Q_DECLARE_METATYPE(tavenra::participants::ChangeResult)

using participants::ChangeResult;
using participants::LoginResult;

namespace {

void writeIni(const QString &dir, const QByteArray &text)
{
    QFile f(dir + QStringLiteral("/Sys.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A program folder's settings file as the console reads it at start: the language first,
// then everything else in it.
struct Settings {
    explicit Settings(const QString &appDir) : appDir(appDir), sysIni(appDir, language.state())
    {
        language.load(sysIni);
    }
    QString appDir;
    settings::Language language;
    settings::SysIni sysIni;
};

}  // namespace

class PasswordTest : public QObject {
    Q_OBJECT
private slots:
    void hashMatchesAnIndependentPbkdf2()
    {
        const QString stored = participants::hashPassword(QStringLiteral("会议 2026"));
        const QStringList parts = stored.split(QLatin1Char('$'));
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts[1], QStringLiteral("pbkdf2-sha256"));
        QCOMPARE(parts[2].toInt(), 600000);
        const QByteArray salt = QByteArray::fromHex(parts[3].toLatin1());
        QCOMPARE(salt.size(), 16);
        const QByteArray expected = QPasswordDigestor::deriveKeyPbkdf2(
            QCryptographicHash::Sha256, QStringLiteral("会议 2026").toUtf8(), salt, 600000, 32);
        QCOMPARE(parts[4], QString::fromLatin1(expected.toHex()));
        // A fresh salt every time.
        QVERIFY(participants::hashPassword(QStringLiteral("会议 2026")) != stored);
    }

    void matching_data()
    {
        const QString hashed =
            participants::hashPassword(QStringLiteral("secret"), QByteArray(16, '\x5A'), 1000);
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("matches");
        QTest::newRow("hashed right") << QStringLiteral("secret") << hashed << true;
        QTest::newRow("hashed wrong") << QStringLiteral("Secret") << hashed << false;
        QTest::newRow("plain right") << QStringLiteral("1234") << QStringLiteral("1234") << true;
        QTest::newRow("plain is case-sensitive")
            << QStringLiteral("abc") << QStringLiteral("ABC") << false;
        QTest::newRow("plain longer") << QStringLiteral("12345") << QStringLiteral("1234") << false;
        QTest::newRow("plain that looks almost hashed")
            << QStringLiteral("$pbkdf2-sha256$x") << QStringLiteral("$pbkdf2-sha256$x") << true;
        QTest::newRow("absurd iteration count is plain text")
            << QStringLiteral("a") << QStringLiteral("$pbkdf2-sha256$2000000000$00$00") << false;
    }
    void matching()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, stored);
        QFETCH(bool, matches);
        QCOMPARE(participants::passwordMatches(candidate, stored), matches);
    }

    void login_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("initial");  // "" = none configured
        QTest::addColumn<QString>("entry");
        QTest::addColumn<LoginResult>("result");
        QTest::newRow("plain") << QByteArray("[Data]\r\nPass=1234\r\n") << QString()
                               << QStringLiteral("1234") << LoginResult::Match;
        QTest::newRow("plain, entry with blanks")
            << QByteArray("[Data]\r\nPass= 1234 \r\n") << QString() << QStringLiteral("  1234 ")
            << LoginResult::Match;
        QTest::newRow("plain, wrong") << QByteArray("[Data]\r\nPass=1234\r\n") << QString()
                                      << QStringLiteral("123") << LoginResult::Mismatch;
        QTest::newRow("blank Pass uses initial")
            << QByteArray("[Data]\r\nPass=   \r\n") << QStringLiteral("start")
            << QStringLiteral("start") << LoginResult::Match;
        QTest::newRow("no Pass uses initial") << QByteArray() << QStringLiteral("start")
                                              << QStringLiteral(" start ") << LoginResult::Match;
        QTest::newRow("Pass wins over initial")
            << QByteArray("[Data]\r\nPass=1234\r\n") << QStringLiteral("start")
            << QStringLiteral("start") << LoginResult::Mismatch;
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
        if (!initial.isEmpty())
            participants::writeInitialPassword(appDir, initial);
        Settings s(appDir);
        QCOMPARE(
            participants::checkLogin(entry, participants::loadStoredPassword(s.sysIni, appDir)),
            result);
        // The login of the console holds the same password for the whole run.
        participants::Login login(s.sysIni, s.appDir);
        login.load();
        QCOMPARE(login.check(entry), result);
        QCOMPARE(login.configured(), result != LoginResult::NotConfigured);
    }

    void initialPasswordIsStoredHashedOnly()
    {
        QTemporaryDir dir;
        const QString appDir = dir.path() + QLatin1Char('/');
        participants::writeInitialPassword(appDir, QStringLiteral("open sesame"));
        QFile f(appDir + QLatin1String(participants::InitialPasswordFile));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        QVERIFY(!content.contains("open sesame"));
        QVERIFY(participants::isHashed(QString::fromUtf8(content).trimmed()));
        // A plain text put there by hand is not taken as a password.
        f.close();
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("open sesame\n");
        f.close();
        QCOMPARE(participants::readInitialPassword(appDir), QString());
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
        QTest::newRow("old with a blank refused")
            << QByteArray("[Data]\r\nPass=1234\r\n") << QStringLiteral("1234 ")
            << QStringLiteral("abcd") << ChangeResult::WrongOldPassword << QStringLiteral("1234");
        QTest::newRow("empty new clears Pass")
            << QByteArray("[Data]\r\nPass=1234\r\n") << QStringLiteral("1234")
            << QStringLiteral("   ") << ChangeResult::Changed << QString();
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
        participants::Login login(s.sysIni, s.appDir);
        login.load();
        const QString before = login.StoredPassword();
        QCOMPARE(login.change(oldEntry, newEntry), result);
        // The running console keeps the password it started with.
        QCOMPARE(login.StoredPassword(), before);
        const QString pass = s.sysIni.password();
        // The next start.
        participants::Login next(s.sysIni, s.appDir);
        next.load();
        if (nextLogin.isEmpty()) {
            QCOMPARE(pass, QString());
            QCOMPARE(next.check(QStringLiteral("start")), LoginResult::Match);
        } else {
            QVERIFY(pass == nextLogin || participants::isHashed(pass));
            QVERIFY(!pass.contains(newEntry.trimmed()) || result != ChangeResult::Changed);
            QCOMPARE(next.check(nextLogin), LoginResult::Match);
        }
    }

    void changeTextsInBothLanguages()
    {
        QTemporaryDir chineseDir;
        writeIni(chineseDir.path(), "[Language]\r\nsetlanguage=0\r\n");
        const Settings chinese(chineseDir.path() + QLatin1Char('/'));
        const LanguageState &zh = chinese.language.state();
        QCOMPARE(participants::changeResultText(zh, ChangeResult::Changed),
                 QStringLiteral("修改成功"));
        QCOMPARE(participants::changeResultText(zh, ChangeResult::WrongOldPassword),
                 QStringLiteral("原密码错误"));
        QCOMPARE(participants::loginErrorText(zh), QStringLiteral("密码错误！"));

        QTemporaryDir englishDir;
        writeIni(englishDir.path(), "[Language]\r\nsetlanguage=1\r\n");
        const Settings english(englishDir.path() + QLatin1Char('/'));
        const LanguageState &en = english.language.state();
        QCOMPARE(participants::changeResultText(en, ChangeResult::Changed),
                 QStringLiteral("Modify Password OK!"));
        QCOMPARE(participants::changeResultText(en, ChangeResult::WrongOldPassword),
                 QStringLiteral("Password Error!"));
        QCOMPARE(participants::loginErrorText(en), QStringLiteral("Password Error！"));
    }
};

TAVENRA_TEST(PasswordTest)
#include "tst_password.moc"
