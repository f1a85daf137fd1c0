#include "ui/folders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavenra::ui {

namespace {

// The folder of the last file chosen, for this run.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

QString run(QFileDialog &dialog)
{
    // Qt's own dialog on every desktop: a desktop's dialog asks about replacing a file
    // before the suffix is added, so it would ask about another file than the one written.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString file = dialog.selectedFiles().constFirst();
    lastFolder() = QFileInfo(file).absolutePath();
    return file;
}

}  // namespace

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QDir::homePath();
}

QString dialogFolder()
{
    const QString &last = lastFolder();
    return !last.isEmpty() && QDir(last).exists() ? last : documentsFolder();
}

QString chooseFileToOpen(QWidget *parent, const QString &caption, const QString &filter)
{
    QFileDialog dialog(parent, caption, dialogFolder(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog);
}

QString chooseFileToSave(QWidget *parent, const QString &caption, const QString &fileName,
                         const QString &filter, const QString &suffix)
{
    QFileDialog dialog(parent, caption, dialogFolder(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(fileName);
    return run(dialog);
}

QString chooseNameToSave(QWidget *parent, const QString &caption, const QString &fileName,
                         const QString &filter)
{
    QFileDialog dialog(parent, caption, dialogFolder(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(fileName);
    return run(dialog);
}

}  // namespace tavenra::ui
