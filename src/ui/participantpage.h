#pragma once

#include "base/notifier.h"
#include "participants/participantdb.h"

#include <QWidget>

class QModelIndex;
class QTableView;

namespace tavenra::ui {

// The participant-management page (TabSheet2): the grid of the online units' participants.
// An edited row is written when the grid leaves it.
class ParticipantPage : public QWidget {
    Q_OBJECT
public:
    ParticipantPage(participants::ParticipantDb &database, Notifier &notifier,
                    QWidget *parent = nullptr);

    // The grid's column widths, counted from 0; the first column keeps the default.
    static constexpr int ColumnWidths[6] = {0, 100, 100, 100, 150, 400};

    QTableView *DBGrid1 = nullptr;

private:
    void layOutColumns();
    void DBGrid1RowChanged(const QModelIndex &current, const QModelIndex &previous);

    participants::ParticipantDb &database_;
    Notifier &notifier_;
};

}  // namespace tavenra::ui
