#pragma once

#include "base/state.h"
#include "settings/sysini.h"

#include <QObject>
#include <QString>

namespace tavenra::participants {

// StoredPassword at start: [Data] Pass trimmed, or the initial password when that is empty.
// "" when neither is configured.
QString loadStoredPassword(const settings::SysIni &sysIni, const QString &appDir);

enum class LoginResult { Match, Mismatch, NotConfigured };

// The entry is trimmed of blanks before it is compared.
LoginResult checkLogin(const QString &entry, const QString &storedPassword);

enum class ChangeResult { Changed, WrongOldPassword };

// Reads Pass afresh, compares the old entry exactly as typed, and writes the new password
// trimmed: hashed, or empty when it is empty (the next start falls back to the initial
// password). Throws tavenra::Error naming Sys.ini when the write fails.
ChangeResult changePassword(settings::SysIni &sysIni, const QString &appDir,
                            const QString &oldEntry, const QString &newEntry);

// The texts of the outcomes, in the operator's language.
QString loginErrorText(const LanguageState &language);
QString notConfiguredText(const LanguageState &language);
QString changeResultText(const LanguageState &language, ChangeResult result);

// The login password of this run. Owns StoredPassword.
class Login : public QObject {
    Q_OBJECT
public:
    Login(settings::SysIni &sysIni, const QString &appDir, QObject *parent = nullptr)
        : QObject(parent), sysIni_(sysIni), appDir_(appDir)
    {
    }

    // Start-up: StoredPassword := [Data] Pass trimmed, or the initial password.
    void load() { StoredPassword_ = loadStoredPassword(sysIni_, appDir_); }
    const QString &StoredPassword() const { return StoredPassword_; }
    bool configured() const { return !StoredPassword_.isEmpty(); }

    LoginResult check(const QString &entry) const { return checkLogin(entry, StoredPassword_); }
    ChangeResult change(const QString &oldEntry, const QString &newEntry)
    {
        const ChangeResult result = changePassword(sysIni_, appDir_, oldEntry, newEntry);
        emit changeTried(result == ChangeResult::Changed);
        return result;
    }

signals:
    // A change was asked for: made, or refused for a wrong old password (meeting records).
    // Carries nothing of either password.
    void changeTried(bool changed);

private:
    settings::SysIni &sysIni_;
    const QString &appDir_;
    QString StoredPassword_;
};

}  // namespace tavenra::participants
