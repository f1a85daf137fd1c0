#include "participants/password.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sodium.h>

namespace tavenra::participants {

namespace {

const QString Pbkdf2Prefix = QStringLiteral("$pbkdf2-sha256$");
const QString Argon2idPrefix = QStringLiteral("$argon2id$");
// Argon2's other variants: never made here, so a value with these prefixes is no plain
// password either; it counts as damaged.
const QString OtherArgon2Prefixes[] = {QStringLiteral("$argon2i$"), QStringLiteral("$argon2d$")};

constexpr int Pbkdf2HashBytes = 32;
constexpr int SaltBytes = 16;
// Bounds of the Argon2 fields that libsodium verifies; hash and salt lengths as the PHC
// format allows them.
constexpr int MinArgon2SaltBytes = 8;
constexpr int MaxArgon2SaltBytes = 48;
constexpr int MinArgon2HashBytes = 16;
constexpr int MaxArgon2HashBytes = 64;

bool sodiumReady()
{
    // Thread-safe and idempotent; the derivations run on worker threads.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray out(Pbkdf2HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), Pbkdf2HashBytes,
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

struct Pbkdf2Value {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool isHex(const QString &s)
{
    for (QChar c : s) {
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
            return false;
    }
    return !s.isEmpty() && s.size() % 2 == 0;
}

// A decimal without sign or leading zero, 1..max.
bool parseCount(const QString &text, quint64 max, quint64 *value)
{
    if (text.isEmpty() || text.size() > 10 || text.startsWith(QLatin1Char('0')))
        return false;
    quint64 v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + quint64(c.unicode() - '0');
    }
    if (v > max)
        return false;
    *value = v;
    return true;
}

bool parsePbkdf2(const QString &stored, Pbkdf2Value *out)
{
    const QStringList parts = stored.mid(Pbkdf2Prefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    quint64 iterations = 0;
    if (!parseCount(parts[0], MaxPbkdf2Iterations, &iterations))
        return false;
    if (!isHex(parts[1]) || !isHex(parts[2]))
        return false;
    out->iterations = int(iterations);
    out->salt = QByteArray::fromHex(parts[1].toLatin1());
    out->hash = QByteArray::fromHex(parts[2].toLatin1());
    return out->hash.size() == Pbkdf2HashBytes;
}

bool base64Length(const QString &text, int min, int max)
{
    const QByteArray in = text.toLatin1();
    if (in.isEmpty() || QString::fromLatin1(in) != text)
        return false;
    QByteArray out(max + 1, '\0');
    size_t length = 0;
    const char *end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()),
                          in.constData(), size_t(in.size()), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        end != in.constData() + in.size())
        return false;
    return int(length) >= min && int(length) <= max;
}

// The strict PHC form, and a cost within the caps. libsodium verifies what passes here.
bool parseArgon2id(const QString &stored, Argon2Cost *cost)
{
    if (!sodiumReady() || stored.size() >= int(crypto_pwhash_STRBYTES))
        return false;
    const QStringList parts = stored.mid(Argon2idPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("v=19"))
        return false;
    const QStringList params = parts[1].split(QLatin1Char(','));
    if (params.size() != 3 || !params[0].startsWith(QLatin1String("m=")) ||
        !params[1].startsWith(QLatin1String("t=")) || !params[2].startsWith(QLatin1String("p=")))
        return false;
    quint64 m = 0;
    quint64 t = 0;
    quint64 p = 0;
    if (!parseCount(params[0].mid(2), MaxArgon2MemoryKiB, &m) ||
        !parseCount(params[1].mid(2), MaxArgon2Work, &t) ||
        !parseCount(params[2].mid(2), MaxArgon2Lanes, &p))
        return false;
    // Argon2 needs 8 KiB per lane at least; the work is memory times passes whatever the
    // lanes (libsodium fills them one after the other).
    if (m < 8 * p || m * t > MaxArgon2Work)
        return false;
    if (!base64Length(parts[2], MinArgon2SaltBytes, MaxArgon2SaltBytes) ||
        !base64Length(parts[3], MinArgon2HashBytes, MaxArgon2HashBytes))
        return false;
    if (cost)
        *cost = Argon2Cost{quint32(m), quint32(t), quint32(p)};
    return true;
}

// A known prefix, whole or cut short: a value cut inside the prefix ("$argon2id" with
// nothing after it) is what is left of a hash, and would otherwise be taken for a plain
// password that anyone reading the file could type.
bool hasKnownPrefix(const QString &stored)
{
    const auto known = [&stored](const QString &prefix) {
        return stored.startsWith(prefix) || (!stored.isEmpty() && prefix.startsWith(stored));
    };
    if (known(Pbkdf2Prefix) || known(Argon2idPrefix))
        return true;
    for (const QString &prefix : OtherArgon2Prefixes) {
        if (known(prefix))
            return true;
    }
    return false;
}

}  // namespace

StoredForm storedForm(const QString &stored)
{
    if (!hasKnownPrefix(stored))
        return StoredForm::Plain;
    if (stored.startsWith(Argon2idPrefix))
        return parseArgon2id(stored, nullptr) ? StoredForm::Argon2id : StoredForm::Damaged;
    Pbkdf2Value p;
    if (stored.startsWith(Pbkdf2Prefix) && parsePbkdf2(stored, &p))
        return StoredForm::Pbkdf2;
    return StoredForm::Damaged;
}

QString hashPassword(const QString &password)
{
    char out[crypto_pwhash_STRBYTES];
    const QByteArray utf8 = password.toUtf8();
    if (!sodiumReady() ||
        crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), NewHashCost.passes,
                              size_t(NewHashCost.memoryKiB) * 1024,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return QString();  // out of memory: the caller stores nothing
    static_assert(SaltBytes == crypto_pwhash_SALTBYTES, "the salt of new hashes");
    return QString::fromLatin1(out);
}

QString hashPasswordPbkdf2(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations);
    return Pbkdf2Prefix + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(hash.toHex());
}

bool isHashed(const QString &stored)
{
    const StoredForm form = storedForm(stored);
    return form == StoredForm::Argon2id || form == StoredForm::Pbkdf2;
}

bool needsRehash(const QString &stored)
{
    Argon2Cost cost;
    if (!stored.startsWith(Argon2idPrefix) || !parseArgon2id(stored, &cost))
        return storedForm(stored) != StoredForm::Damaged;
    return cost.memoryKiB < NewHashCost.memoryKiB || cost.passes < NewHashCost.passes;
}

bool passwordMatches(const QString &candidate, const QString &stored)
{
    switch (storedForm(stored)) {
    case StoredForm::Argon2id: {
        const QByteArray utf8 = candidate.toUtf8();
        const QByteArray hash = stored.toLatin1();
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) ==
               0;
    }
    case StoredForm::Pbkdf2: {
        Pbkdf2Value p;
        parsePbkdf2(stored, &p);
        const QByteArray hash = pbkdf2(candidate.toUtf8(), p.salt, p.iterations);
        return !hash.isEmpty() && constantTimeEqual(hash, p.hash);
    }
    case StoredForm::Plain:
        return constantTimeEqual(candidate.toUtf8(), stored.toUtf8());
    case StoredForm::Damaged:
        break;
    }
    return false;
}

}  // namespace tavenra::participants
