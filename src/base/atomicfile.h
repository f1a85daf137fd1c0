#pragma once

#include <QByteArray>
#include <QString>

namespace tavenra {

// Replaces the file at path with data at once: a temporary file beside it, then a rename, so
// a reader sees the old content or the new, never a part. A file made here is created
// readable and writable by its owner only (0600) from its first byte on, because the
// console's files may hold password material; an existing file keeps its mode, which is
// never widened. Returns false with *reason set when the file cannot be written; the file is
// then as it was (a missing one stays missing).
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *reason);

// Makes a new file at path with data, whole or not at all, and the owner's alone (0600) from
// its first byte, but never replaces one: a file that is there already, even one another
// program made a moment ago, stays as it is and *existed is set. Returns false with *reason
// set when the file was not made.
bool createFileAtomically(const QString &path, const QByteArray &data, QString *reason,
                          bool *existed);

}  // namespace tavenra
