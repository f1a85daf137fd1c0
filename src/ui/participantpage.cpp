/*
 * Shows the participant model in an editable grid and moves participant lists in and out of files.
 * Edits stay pending in the model until the current row changes, when rowChanged() submits them.
 * The menu's actions go through chooseImportFile() or chooseExportFile(), which ask for a path, to
 * importFile() or exportFile(), which do the work. An import stops at the listRead signal: this
 * page changes no participants with it. Failures and results reach the operator through the
 * notifier.
 */
#include "ui/participantpage.h"

#include "base/counted.h"
#include "base/guard.h"
#include "ui/folders.h"

#include <QAction>
#include <QDir>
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
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setModel(database_.model());
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->verticalHeader()->setDefaultSectionSize(22);

    listButton = new QToolButton(this);
    listButton->setObjectName(QStringLiteral("ListButton"));
    // The captions of the button and its menu are picked once, here, while the messages and file
    // dialogs ask language_ each time they are needed.
    listButton->setText(language_.text("名单导入/导出", "Participant list"));
    listButton->setPopupMode(QToolButton::InstantPopup);
    listButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // setMenu() does not take ownership, so the button is made the menu's parent and deletes it.
    auto *menu = new QMenu(listButton);
    importAction = menu->addAction(language_.text("导入 CSV 名单…", "Import a CSV list…"));
    importAction->setObjectName(QStringLiteral("ImportAction"));
    menu->addSeparator();
    exportMt1Action = menu->addAction(language_.text("导出中文名单…", "Export the Chinese list…"));
    exportMt1Action->setObjectName(QStringLiteral("ExportMt1Action"));
    exportMt2Action = menu->addAction(language_.text("导出英文名单…", "Export the English list…"));
    exportMt2Action->setObjectName(QStringLiteral("ExportMt2Action"));
    menu->addSeparator();
    exportMt1TemplateAction =
        menu->addAction(language_.text("导出中文名单模板（全部 256 个地址）…",
                                       "Export a Chinese list template (all 256 addresses)…"));
    exportMt1TemplateAction->setObjectName(QStringLiteral("ExportMt1TemplateAction"));
    exportMt2TemplateAction =
        menu->addAction(language_.text("导出英文名单模板（全部 256 个地址）…",
                                       "Export an English list template (all 256 addresses)…"));
    exportMt2TemplateAction->setObjectName(QStringLiteral("ExportMt2TemplateAction"));
    listButton->setMenu(menu);
    connect(importAction, &QAction::triggered, this, &ParticipantPage::chooseImportFile);
    // The inner lambda copies the table name's pointer and the kind of rows, so it outlives this
    // helper. The pointer stays valid because the names passed in are string literals.
    const auto exportOn = [this](QAction *action, const char *table, ExportRows which) {
        connect(action, &QAction::triggered, this,
                [this, table, which] { chooseExportFile(QLatin1String(table), which); });
    };
    exportOn(exportMt1Action, "mt1", ExportRows::Listed);
    exportOn(exportMt2Action, "mt2", ExportRows::Listed);
    exportOn(exportMt1TemplateAction, "mt1", ExportRows::Template);
    exportOn(exportMt2TemplateAction, "mt2", ExportRows::Template);

    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(4, 4, 4, 0);
    tools->addWidget(listButton);
    tools->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(tools);
    layout->addWidget(grid, 1);

    connect(database_.model(), &participants::ParticipantModel::writeFailed, this,
            [this](const QString &message) { notifier_.error(message); });
    connect(database_.model(), &participants::ParticipantModel::rowsShown, this,
            &ParticipantPage::layOutColumns);
    // Has to come after setModel(), which gives the grid a new selection model; a connection made
    // to an earlier one would not follow.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ParticipantPage::rowChanged);
    // The first layout is done by hand, for columns the model already has; later ones follow
    // rowsShown.
    layOutColumns();
}

void ParticipantPage::layOutColumns()
{
    const int columns = database_.model()->columnCount();
    // Starts at 1 to leave the first column alone. The 6 is the size of ColumnWidths, and the
    // second bound covers a model with fewer columns: with 4, only columns 1 to 3 are set.
    for (int c = 1; c < 6 && c < columns; ++c)
        grid->setColumnWidth(c, ColumnWidths[c]);
}

