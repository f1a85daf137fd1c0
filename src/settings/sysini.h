#pragma once

#include "base/state.h"
#include "settings/inifile.h"

#include <QString>

#include <vector>

namespace tavenra::settings {

// Sys.ini beside the program: every key the console reads or writes, with its default.
class SysIni {
public:
    static constexpr const char *FileName = "Sys.ini";
    static constexpr const char *DefaultIP = "192.168.1.100";
    static constexpr const char *DefaultPort = "9090";
    // The meeting title of a file where none was ever set.
    static constexpr const char *DefaultTitle = "xxxx";

    // language picks the [Vote] defaults.
    SysIni(const QString &appDir, const LanguageState &language);
    // The keys over settings held elsewhere (IniFile::fromBytes: in memory).
    SysIni(IniFile file, const LanguageState &language);

    IniFile &file() { return file_; }
    const IniFile &file() const { return file_; }
    const QString &path() const { return file_.path(); }

    int language() const;
    void setLanguage(int value);

    QString title() const;

    QString password() const;  // [Data] Pass as stored (may be a hash); "" when absent
    void setPassword(const QString &stored);

    QString micOL() const;
    void setMicOL(const QString &text);

    QString voteTitle() const;
    QString voteContent(int option) const;  // option 1..3
    void setVoteTitle(const QString &text);
    void setVoteContent(int option, const QString &text);

    QString costIP() const;
    QString costPort() const;
    void setCostIP(const QString &text);
    void setCostPort(const QString &text);

    // [Rules]: the vote rules and the speaking time. A later addition to the file: consoles
    // that do not know the section pass it over, and without it everything runs as before.
    int rule(const char *key, int defaultValue) const;
    void setRule(const char *key, int value);
    // Several keys of [Rules] in one write of the file: all stored, or none (it throws
    // tavenra::Error, and the file stays as it was).
    struct RuleValue {
        const char *key;
        int value;
    };
    using RuleValues = std::vector<RuleValue>;
    void setRules(const RuleValues &values);

    // [Panel] View: 0 the buttons, 1 the seat plan. A later addition; absent reads as 0.
    int panelView() const;
    void setPanelView(int value);
    // [Display]: the room display, a later addition as [Rules] is; without it the display is
    // off. Several keys in one write, all or none, as setRules.
    QString display(const char *key, const QString &defaultValue) const;
    struct DisplayValue {
        const char *key;
        QString value;
    };
    using DisplayValues = std::vector<DisplayValue>;
    void setDisplay(const DisplayValues &values);

private:
    IniFile file_;
    const LanguageState &language_;
};

}  // namespace tavenra::settings
