#pragma once

#include <QString>

namespace tavenra::participants {

// The initial password is an installation setting: set up once on the machine, kept beside
// the program in a file of its own, and only ever in its hashed form.
constexpr const char *InitialPasswordFile = "initial-password";

// The hashed initial password, or "" when none is configured (no file, unreadable, or not
// a hashed value).
QString readInitialPassword(const QString &appDir);

// Hashes password and stores it atomically; throws tavenra::Error naming the file.
void writeInitialPassword(const QString &appDir, const QString &password);

}  // namespace tavenra::participants
