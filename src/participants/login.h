#pragma once

#include "base/state.h"
#include "settings/sysini.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

namespace tavenra::participants {

// StoredPassword at start: [Data] Pass trimmed, or the initial password when that is empty.
// "" when neither is configured.
QString loadStoredPassword(const settings::SysIni &sysIni, const QString &appDir);

// Damaged: the stored value has a known hash prefix but cannot be checked (see
// StoredForm); no entry is accepted until it is reset.
enum class LoginResult { Match, Mismatch, NotConfigured, Damaged };

// The entry is trimmed of blanks before it is compared. Derives a key: not on the window
// thread.
LoginResult checkLogin(const QString &entry, const QString &storedPassword);

enum class ChangeResult { Changed, WrongOldPassword, Damaged };

// The texts of the outcomes, in the operator's language. file is where the damaged value is
// stored.
QString loginErrorText(const LanguageState &language);
QString notConfiguredText(const LanguageState &language);
QString damagedText(const LanguageState &language, const QString &file);
QString changeResultText(const LanguageState &language, ChangeResult result);
// The dialogs' note while a password is being checked.
QString checkingText(const LanguageState &language);

// The login password of this run. Owns StoredPassword.
//
// A check derives a key, which takes up to about a second for a value made by an earlier
// version: every check and change runs on a worker thread of this object's own, and the
// outcome comes back as a signal on the thread that asked (the window thread). One request
// at a time: while one runs, busy() is true and a new one is refused.
class Login : public QObject {
    Q_OBJECT
public:
    Login(const LanguageState &language, settings::SysIni &sysIni, const QString &appDir,
          QObject *parent = nullptr);
    // Waits for a derivation still running (a second at most).
    ~Login() override;

    // Start-up: StoredPassword := [Data] Pass trimmed, or the initial password.
    void load();
    const QString &StoredPassword() const { return StoredPassword_; }
    bool configured() const { return !StoredPassword_.isEmpty(); }
    // StoredPassword has a known hash prefix but cannot be checked.
    bool damaged() const;
    // The file StoredPassword was read from: Sys.ini, or the initial password's file.
    QString storedFile() const;

    bool busy() const { return busy_; }

    // Checks entry (trimmed) against StoredPassword; emits checked() with the message to show
    // ("" on a match). On a match with a value
    // in an earlier form (plain or PBKDF2), the value is replaced by a new hash where it is
    // stored. Returns false, starting nothing, while busy.
    bool check(const QString &entry);
    // Reads Pass afresh, compares the old entry exactly as typed, and writes the new password
    // trimmed: hashed, or empty when it is empty (the next start falls back to the initial
    // password); emits changed() with the message to show, or changeFailed() with the
    // message naming Sys.ini when it cannot be written. StoredPassword stays as it is.
    // Returns false while busy.
    bool change(const QString &oldEntry, const QString &newEntry);

signals:
    void busyChanged(bool busy);
    void checked(tavenra::participants::LoginResult result, const QString &message);
    void changed(tavenra::participants::ChangeResult result, const QString &message);
    void changeFailed(const QString &message);

private:
    struct CheckOutcome {
        LoginResult result = LoginResult::Mismatch;
        QString replacement;  // a new hash of the matched password, when one is due
    };
    struct ChangeOutcome {
        ChangeResult result = ChangeResult::WrongOldPassword;
        QString next;             // what Pass becomes
        bool hashFailed = false;  // no memory for the derivation
    };

    void setBusy(bool busy);
    void finishCheck(const CheckOutcome &outcome);
    void finishChange(const ChangeOutcome &outcome, const QString &currentFile);
    void replaceStored(const QString &hash);

    const LanguageState &language_;
    settings::SysIni &sysIni_;
    const QString &appDir_;
    QString StoredPassword_;
    bool fromInitialFile_ = false;
    bool busy_ = false;
    // Last, so it is gone (its work done) before the members the work reports to.
    QThreadPool pool_;
};

}  // namespace tavenra::participants
