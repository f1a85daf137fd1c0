#pragma once

#include <QString>

namespace tavenra::participants {

// The initial password is an installation setting: set up once on the machine, kept beside
// the program in a file of its own, readable by its owner only, and only ever in its hashed
// form.
constexpr const char *InitialPasswordFile = "initial-password";

// The stored initial password, or "" when none is configured (no file, unreadable, or a
// plain text). A value with a known hash prefix is returned even when it is damaged, so the
// login can say so rather than claim that no password is configured.
QString readInitialPassword(const QString &appDir);

// Hashes password and stores it atomically; throws tavenra::Error naming the file. Derives
// a key: not on the window thread.
void writeInitialPassword(const QString &appDir, const QString &password);
// The password in what tavenra-passwd read from its input: one line of UTF-8, a final line
// break allowed, trimmed of blanks. "" with *problem set to a plain English reason when the
// input is not valid UTF-8, spans several lines, holds a NUL character, or is blank.
QString initialPasswordFromInput(const QByteArray &input, QString *problem);

// Stores an already hashed value in its place (the login's upgrade of an earlier form).
void storeInitialPasswordHash(const QString &appDir, const QString &hash);

}  // namespace tavenra::participants
