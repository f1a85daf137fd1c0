/*
 * Checks, hashes and stores an initial password in a file under appDir, and reads it back. Typed
 * input goes through initialPasswordFromInput() first, because writeInitialPassword() hashes
 * whatever it is given.
 */
#include "participants/initialpassword.h"

#include "base/atomicfile.h"
#include "base/error.h"
#include "participants/password.h"

#include <QFile>
#include <QStringDecoder>

namespace tavenra::participants {

QString readInitialPassword(const QString &appDir)
{
    QFile f(appDir + QLatin1String(InitialPasswordFile));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString value = QString::fromUtf8(f.read(4096)).trimmed();
    // Plain text in the file counts as no password: the result is empty, just as when the file
    // cannot be opened.
    return storedForm(value) != StoredForm::Plain ? value : QString();
}

QString initialPasswordFromInput(const QByteArray &input, QString *problem)
{
    const auto refuse = [problem](const char *why) {
        if (problem)
            *problem = QString::fromLatin1(why);
        return QString();
    };
    QByteArray line = input;
    // LF goes before CR, so "abc\r\n" becomes "abc"; "abc\n\n" keeps one LF and is refused below.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.contains('\n') || line.contains('\r'))
        return refuse("the input spans several lines; give the password on one line");
    if (line.contains('\0'))
        return refuse("the input holds a NUL character");
    // Stateless makes a sequence cut off at the end of the input an error instead of holding it
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString password = QString(utf8.decode(line)).trimmed();
    if (utf8.hasError())
        return refuse("the input is not valid UTF-8 text");
    // Tested after trimming, so spaces alone are refused and an empty result always means refusal.
    if (password.isEmpty())
        return refuse("an empty password is not an initial password");
    return password;
}

void storeInitialPasswordHash(const QString &appDir, const QString &hash)
{
    const QString path = appDir + QLatin1String(InitialPasswordFile);
    QString reason;
    // An empty hash throws before the file is touched, leaving an earlier one as it was.
    if (hash.isEmpty())
        reason = QStringLiteral("the password could not be hashed");
    else if (writeFileAtomically(path, hash.toUtf8() + '\n', &reason))
        return;
    throw Error(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

void writeInitialPassword(const QString &appDir, const QString &password)
{
    storeInitialPasswordHash(appDir, hashPassword(password));
}

}  // namespace tavenra::participants
