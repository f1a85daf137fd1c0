#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tavenra::participants {

// The stored forms of a password, told apart by their prefix:
// - "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<hash>": Argon2id in the standard
//   PHC string form (salt and hash in unpadded base64), the form of every new hash;
// - "$pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>": PBKDF2-HMAC-SHA256 over the UTF-8
//   bytes, as earlier versions of this console stored it; still accepted;
// - anything without a known prefix: a plain password from an earlier console; accepted.
// A value with a known prefix that does not parse, or asks for more work than the caps
// below, is damaged, and so is a value cut inside such a prefix ("$argon2id", "$pbkdf2",
// even "$"): no entry matches it, never even compared as plain text, so a damaged hash
// cannot be used as a password by typing what the file shows.
enum class StoredForm { Plain, Argon2id, Pbkdf2, Damaged };

struct Argon2Cost {
    quint32 memoryKiB = 0;
    quint32 passes = 0;
    quint32 lanes = 0;
};

// New hashes: 19 MiB, 2 passes, 1 lane, the widely used minimum for Argon2id, which keeps a
// login check well under 200 ms on a modest office PC.
constexpr Argon2Cost NewHashCost{19 * 1024, 2, 1};

// The most a stored value may ask for. The settings file is outside input, and a check runs
// at every login attempt: the caps are about what this console's reference machine verifies
// in 1 s (see README, Login password), and above the cost of every hash this console makes.
constexpr int MaxPbkdf2Iterations = 3000000;
constexpr quint32 MaxArgon2MemoryKiB = 256 * 1024;
// memory times passes, in KiB: 256 MiB twice, or 19 MiB 26 times.
constexpr quint64 MaxArgon2Work = quint64(512) * 1024;
constexpr quint32 MaxArgon2Lanes = 16;

StoredForm storedForm(const QString &stored);

// A new hash of password: Argon2id at NewHashCost with a fresh random 16-byte salt. Takes
// tens of milliseconds: never on the window thread.
QString hashPassword(const QString &password);
// The earlier form, with a given salt and count: for tests and for checking against other
// implementations. Refuses nothing; a count above the cap makes a damaged value.
QString hashPasswordPbkdf2(const QString &password, const QByteArray &salt, int iterations);

// A hash in a form this console checks (Argon2id or PBKDF2 within the caps).
bool isHashed(const QString &stored);
// Whether a stored value should be replaced by a new hash once its password is known: a
// plain value, a PBKDF2 value, or Argon2id below NewHashCost.
bool needsRehash(const QString &stored);

// Whether candidate is the password that stored holds: a hashed value by hashing the
// candidate with its salt and cost, a plain one by exact comparison; a damaged one never.
// Comparisons take constant time. Neither trims: the callers decide what they trim.
// Derives a key: never on the window thread.
bool passwordMatches(const QString &candidate, const QString &stored);

}  // namespace tavenra::participants
