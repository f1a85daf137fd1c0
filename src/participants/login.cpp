#include "participants/login.h"

#include "participants/initialpassword.h"
#include "participants/password.h"

namespace tavenra::participants {

QString loadStoredPassword(const settings::SysIni &sysIni, const QString &appDir)
{
    const QString stored = sysIni.password().trimmed();
    return stored.isEmpty() ? readInitialPassword(appDir) : stored;
}

LoginResult checkLogin(const QString &entry, const QString &storedPassword)
{
    if (storedPassword.isEmpty())
        return LoginResult::NotConfigured;
    return passwordMatches(entry.trimmed(), storedPassword) ? LoginResult::Match
                                                            : LoginResult::Mismatch;
}

ChangeResult changePassword(settings::SysIni &sysIni, const QString &appDir,
                            const QString &oldEntry, const QString &newEntry)
{
    const QString current = loadStoredPassword(sysIni, appDir);
    if (current.isEmpty() || !passwordMatches(oldEntry, current))
        return ChangeResult::WrongOldPassword;
    const QString next = newEntry.trimmed();
    sysIni.setPassword(next.isEmpty() ? QString() : hashPassword(next));
    return ChangeResult::Changed;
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

QString changeResultText(const LanguageState &language, ChangeResult result)
{
    return result == ChangeResult::Changed ? language.text("修改成功", "Modify Password OK!")
                                           : language.text("原密码错误", "Password Error!");
}

}  // namespace tavenra::participants
