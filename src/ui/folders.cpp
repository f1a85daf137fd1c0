#include "ui/folders.h"

#include <QDir>
#include <QStandardPaths>

namespace tavenra::ui {

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath();
}

}  // namespace tavenra::ui
