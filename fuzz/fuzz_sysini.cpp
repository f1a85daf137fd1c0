// Sys.ini of any content: the input is the file's content, parsed in memory (the file path
// is the settings test's business: IniFileTest::memoryAndFileAgree). Every key the console
// reads is read, then values are written and read back, and a value with a line break is
// refused without a change.

#include "base/error.h"
#include "settings/inifile.h"
#include "settings/sysini.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tavenra;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

struct Reading {
    int language;
    QString title, password, micOL, voteTitle, vote1, vote2, vote3, ip, port;
    bool operator==(const Reading &o) const
    {
        return language == o.language && title == o.title && password == o.password &&
               micOL == o.micOL && voteTitle == o.voteTitle && vote1 == o.vote1 &&
               vote2 == o.vote2 && vote3 == o.vote3 && ip == o.ip && port == o.port;
    }
};

Reading readAll(const settings::SysIni &ini)
{
    return {ini.language(),  ini.title(),        ini.password(),     ini.micOL(),
            ini.voteTitle(), ini.voteContent(1), ini.voteContent(2), ini.voteContent(3),
            ini.costIP(),    ini.costPort()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LanguageState state;
    state.UseEnglish = (size > 0 && (data[0] & 1)) ? 1 : 0;
    settings::SysIni ini(
        settings::IniFile::fromBytes(
            QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), state),
        state);

    const Reading before = readAll(ini);
    int value = 0;
    settings::parseIniInteger(
        ini.file().readString(QStringLiteral("Language"), QStringLiteral("setlanguage"), QString()),
        &value);

    // A write changes its own key and nothing the console reads elsewhere.
    ini.setMicOL(QStringLiteral("0,1,2,255"));
    check(ini.micOL() == QStringLiteral("0,1,2,255"), "MicOL reads back as written");
    Reading expected = before;
    expected.micOL = QStringLiteral("0,1,2,255");
    check(readAll(ini) == expected, "other keys unchanged by writing MicOL");

    ini.setVoteTitle(QStringLiteral("表决 一"));
    check(ini.voteTitle() == QStringLiteral("表决 一"), "VoteTitle reads back as written");
    ini.setLanguage(1);
    check(ini.language() == 1, "setlanguage reads back as written");
    ini.setPassword(QStringLiteral("pbkdf2$abc"));
    check(ini.password() == QStringLiteral("pbkdf2$abc"), "Pass reads back as written");
    expected.voteTitle = QStringLiteral("表决 一");
    expected.language = 1;
    expected.password = QStringLiteral("pbkdf2$abc");
    check(readAll(ini) == expected, "every other key unchanged by the writes");

    // A line break never reaches the content.
    const QByteArray written = ini.file().bytes();
    bool refused = false;
    try {
        ini.setVoteContent(1, QStringLiteral("x\n[Data]\nPass=y"));
    } catch (const Error &) {
        refused = true;
    }
    check(refused && ini.file().bytes() == written, "a value with a line break is refused");
    ini.setVoteContent(1, settings::oneLine(QStringLiteral("x\r\n[Data]\nPass=y")));
    expected.vote1 = QStringLiteral("x [Data] Pass=y");
    check(readAll(ini) == expected, "a value made one line reads back, Pass unchanged");
    return 0;
}