void ParticipantPage::rowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(current);
    auto *model = database_.model();
    // Moving between cells of one row does not get here, so a row is submitted once, on leaving
    // it. With an edit pending in row 3, going to row 5 gives a previous row of 3 and submits it.
    // The previous index is invalid when there was no current cell.
    if (previous.isValid() && model->pendingRow() == previous.row())
        guarded(notifier_, [&] { model->submitRow(); });
}

void ParticipantPage::importFile(const QString &path)
{
    guarded(notifier_, [&] {
        // The whole list is read before the signal goes out; if reading throws, listRead is not
        // emitted and no preview gets half a list.
        const participants::ParticipantList list =
            participants::readParticipantListFile(path, language_);
        emit listRead(list, path);
    });
}

void ParticipantPage::exportFile(const QString &table, const QString &path, ExportRows which)
{
    guarded(notifier_, [&] {
        // The file is written first, so the texts below speak of rows that have gone out; an
        // exception here skips them.
        const participants::ParticipantDb::Exported written =
            database_.exportList(table, path, which);
        const QString list = participants::listName(table, language_);
        const QString file = QDir::toNativeSeparators(path);
        const bool english = language_.english();
        if (written.rows == 0) {
            // Only possible for the listed rows: nobody named and no unit online.
            const QString templateAction = table == QLatin1String("mt2")
                                               ? exportMt2TemplateAction->text()
                                               : exportMt1TemplateAction->text();
            // The template's name is taken from the menu action, so the message quotes the entry
            // just as the menu shows it. Passing all the strings to one arg() call fills the
            // places in a single pass: a "%1" inside the path is left as it is.
            notifier_.information(
                english ? QStringLiteral("The %1 has no participants and no unit is online: "
                                         "only the header was written to %2. For a list to "
                                         "fill in, use \"%3\".")
                              .arg(list, file, templateAction)
                        : QStringLiteral("%1中没有人员，也没有在线单元：只把表头写入了 %2。"
                                         "要得到一份可填写的名单，请用“%3”。")
                              .arg(list, file, templateAction));
            // Leaves the lambda, so the ordinary message below is not shown as well.
            return;
        }
        // The two languages order their parts differently: %1 is the count in English and the list
        // in Chinese. The single arg() call takes only strings, hence QString::number().
        QString text = english ? QStringLiteral("%1 of the %2 written to %3.")
                                     .arg(counted(written.rows, "row", "rows"), list, file)
                               : QStringLiteral("已把%1的 %2 行写入 %3。")
                                     .arg(list, QString::number(written.rows), file);
        // Added only when some rows lack a name. English needs two forms, "1 of them is" and "3 of
        // them are"; the Chinese sentence serves for both.
        if (written.unnamed > 0)
            text +=
                english
                    ? QStringLiteral(" %1 without a name yet: fill the names in, then "
                                     "import the file.")
                          .arg(written.unnamed == 1
                                   ? QStringLiteral("1 of them is")
                                   : QStringLiteral("%1 of them are").arg(written.unnamed))
                    : QStringLiteral("其中 %1 行还没有姓名：填好后即可导入。").arg(written.unnamed);
        notifier_.information(text);
    });
}

void ParticipantPage::chooseImportFile()
{
    const QString path =
        chooseFileToOpen(this, language_.text("导入人员名单", "Import a participant list"),
                         language_.text("CSV 名单 (*.csv *.txt);;所有文件 (*)",
                                        "CSV lists (*.csv *.txt);;All files (*)"));
    // An empty path means no file was chosen, and the page does nothing.
    if (!path.isEmpty())
        importFile(path);
}

void ParticipantPage::chooseExportFile(const QString &table, ExportRows which)
{
    const QString list = participants::listName(table, language_);
    // The file is named for the list as the operator knows it: "中文名单.csv".
    const QString name =
        which == ExportRows::Template ? language_.text("%1模板", "%1 template").arg(list) : list;
    // A template's suffix goes before the extension, so "中文名单" is offered as "中文名单模板.csv". The
    // dialog's title names the list alone in both cases.
    const QString path = chooseFileToSave(
        this, language_.text("导出%1", "Export the %1").arg(list), name + QStringLiteral(".csv"),
        language_.text("CSV 名单 (*.csv)", "CSV lists (*.csv)"), QStringLiteral("csv"));
    if (!path.isEmpty())
        exportFile(table, path, which);
}

}  // namespace tavenra::ui
