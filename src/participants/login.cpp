/*
 * Decides whether a typed login password fits the stored one, and replaces the stored one on
 * request. Checking and hashing run on a one-thread pool with copies of what they need; the
 * outcome is posted back to the object, and finishCheck and finishChange then do the writing and
 * emit the signals. busy_ covers that whole round trip, so a check and a change exclude each
 * other. load has to run before check, which compares with the password held in memory, while
 * change reads the stored one afresh.
 */
#include "participants/login.h"

#include "base/error.h"
#include "participants/initialpassword.h"
#include "participants/password.h"

#include <QLoggingCategory>

namespace tavenra::participants {

QString loadStoredPassword(const settings::SysIni &sysIni, const QString &appDir)
{
    // A Pass of blanks only counts as unset and falls back to the initial password.
    const QString stored = sysIni.password().trimmed();
    return stored.isEmpty() ? readInitialPassword(appDir) : stored;
}

LoginResult checkLogin(const QString &entry, const QString &storedPassword)
{
    // Settled before any comparison, so an empty entry cannot match an empty stored password: ""
    // against "" is NotConfigured, not Match.
    if (storedPassword.isEmpty())
        return LoginResult::NotConfigured;
    if (storedForm(storedPassword) == StoredForm::Damaged)
        return LoginResult::Damaged;
    return passwordMatches(entry.trimmed(), storedPassword) ? LoginResult::Match
                                                            : LoginResult::Mismatch;
}

QString loginErrorText(const LanguageState &language)
{
    return language.text("密码错误！", "Password Error！");
}

QString notConfiguredText(const LanguageState &language)
{
    return language.text("尚未设置登录密码。请在安装时运行 ./run 设置初始密码"
                         "（或设置环境变量 TAVENRA_INITIAL_PASSWORD），然后重新启动软件。",
                         "No login password is configured. Set the initial password by running "
                         "./run once at installation (or set TAVENRA_INITIAL_PASSWORD), then "
                         "start the console again.");
}

QString damagedText(const LanguageState &language, const QString &file)
{
    // The end of the file name tells which place is meant, because each has its own reset: the
    // initial file is deleted whole, while the settings file loses only its Pass line and the
    // initial password applies again.
    const bool initial = file.endsWith(QLatin1String(InitialPasswordFile));
    const QString reset =
        initial ? language.text("重置方法：关闭软件，删除该文件，再运行一次 ./run 设置新的初始密码"
                                "（或把新密码输入 tavenra-passwd）。",
                                "To reset it: close the console, delete that file, and run ./run "
                                "once to set a new initial password (or pipe the new password "
                                "into tavenra-passwd).")
                : language.text("重置方法：关闭软件，删除该文件 [Data] 段中的 Pass 一行，"
                                "再启动软件用初始密码登录，然后修改密码。",
                                "To reset it: close the console, delete the Pass line of the "
                                "[Data] section in that file, start the console, log in with "
                                "the initial password and change the password.");
    return language
               .text("存储的登录密码已损坏（%1），无法验证任何密码，所以不能登录。",
                     "The stored login password in %1 is damaged: no password can be checked "
                     "against it, so no login is possible.")
               .arg(file) +
           (language.english() ? QStringLiteral(" ") : QString()) + reset;
}

QString changeResultText(const LanguageState &language, ChangeResult result)
{
    // Every result but Changed reads as a wrong old password here, so finishChange deals with
    // Damaged before calling this.
    return result == ChangeResult::Changed ? language.text("修改成功", "Modify Password OK!")
                                           : language.text("原密码错误", "Password Error!");
}

QString checkingText(const LanguageState &language)
{
    return language.text("正在验证密码……", "Checking the password…");
}

Login::Login(const LanguageState &language, settings::SysIni &sysIni, const QString &appDir,
             QObject *parent)
    : QObject(parent), language_(language), sysIni_(sysIni), appDir_(appDir)
{
    pool_.setMaxThreadCount(1);
    // Registered so that the two result types can travel as arguments of queued signals.
    qRegisterMetaType<LoginResult>();
    qRegisterMetaType<ChangeResult>();
}

// A running job uses this object to post its outcome, so it must end before the members go. An
// outcome still queued by then is dropped together with its receiver.
Login::~Login() { pool_.waitForDone(); }

void Login::load()
{
    const QString pass = sysIni_.password().trimmed();
    // Remembered because storedFile names, and replaceStored writes, the place the password came
    // from.
    fromInitialFile_ = pass.isEmpty();
    StoredPassword_ = fromInitialFile_ ? readInitialPassword(appDir_) : pass;
}

bool Login::damaged() const { return storedForm(StoredPassword_) == StoredForm::Damaged; }

QString Login::storedFile() const
{
    // The name is appended as it is, so appDir_ has to end with a separator.
    return fromInitialFile_ ? appDir_ + QLatin1String(InitialPasswordFile) : sysIni_.path();
}

void Login::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged(busy);
}

