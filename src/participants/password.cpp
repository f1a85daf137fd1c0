#include "participants/password.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace tavenra::participants {

namespace {

const QString Prefix = QStringLiteral("$pbkdf2-sha256$");
constexpr int HashBytes = 32;
constexpr int SaltBytes = 16;
// A settings file is outside input: refuse counts that would hang the login.
constexpr int MaxIterations = 10000000;

QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray out(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), HashBytes,
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        return QByteArray();
    return out;
}

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) {
        // Still spend the time of a comparison, so the length does not show.
        CRYPTO_memcmp(a.constData(), a.constData(), size_t(a.size()));
        return false;
    }
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString &stored, Parsed *out)
{
    if (!stored.startsWith(Prefix))
        return false;
    const QStringList parts = stored.mid(Prefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    out->iterations = parts[0].toInt(&ok);
    if (!ok || out->iterations < 1 || out->iterations > MaxIterations)
        return false;
    const auto hexOnly = [](const QString &s) {
        for (QChar c : s) {
            if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
                return false;
        }
        return !s.isEmpty() && s.size() % 2 == 0;
    };
    if (!hexOnly(parts[1]) || !hexOnly(parts[2]))
        return false;
    out->salt = QByteArray::fromHex(parts[1].toLatin1());
    out->hash = QByteArray::fromHex(parts[2].toLatin1());
    return out->hash.size() == HashBytes;
}

}  // namespace

QString hashPassword(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray hash = derive(password.toUtf8(), salt, iterations);
    return Prefix + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(hash.toHex());
}

QString hashPassword(const QString &password)
{
    QByteArray salt(SaltBytes, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + SaltBytes));
    return hashPassword(password, salt, PasswordIterations);
}

bool isHashed(const QString &stored)
{
    Parsed p;
    return parse(stored, &p);
}

bool passwordMatches(const QString &candidate, const QString &stored)
{
    Parsed p;
    if (parse(stored, &p)) {
        const QByteArray hash = derive(candidate.toUtf8(), p.salt, p.iterations);
        return !hash.isEmpty() && constantTimeEqual(hash, p.hash);
    }
    return constantTimeEqual(candidate.toUtf8(), stored.toUtf8());
}

}  // namespace tavenra::participants
