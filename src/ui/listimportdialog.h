#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "participants/participantlist.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace tavenra::participants {
class ParticipantDb;
}

namespace tavenra::ui {

// The preview of a participant list before it is imported: the file's rows, its errors by
// line, and the table it goes into. Nothing is written until Import, and Import is offered
// only for a list without errors. Created once at start, shown without blocking.
class ListImportDialog : public QDialog {
    Q_OBJECT
public:
    ListImportDialog(const LanguageState &language, participants::ParticipantDb &database,
                     Notifier &notifier, QWidget *parent = nullptr);

    // Shows a list read from file; the table proposed is the one its headers are named for.
    void preview(const participants::ParticipantList &list, const QString &file);
    // Import: the list into the chosen table, in one transaction; tells the operator and
    // closes. A failure is shown and the window stays open.
    void importList();
    // "mt1" or "mt2".
    QString chosenTable() const;

private:
    QLabel *fileLabel = nullptr;
    QComboBox *tableList = nullptr;
    QTableWidget *rowsGrid = nullptr;
    QLabel *errorsLabel = nullptr;
    QListWidget *errorList = nullptr;
    QLabel *summaryLabel = nullptr;
    QPushButton *importButton = nullptr;
    QPushButton *cancelButton = nullptr;

    const LanguageState &language_;
    participants::ParticipantDb &database_;
    Notifier &notifier_;
    participants::ParticipantList list_;
};

}  // namespace tavenra::ui