bool Login::check(const QString &entry)
{
    // A refused call returns false and no checked signal follows for it.
    if (busy_)
        return false;
    setBusy(true);
    // The job gets its own copies of the entry and the stored password, so it never reads
    // StoredPassword_ while the object's thread may be changing it.
    pool_.start([this, entry, stored = StoredPassword_] {
        CheckOutcome outcome;
        outcome.result = checkLogin(entry, stored);
        // Only a match proves that the entry is the real password and may be hashed anew. It is
        // trimmed as in checkLogin, or the new hash would not fit the next login.
        if (outcome.result == LoginResult::Match && needsRehash(stored))
            outcome.replacement = hashPassword(entry.trimmed());
        QMetaObject::invokeMethod(
            this, [this, outcome] { finishCheck(outcome); }, Qt::QueuedConnection);
    });
    return true;
}

void Login::finishCheck(const CheckOutcome &outcome)
{
    // Done while still busy, so a check started from busyChanged already sees the new form. An
    // empty replacement means there is nothing to store.
    if (!outcome.replacement.isEmpty())
        replaceStored(outcome.replacement);
    setBusy(false);
    QString message;
    switch (outcome.result) {
    case LoginResult::Match:
        break;
    case LoginResult::Mismatch:
        message = loginErrorText(language_);
        break;
    case LoginResult::NotConfigured:
        message = notConfiguredText(language_);
        break;
    case LoginResult::Damaged:
        message = damagedText(language_, storedFile());
        break;
    }
    emit checked(outcome.result, message);
}

void Login::replaceStored(const QString &hash)
{
    // The login itself has succeeded: a file that cannot take the new form keeps the old one,
    // which still works, and the next login tries again.
    try {
        if (fromInitialFile_)
            storeInitialPasswordHash(appDir_, hash);
        else
            sysIni_.setPassword(hash);
        // Reached only when the write did not throw, so memory and file keep the same form.
        StoredPassword_ = hash;
    } catch (const Error &e) {
        qWarning("The stored password was not replaced by the new form: %s",
                 qPrintable(e.message()));
    }
}

bool Login::change(const QString &oldEntry, const QString &newEntry)
{
    if (busy_)
        return false;
    setBusy(true);
    // The source is noted together with the password, so a message about damage names the file
    // that was really read.
    const bool initial = sysIni_.password().trimmed().isEmpty();
    const QString current = loadStoredPassword(sysIni_, appDir_);
    const QString currentFile =
        initial ? appDir_ + QLatin1String(InitialPasswordFile) : sysIni_.path();
    pool_.start([this, current, currentFile, oldEntry, newEntry] {
        ChangeOutcome outcome;
        if (storedForm(current) == StoredForm::Damaged) {
            outcome.result = ChangeResult::Damaged;
        } else if (!current.isEmpty() && passwordMatches(oldEntry, current)) {
            // The old entry was compared untrimmed, but the new one is trimmed, as logins trim
            // what is typed.
            const QString next = newEntry.trimmed();
            outcome.result = ChangeResult::Changed;
            outcome.next = next.isEmpty() ? QString() : hashPassword(next);
            // Tells a wanted empty password from a failed hash: "  " trims to "" and is stored as
            // empty, while "abc" with an empty hash sets hashFailed.
            outcome.hashFailed = !next.isEmpty() && outcome.next.isEmpty();
        }
        QMetaObject::invokeMethod(
            this, [this, outcome, currentFile] { finishChange(outcome, currentFile); },
            Qt::QueuedConnection);
    });
    return true;
}

void Login::finishChange(const ChangeOutcome &outcome, const QString &currentFile)
{
    // Cleared before the signals below, so a slot that answers them can start the next check or
    // change at once.
    setBusy(false);
    if (outcome.result == ChangeResult::Damaged) {
        emit changed(outcome.result, damagedText(language_, currentFile));
        return;
    }
    if (outcome.result != ChangeResult::Changed) {
        emit changed(outcome.result, changeResultText(language_, outcome.result));
        return;
    }
    if (outcome.hashFailed) {
        // Nothing is written: an empty Pass would silently bring back the initial password.
        emit changeFailed(language_.text("无法生成新密码的散列值（内存不足），密码未修改。",
                                         "The new password could not be hashed (not enough "
                                         "memory); the password is unchanged."));
        return;
    }
    try {
        sysIni_.setPassword(outcome.next);
    } catch (const Error &e) {
        emit changeFailed(e.message());
        return;
    }
    emit changed(ChangeResult::Changed, changeResultText(language_, ChangeResult::Changed));
}

}  // namespace tavenra::participants
