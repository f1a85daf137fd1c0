#pragma once

#include "app/state.h"
#include "settings/sysini.h"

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
QString loginErrorText(const SharedState &state);
QString notConfiguredText(const SharedState &state);
QString changeResultText(const SharedState &state, ChangeResult result);

}  // namespace tavenra::participants
