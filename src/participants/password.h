#pragma once

#include <QByteArray>
#include <QString>

namespace tavenra::participants {

// The stored form of a password: "$pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>",
// PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes with a 16-byte random salt.
// Anything else in the settings file is a plain password from an earlier console.
constexpr int PasswordIterations = 600000;

QString hashPassword(const QString &password);
// With a given salt and count; for checking against other implementations.
QString hashPassword(const QString &password, const QByteArray &salt, int iterations);

bool isHashed(const QString &stored);

// Whether candidate is the password that stored holds: a hashed value by hashing the
// candidate with its salt and count, a plain one by exact comparison. Both compare in
// constant time. Neither trims: the callers decide what they trim.
bool passwordMatches(const QString &candidate, const QString &stored);

}  // namespace tavenra::participants
