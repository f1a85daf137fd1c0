#pragma once

#include <QDateTime>
#include <QString>

#include <initializer_list>

namespace tavenra {

// Moves a file the console cannot use out of the way, beside itself under a dated name:
// records.db becomes records-2026-03-05-090000.db (-2, -3, … when that name is taken), and
// each companion (file + suffix, such as a database's "-wal") moves with it under the new
// name. A name is taken when the file or any companion of that name exists. Returns the new
// name of the file, or an empty text when it could not be renamed.
QString moveAside(const QString &file, const QDateTime &when,
                  std::initializer_list<const char *> companions = {});

}  // namespace tavenra
