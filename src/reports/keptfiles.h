#pragma once

#include <QString>
#include <QStringList>

namespace tavenra::reports {

// The console's own files, which no export may be written onto: the records file with its
// -wal and -shm, and the settings, the participant database, the initial password, the
// seal key pair and the seat plan beside it and in each program folder given. ":memory:" and ""
// stand for no records file.
QStringList keptFiles(const QString &recordsFile, const QStringList &programFolders = {});

// Why an export may not be written to file, in the language given; "" when it may. A file is
// refused when it is one of kept, whatever the name it goes by: another spelling of the path,
// a symbolic link to it (followed as the export's own write would follow it), a hard link.
QString refusal(const QString &file, const QStringList &kept, bool english);

}  // namespace tavenra::reports
