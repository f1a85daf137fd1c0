/*
 * Shows a parsed participant list for checking and, on request, writes it to one of two tables.
 * preview() copies the list, refills the grid, the errors and the summary, and enables Import only
 * when the list is importable; importList() later writes that same copy, so what is written is
 * what was shown. The window is reused, so preview() sets again whatever depends on the list.
 * Captions, column titles and table names take the language at construction, while preview() and
 * importList() read it at each call.
 */
#include "ui/listimportdialog.h"

#include "base/counted.h"
#include "base/guard.h"
#include "participants/participantdb.h"
#include "ui/captions.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> listImportDialogCaptions = {
    {"", "导入人员名单", "Import a participant list"},
    {"TableLabel", "导入到：", "Import into:"},
    {"ErrorsLabel", "错误（改正文件后再导入）：", "Errors (correct the file, then import it):"},
    {"ImportButton", "导入", "Import"},
    {"CancelButton", "取消", "Cancel"},
};

const QColor FaultyRow(0xFD, 0xE2, 0xE0);
const QColor ErrorText(0xB3, 0x26, 0x1E);
constexpr int MinColumnWidth = 100;
constexpr int MaxColumnWidth = 260;

}  // namespace

ListImportDialog::ListImportDialog(const LanguageState &language,
                                   participants::ParticipantDb &database, Notifier &notifier,
                                   QWidget *parent)
    : QDialog(parent), language_(language), database_(database), notifier_(notifier)
{
    setObjectName(QStringLiteral("frmListImport"));
    setModal(false);
    resize(820, 560);

    fileLabel = new QLabel(this);
    fileLabel->setObjectName(QStringLiteral("FileLabel"));
    fileLabel->setTextFormat(Qt::PlainText);
    fileLabel->setWordWrap(true);

    auto *tableLabel = new QLabel(this);
    tableLabel->setObjectName(QStringLiteral("TableLabel"));
    tableList = new QComboBox(this);
    tableList->setObjectName(QStringLiteral("TableList"));
    // The visible text is the list's name and the item data is the table name, which chosenTable()
    // returns. The order matters: preview() selects by index, 0 for mt1 and 1 for mt2.
    for (const char *table : {"mt1", "mt2"})
        tableList->addItem(participants::listName(QLatin1String(table), language_),
                           QLatin1String(table));
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(tableLabel);
    tableRow->addWidget(tableList);
    tableRow->addStretch(1);

    rowsGrid = new QTableWidget(this);
    rowsGrid->setObjectName(QStringLiteral("RowsGrid"));
    rowsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rowsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    rowsGrid->verticalHeader()->hide();
    rowsGrid->verticalHeader()->setDefaultSectionSize(22);
    // Column 0 holds the line number in the file, so field f sits in column f + 1 here and in
    // preview().
    rowsGrid->setColumnCount(participants::FieldCount + 1);
    QStringList titles{language_.text("行", "Line")};
    for (int f = 0; f < participants::FieldCount; ++f)
        titles << participants::fieldColumn(f, language_.english());
    rowsGrid->setHorizontalHeaderLabels(titles);
    rowsGrid->horizontalHeader()->setStretchLastSection(true);
    rowsGrid->setColumnWidth(0, 50);

    errorsLabel = new QLabel(this);
    errorsLabel->setObjectName(QStringLiteral("ErrorsLabel"));
    errorList = new QListWidget(this);
    errorList->setObjectName(QStringLiteral("ErrorList"));
    errorList->setMaximumHeight(130);
    QPalette errors = errorList->palette();
    errors.setColor(QPalette::Text, ErrorText);
    errorList->setPalette(errors);

    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    summaryLabel->setTextFormat(Qt::PlainText);
    summaryLabel->setWordWrap(true);
    importButton = new QPushButton(this);
    importButton->setObjectName(QStringLiteral("ImportButton"));
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(summaryLabel, 1);
    buttons->addWidget(importButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addLayout(tableRow);
    // The grid alone has a vertical stretch, so it takes the extra height when the window grows.
    layout->addWidget(rowsGrid, 1);
    layout->addWidget(errorsLabel);
    layout->addWidget(errorList);
    layout->addLayout(buttons);

    applyCaptions(this, listImportDialogCaptions, language_.english());
    connect(importButton, &QPushButton::clicked, this, &ListImportDialog::importList);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString ListImportDialog::chosenTable() const { return tableList->currentData().toString(); }

void ListImportDialog::preview(const participants::ParticipantList &list, const QString &file)
{
    // The copy lets the import run after the caller's list is gone, since this window does not
    // block and the operator may press Import much later.
    list_ = list;
    QString about = language_.text("文件：%1    编码：%2", "File: %1    Encoding: %2")
                        .arg(QDir::toNativeSeparators(file), list.encoding);
    if (!list.ignoredColumns.isEmpty())
        about += QLatin1Char('\n') + language_.text("不导入的列：%1", "Columns not imported: %1")
                                         .arg(list.ignoredColumns.join(QStringLiteral(", ")));
    fileLabel->setText(about);
    // Proposes the table that fits the headers: English ones select index 1, mt2, and others index
    // 0, mt1. The operator can still choose the other one before importing.
    tableList->setCurrentIndex(list.englishHeaders() ? 1 : 0);

    rowsGrid->clearContents();
    rowsGrid->setRowCount(int(list.rows.size()));
    for (int r = 0; r < int(list.rows.size()); ++r) {
        const participants::ListRow &row = list.rows[size_t(r)];
        auto *line = new QTableWidgetItem(QString::number(row.line));
        line->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rowsGrid->setItem(r, 0, line);
        for (int f = 0; f < participants::FieldCount; ++f) {
            // A field the file has no column for still gets an empty item. The faulty-row
            // colouring below calls item(r, c) on each column without a null test and depends on
            // this.
            const QString text = list.has[size_t(f)] ? row.values[size_t(f)] : QString();
            rowsGrid->setItem(r, f + 1, new QTableWidgetItem(text));
        }
        if (row.faulty) {
            for (int c = 0; c < rowsGrid->columnCount(); ++c)
                rowsGrid->item(r, c)->setBackground(FaultyRow);
        }
    }
    // Set in both directions, because a column hidden for the previous list may be present in this
    // one.
    for (int f = 0; f < participants::FieldCount; ++f)
        rowsGrid->setColumnHidden(f + 1, !list.has[size_t(f)]);
    // Names of ministries and delegations are long: a column as wide as its longest cell, so
    // the operator checks whole values, within reason so the other columns stay in sight.
    for (int c = 1; c < rowsGrid->columnCount(); ++c) {
        // The content width is measured first, then held between the two limits: 40 becomes 100,
        // 180 stays 180 and 400 becomes 260. Column 0 is left out and keeps its width of 50.
        rowsGrid->resizeColumnToContents(c);
        rowsGrid->setColumnWidth(c,
                                 qBound(MinColumnWidth, rowsGrid->columnWidth(c), MaxColumnWidth));
    }

    errorList->clear();
    for (const participants::ListError &e : list.errors) {
        // An error whose line is 0 or less belongs to no single line and is shown as its text
        // alone. The two-argument arg() fills both places in one pass, so a "%1" or "%2" quoted
        // from the file inside the error text is not replaced.
        errorList->addItem(
            e.line > 0
                ? language_.text("第 %1 行：%2", "Line %1: %2").arg(QString::number(e.line), e.text)
                : e.text);
    }
    // errorCount may be larger than the number of errors kept in the list. With 250 counted and
    // 200 kept, the last entry says that 50 more exist; when both are equal nothing is added.
    if (const int more = list.errorCount - int(list.errors.size()); more > 0)
        errorList->addItem(language_.english()
                               ? (more == 1 ? QStringLiteral("… and 1 more error.")
                                            : QStringLiteral("… and %1 more errors.").arg(more))
                               : QStringLiteral("……另有 %1 个错误。").arg(more));
    errorsLabel->setVisible(!list.errors.empty());
    errorList->setVisible(!list.errors.empty());

    // The summary uses the full counts, not the sizes of the stored vectors, so its figures also
    // hold when the grid or the error list shows only a part.
    const qint64 rows = list.rowCount;
    const qint64 errors = list.errorCount;
    QString summary;
    if (language_.english()) {
        summary = errors == 0
                      ? QStringLiteral("%1. The rows of other addresses stay as they are.")
                            .arg(counted(rows, "participant", "participants"))
                      : QStringLiteral("%1, %2: cannot import.")
                            .arg(counted(rows, "row", "rows"), counted(errors, "error", "errors"));
    } else {
        summary = errors == 0
                      ? QStringLiteral("共 %1 人。其余地址的行保持不变。").arg(rows)
                      : QStringLiteral("共 %1 行，%2 个错误：不能导入。").arg(rows).arg(errors);
    }
    // The grid holds the rows a list can have; a file of more is refused anyway.
    if (rows > qint64(list.rows.size()))
        summary += language_.english()
                       ? QStringLiteral(" The first %1 rows are shown.").arg(list.rows.size())
                       : QStringLiteral("只列出前 %1 行。").arg(list.rows.size());
    summaryLabel->setText(summary);
    // The button follows importable() and not the error count used for the summary, so it agrees
    // with the test that importList() makes.
    importButton->setEnabled(list.importable());
    show();
    raise();
    activateWindow();
}

void ListImportDialog::importList()
{
    // Import can also be called directly, without the button, so the condition is tested again
    // before anything is written.
    if (!list_.importable())
        return;
    const QString table = chosenTable();
    int written = 0;
    // guarded returns false when the import failed. The method then leaves before the success
    // message and accept(), so the list and the chosen table stay in place for another attempt.
    const bool ok = guarded(notifier_, [&] { written = database_.importList(list_, table); });
    if (!ok)
        return;
    const QString list = participants::listName(table, language_);
    notifier_.information(
        language_.english()
            ? QStringLiteral("%1 imported into the %2.")
                  .arg(counted(written, "participant", "participants"), list)
            : QStringLiteral("已把 %1 人导入%2。").arg(QString::number(written), list));
    // Closing only hides the window; the object stays and the next preview() fills it again.
    accept();
}

}  // namespace tavenra::ui
