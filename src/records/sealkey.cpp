/*
 * Loads the console's signing key pair from disk, making one when neither key file exists, and
 * reads public key files for checking. The first call of pair() runs load(), which leaves either
 * pair_ set or problem_ (with reason_ for file errors) saying why not. problemText() turns that
 * state into a message, so it has something to tell only after pair() has been called.
 * readPublicKey() stands apart and shares none of this state.
 */
#include "records/sealkey.h"

#include "base/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tavenra::records {

namespace {

QString tr2(bool english, const char *chinese, const char *englishText)
{
    return QString::fromUtf8(english ? englishText : chinese);
}

// The public key is for anyone to read and copy: written with a new file's usual mode.
bool writePublicKey(const QString &file, const PublicKey &key)
{
    // QSaveFile puts the file in place only at commit(), so a failed write leaves no partial key
    // behind.
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(publicKeyFile(key)) >= 0 && out.commit();
}

}  // namespace

const KeyPair *SealKey::pair()
{
    if (!tried_) {
        tried_ = true;
        load();
    }
    return pair_ ? &*pair_ : nullptr;
}

void SealKey::load()
{
    const QString secret = secretFile();
    if (!QFileInfo::exists(secret)) {
        // A new secret key would not match the public key already there, and the step at the end
        // of load() would not replace that one.
        if (QFileInfo::exists(publicFile())) {
            problem_ = Problem::OnlyPublic;
            return;
        }
        const KeyPair made = KeyPair::generate();
        bool existed = false;
        if (!createFileAtomically(secret, secretKeyFile(made), &reason_, &existed) && !existed) {
            problem_ = Problem::NotMade;
            return;
        }
        // Made by another program meanwhile (the command line tool): that key is the one.
    }
    // A key just made is also read back, so pair_ always comes from what the file holds.
    QFile in(secret);
    if (!in.open(QIODevice::ReadOnly)) {
        problem_ = Problem::Unreadable;
        reason_ = in.errorString();
        return;
    }
    // A key file is two short lines; anything much longer is not one.
    pair_ = parseSecretKey(in.read(4096));
    if (!pair_) {
        problem_ = Problem::Damaged;
        return;
    }
    // A failed write here leaves the pair usable; the next run finds the file missing and tries
    // again.
    if (!QFileInfo::exists(publicFile()))
        writePublicKey(publicFile(), pair_->pub);
}

QString SealKey::problemText(bool english) const
{
    const QString secret = QDir::toNativeSeparators(secretFile());
    const QString pub = QDir::toNativeSeparators(publicFile());
    switch (problem_) {
    case Problem::None:
        return QString();
    case Problem::Damaged:
        return tr2(english, "签名密钥文件 %1 已损坏（或已加密），无法使用。",
                   "The signing key file %1 is damaged (or encrypted) and cannot be used.")
            .arg(secret);
    case Problem::Unreadable:
        // Both values go into one arg() call, so a "%2" inside the path is not taken for a
        // placeholder.
        return tr2(english, "无法读取签名密钥文件 %1（%2）。",
                   "The signing key file %1 cannot be read (%2).")
            .arg(secret, reason_);
    case Problem::OnlyPublic:
        return tr2(english,
                   "找不到签名密钥文件 %1，但公钥 %2 还在：请从备份恢复密钥；"
                   "若要换用新密钥，请先把公钥移走。",
                   "The signing key file %1 is missing, but its public key %2 is there: restore "
                   "the key from a backup, or move the public key away to have a new pair made.")
            .arg(secret, pub);
    case Problem::NotMade:
        return tr2(english, "无法创建签名密钥文件 %1（%2）。",
                   "The signing key file %1 cannot be made (%2).")
            .arg(secret, reason_);
    }
    return QString();
}

PublicKeyFile readPublicKey(const QString &file)
{
    PublicKeyFile read;
    QFile in(file);
    // A folder, or a file that cannot be opened, counts as Missing too.
    if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly)) {
        read.problem = PublicKeyFile::Problem::Missing;
        return read;
    }
    read.key = parsePublicKey(in.read(4096));
    if (!read.key)
        read.problem = PublicKeyFile::Problem::Damaged;
    return read;
}

}  // namespace tavenra::records
