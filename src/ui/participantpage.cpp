#include "ui/participantpage.h"

#include "base/guard.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tavenra::ui {

ParticipantPage::ParticipantPage(participants::ParticipantDb &database, Notifier &notifier,
                                 QWidget *parent)
    : QWidget(parent), database_(database), notifier_(notifier)
{
    setObjectName(QStringLiteral("ParticipantPage"));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(database_.model());
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);

    connect(database_.model(), &participants::ParticipantModel::writeFailed, this,
            [this](const QString &message) { notifier_.error(message); });
    connect(database_.model(), &participants::ParticipantModel::rowsShown, this,
            &ParticipantPage::layOutColumns);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ParticipantPage::DBGrid1RowChanged);
    layOutColumns();
}

void ParticipantPage::layOutColumns()
{
    const int columns = database_.model()->columnCount();
    for (int c = 1; c < 6 && c < columns; ++c)
        DBGrid1->setColumnWidth(c, ColumnWidths[c]);
}

void ParticipantPage::DBGrid1RowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(current);
    auto *model = database_.model();
    if (previous.isValid() && model->pendingRow() == previous.row())
        guarded(notifier_, [&] { model->submitRow(); });
}

}  // namespace tavenra::ui
