#pragma once

#include <QString>

class QWidget;

namespace tavenra::ui {

// Where a file dialog opens: the user's documents folder where it exists, else the home
// folder. (A documents folder that does not exist would be taken by the dialog as a file
// name and shown in the name field.)
QString documentsFolder();

// The folder the next file dialog opens in: the folder of the last file chosen in one of
// them during this run (while it exists), else documentsFolder().
QString dialogFolder();

// The console's file dialogs: they open in dialogFolder() and remember the folder of the
// file chosen. Empty when the operator cancels.
QString chooseFileToOpen(QWidget *parent, const QString &caption, const QString &filter);
// A name typed without a suffix gets suffix (without the dot) before the dialog asks whether
// to replace an existing file: "list" is asked about as "list.csv", the file it would write.
QString chooseFileToSave(QWidget *parent, const QString &caption, const QString &fileName,
                         const QString &filter, const QString &suffix);
// A name for the caller to complete: no suffix is added and nothing is asked, since the
// caller decides the file's final name (its suffix) and asks about replacing that one.
QString chooseNameToSave(QWidget *parent, const QString &caption, const QString &fileName,
                         const QString &filter);

}  // namespace tavenra::ui
