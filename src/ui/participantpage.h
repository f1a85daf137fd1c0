#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "participants/participantdb.h"
#include "participants/participantlist.h"

#include <QWidget>

class QAction;
class QModelIndex;
class QTableView;
class QToolButton;

namespace tavenra::ui {

// The participant-management page: the grid of the online units' participants.
// An edited row is written when the grid leaves it. The list button brings a participant
// list in from a CSV file (through its preview) and takes mt1 or mt2 out to one.
class ParticipantPage : public QWidget {
    Q_OBJECT
public:
    ParticipantPage(const LanguageState &language, participants::ParticipantDb &database,
                    Notifier &notifier, QWidget *parent = nullptr);

    // The grid's column widths, counted from 0; the first column keeps the default.
    static constexpr int ColumnWidths[6] = {0, 100, 100, 100, 150, 400};

    using ExportRows = participants::ParticipantDb::ExportRows;

    // Reads a list file for its preview (listRead); a file that cannot be read is reported.
    void importFile(const QString &path);
    // Writes these rows of mt1 or mt2 to a CSV file and tells the operator how many rows
    // went out.
    void exportFile(const QString &table, const QString &path,
                    ExportRows which = ExportRows::Listed);

signals:
    // A list file was read: its preview shows it, and imports it if the operator says so.
    void listRead(const participants::ParticipantList &list, const QString &file);

private:
    QTableView *grid = nullptr;
    QToolButton *listButton = nullptr;
    QAction *importAction = nullptr;
    QAction *exportMt1Action = nullptr;
    QAction *exportMt2Action = nullptr;
    QAction *exportMt1TemplateAction = nullptr;
    QAction *exportMt2TemplateAction = nullptr;

    void layOutColumns();
    void rowChanged(const QModelIndex &current, const QModelIndex &previous);
    void chooseImportFile();
    void chooseExportFile(const QString &table, ExportRows which);

    const LanguageState &language_;
    participants::ParticipantDb &database_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui
