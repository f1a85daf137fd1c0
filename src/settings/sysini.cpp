#include "settings/sysini.h"

namespace tavenra::settings {

namespace {

const QString LanguageSection = QStringLiteral("Language");
const QString System = QStringLiteral("System");
const QString Data = QStringLiteral("Data");
const QString Online = QStringLiteral("Online");
const QString Vote = QStringLiteral("Vote");
const QString Costname = QStringLiteral("Costname");
const QString Rules = QStringLiteral("Rules");
const QString Panel = QStringLiteral("Panel");
const QString Display = QStringLiteral("Display");

// Fixed texts, so a read of the settings allocates nothing for its key or default.
QString voteKey(int option)
{
    static const QString keys[] = {QStringLiteral("VoteContent1"), QStringLiteral("VoteContent2"),
                                   QStringLiteral("VoteContent3")};
    // Options count from 1 and are clamped, so 0 gives VoteContent1 and 9 gives VoteContent3.
    return keys[qBound(1, option, 3) - 1];
}

}  // namespace

// The path is joined without adding a separator, so appDir or FileName has to bring it.
SysIni::SysIni(const QString &appDir, const LanguageState &language)
    : file_(appDir + QLatin1String(FileName), language), language_(language)
{
}

// Takes a ready IniFile, so one made by IniFile::fromBytes lets the same getters and setters work
// without a disk.
SysIni::SysIni(IniFile file, const LanguageState &language)
    : file_(std::move(file)), language_(language)
{
}

int SysIni::language() const
{
    return file_.readInteger(LanguageSection, QStringLiteral("setlanguage"), 0);
}

void SysIni::setLanguage(int value)
{
    file_.writeInteger(LanguageSection, QStringLiteral("setlanguage"), value);
}

QString SysIni::title() const
{
    return file_.readString(System, QStringLiteral("Titl"), QLatin1String(DefaultTitle));
}

QString SysIni::password() const
{
    return file_.readString(Data, QStringLiteral("Pass"), QString());
}

void SysIni::setPassword(const QString &stored)
{
    file_.writeString(Data, QStringLiteral("Pass"), stored);
}

QString SysIni::micOL() const
{
    return file_.readString(Online, QStringLiteral("MicOL"), QStringLiteral("0"));
}

void SysIni::setMicOL(const QString &text)
{
    file_.writeString(Online, QStringLiteral("MicOL"), text);
}

QString SysIni::voteTitle() const
{
    // The default follows the language in use at the call; a stored title is returned as it is,
    // whatever the language.
    return file_.readString(Vote, QStringLiteral("VoteTitle"),
                            language_.english() ? QStringLiteral("VoteTitle")
                                                : QStringLiteral("表决内容"));
}

QString SysIni::voteContent(int option) const
{
    static const QString chinese[] = {QStringLiteral("赞成"), QStringLiteral("反对"),
                                      QStringLiteral("弃权")};
    // Clamped here as well as in voteKey, because i also indexes the Chinese defaults directly. In
    // English the key's own name serves as the default.
    const int i = qBound(1, option, 3);
    return file_.readString(Vote, voteKey(i), language_.english() ? voteKey(i) : chinese[i - 1]);
}

void SysIni::setVoteTitle(const QString &text)
{
    file_.writeString(Vote, QStringLiteral("VoteTitle"), text);
}

void SysIni::setVoteContent(int option, const QString &text)
{
    file_.writeString(Vote, voteKey(qBound(1, option, 3)), text);
}

QString SysIni::costIP() const
{
    return file_.readString(Costname, QStringLiteral("IP"), QLatin1String(DefaultIP));
}

QString SysIni::costPort() const
{
    return file_.readString(Costname, QStringLiteral("PORT"), QLatin1String(DefaultPort));
}

void SysIni::setCostIP(const QString &text)
{
    file_.writeString(Costname, QStringLiteral("IP"), text);
}

void SysIni::setCostPort(const QString &text)
{
    file_.writeString(Costname, QStringLiteral("PORT"), text);
}

int SysIni::rule(const char *key, int defaultValue) const
{
    // A rule that is missing, or whose text is not a whole number in int range, gives
    // defaultValue.
    return file_.readInteger(Rules, QLatin1String(key), defaultValue);
}

void SysIni::setRule(const char *key, int value)
{
    file_.writeInteger(Rules, QLatin1String(key), value);
}

void SysIni::setRules(const RuleValues &values)
{
    QList<IniFile::Entry> entries;
    entries.reserve(qsizetype(values.size()));
    for (const RuleValue &v : values)
        entries.append({Rules, QLatin1String(v.key), QString::number(v.value)});
    // One call for the whole list, so the rules reach the file together; a setRule call for each
    // would rewrite the file every time and could stop halfway with old and new rules mixed.
    file_.writeStrings(entries);
}

int SysIni::panelView() const { return file_.readInteger(Panel, QStringLiteral("View"), 0); }

void SysIni::setPanelView(int value) { file_.writeInteger(Panel, QStringLiteral("View"), value); }

QString SysIni::display(const char *key, const QString &defaultValue) const
{
    return file_.readString(Display, QLatin1String(key), defaultValue);
}

void SysIni::setDisplay(const DisplayValues &values)
{
    QList<IniFile::Entry> entries;
    entries.reserve(qsizetype(values.size()));
    for (const DisplayValue &v : values)
        entries.append({Display, QLatin1String(v.key), v.value});
    file_.writeStrings(entries);
}

}  // namespace tavenra::settings
