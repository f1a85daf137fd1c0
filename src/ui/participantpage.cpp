#include "ui/participantpage.h"

#include "base/counted.h"
#include "base/error.h"
#include "base/guard.h"
#include "ui/folders.h"
#include "ui/tfrmlistimport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavenra::ui {

ParticipantPage::ParticipantPage(const LanguageState &language,
                                 participants::ParticipantDb &database, Notifier &notifier,
                                 QWidget *parent)
    : QWidget(parent), language_(language), database_(database), notifier_(notifier)
{
    setObjectName(QStringLiteral("ParticipantPage"));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(database_.model());
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);

    ListButton = new QToolButton(this);
    ListButton->setObjectName(QStringLiteral("ListButton"));
    ListButton->setText(language_.text("名单导入/导出", "Participant list"));
    ListButton->setPopupMode(QToolButton::InstantPopup);
    ListButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *menu = new QMenu(ListButton);
    ImportAction = menu->addAction(language_.text("导入 CSV 名单…", "Import a CSV list…"));
    menu->addSeparator();
    ExportMt1Action =
        menu->addAction(language_.text("导出中文名单（mt1）…", "Export the Chinese list (mt1)…"));
    ExportMt2Action =
        menu->addAction(language_.text("导出英文名单（mt2）…", "Export the English list (mt2)…"));
    ListButton->setMenu(menu);
    connect(ImportAction, &QAction::triggered, this, &ParticipantPage::ImportActionTriggered);
    connect(ExportMt1Action, &QAction::triggered, this,
            [this] { ExportActionTriggered(QStringLiteral("mt1")); });
    connect(ExportMt2Action, &QAction::triggered, this,
            [this] { ExportActionTriggered(QStringLiteral("mt2")); });

    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(4, 4, 4, 0);
    tools->addWidget(ListButton);
    tools->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(tools);
    layout->addWidget(DBGrid1, 1);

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

void ParticipantPage::importFile(const QString &path)
{
    guarded(notifier_, [&] {
        const participants::ParticipantList list =
            participants::readParticipantListFile(path, language_);
        if (import_)
            import_->preview(list, path);
    });
}

void ParticipantPage::exportFile(const QString &table, const QString &path)
{
    guarded(notifier_, [&] {
        const int rows = database_.exportList(table, path);
        notifier_.information(
            language_.english()
                ? QStringLiteral("%1 of %2 exported to %3.")
                      .arg(counted(rows, "participant", "participants"), table,
                           QDir::toNativeSeparators(path))
                : QStringLiteral("已把 %1 中的 %2 人导出到 %3。")
                      .arg(table, QString::number(rows), QDir::toNativeSeparators(path)));
    });
}

void ParticipantPage::ImportActionTriggered()
{
    const QString path = QFileDialog::getOpenFileName(
        this, language_.text("导入人员名单", "Import a participant list"), documentsFolder(),
        language_.text("CSV 名单 (*.csv *.txt);;所有文件 (*)",
                       "CSV lists (*.csv *.txt);;All files (*)"));
    if (!path.isEmpty())
        importFile(path);
}

void ParticipantPage::ExportActionTriggered(const QString &table)
{
    QString path = QFileDialog::getSaveFileName(
        this, language_.text("导出人员名单", "Export a participant list"),
        QDir(documentsFolder()).filePath(table + QStringLiteral(".csv")),
        language_.text("CSV 名单 (*.csv)", "CSV lists (*.csv)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) &&
        QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    exportFile(table, path);
}

}  // namespace tavenra::ui
