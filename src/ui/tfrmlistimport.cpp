/*
 * Shows a parsed participant list for checking and, on confirmation, writes it to one of two
 * database tables. preview() copies the list, fills the grid, the errors and the summary from it,
 * and enables the import button if the list is importable. ImportButtonClick later works from that
 * copy and from the table chosen at that moment, so preview() has to come first. A failed import
 * leaves the dialog open, while a successful one reports the number written and accepts.
 */
#include "ui/tfrmlistimport.h"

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

const std::initializer_list<Caption> captions = {
    {"", "导入人员名单", "Import a participant list"},
    {"TableLabel", "导入到：", "Import into:"},
    {"ErrorsLabel", "错误（改正文件后再导入）：", "Errors (correct the file, then import it):"},
    {"ImportButton", "导入", "Import"},
    {"CancelButton", "取消", "Cancel"},
};

// The pale red marks the grid rows of faulty entries, and the dark red below colours the error
// texts.
const QColor FaultyRow(0xFD, 0xE2, 0xE0);
const QColor ErrorText(0xB3, 0x26, 0x1E);
constexpr int MinColumnWidth = 100;
constexpr int MaxColumnWidth = 260;

}  // namespace

TfrmListImport::TfrmListImport(const LanguageState &language, participants::ParticipantDb &database,
                               Notifier &notifier, QWidget *parent)
    : QDialog(parent), language_(language), database_(database), notifier_(notifier)
{
    setObjectName(QStringLiteral("frmListImport"));
    // The dialog does not block other windows, so the import may come long after the preview.
    setModal(false);
    resize(820, 560);

    FileLabel = new QLabel(this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    // File names and column titles come from outside; as plain text, any markup in them is shown
    // literally.
    FileLabel->setTextFormat(Qt::PlainText);
    FileLabel->setWordWrap(true);

    auto *tableLabel = new QLabel(this);
    tableLabel->setObjectName(QStringLiteral("TableLabel"));
    TableList = new QComboBox(this);
    TableList->setObjectName(QStringLiteral("TableList"));
    // Each item carries the table name as its data, apart from the translated text on view. The
    // order matters as well: preview() selects by index, 0 for mt1 and 1 for mt2.
    for (const char *table : {"mt1", "mt2"})
        TableList->addItem(participants::listName(QLatin1String(table), language_),
                           QLatin1String(table));
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(tableLabel);
    tableRow->addWidget(TableList);
    tableRow->addStretch(1);

    RowsGrid = new QTableWidget(this);
    RowsGrid->setObjectName(QStringLiteral("RowsGrid"));
    RowsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RowsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    RowsGrid->verticalHeader()->hide();
    RowsGrid->verticalHeader()->setDefaultSectionSize(22);
    // Column 0 holds the line number in the file, so field f sits in column f + 1 throughout this
    // class.
    RowsGrid->setColumnCount(participants::FieldCount + 1);
    QStringList titles{language_.text("行", "Line")};
    for (int f = 0; f < participants::FieldCount; ++f)
        titles << participants::fieldColumn(f, language_.english());
    RowsGrid->setHorizontalHeaderLabels(titles);
    RowsGrid->horizontalHeader()->setStretchLastSection(true);
    RowsGrid->setColumnWidth(0, 50);

    ErrorsLabel = new QLabel(this);
    ErrorsLabel->setObjectName(QStringLiteral("ErrorsLabel"));
    ErrorList = new QListWidget(this);
    ErrorList->setObjectName(QStringLiteral("ErrorList"));
    ErrorList->setMaximumHeight(130);
    QPalette errors = ErrorList->palette();
    errors.setColor(QPalette::Text, ErrorText);
    ErrorList->setPalette(errors);

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setTextFormat(Qt::PlainText);
    SummaryLabel->setWordWrap(true);
    ImportButton = new QPushButton(this);
    ImportButton->setObjectName(QStringLiteral("ImportButton"));
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SummaryLabel, 1);
    buttons->addWidget(ImportButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FileLabel);
    layout->addLayout(tableRow);
    layout->addWidget(RowsGrid, 1);
    layout->addWidget(ErrorsLabel);
    layout->addWidget(ErrorList);
    layout->addLayout(buttons);

    applyCaptions(this, captions, language_.english());
    connect(ImportButton, &QPushButton::clicked, this, &TfrmListImport::ImportButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns the table name stored with the item, not the text the operator sees.
QString TfrmListImport::chosenTable() const { return TableList->currentData().toString(); }

// Replaces whatever an earlier call displayed, so the same dialog can serve one file after
// another.
void TfrmListImport::preview(const participants::ParticipantList &list, const QString &file)
{
    // The copy keeps the import independent of the caller's list, which may be gone by the time
    // the button is clicked.
    list_ = list;
    // The two-argument arg() substitutes both values in one pass, so a path that itself contains
    // "%2" is left intact.
    QString about = language_.text("文件：%1    编码：%2", "File: %1    Encoding: %2")
                        .arg(QDir::toNativeSeparators(file), list.encoding);
    if (!list.ignoredColumns.isEmpty())
        about += QLatin1Char('\n') + language_.text("不导入的列：%1", "Columns not imported: %1")
                                         .arg(list.ignoredColumns.join(QStringLiteral(", ")));
    FileLabel->setText(about);
    // This is a first guess from the header language; the operator can still pick the other table.
    TableList->setCurrentIndex(list.englishHeaders() ? 1 : 0);

    RowsGrid->clearContents();
    RowsGrid->setRowCount(int(list.rows.size()));
    for (int r = 0; r < int(list.rows.size()); ++r) {
        const participants::ListRow &row = list.rows[size_t(r)];
        auto *line = new QTableWidgetItem(QString::number(row.line));
        line->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        RowsGrid->setItem(r, 0, line);
        for (int f = 0; f < participants::FieldCount; ++f) {
            // A field the file lacks still gets an empty item, so every cell of the row has one.
            const QString text = list.has[size_t(f)] ? row.values[size_t(f)] : QString();
            RowsGrid->setItem(r, f + 1, new QTableWidgetItem(text));
        }
        if (row.faulty) {
            // item() returns null for a cell without an item, so this loop relies on the whole row
            // having been filled above.
            for (int c = 0; c < RowsGrid->columnCount(); ++c)
                RowsGrid->item(r, c)->setBackground(FaultyRow);
        }
    }
    // Sets the state both ways, so a column hidden for the previous file comes back when this one
    // has it.
    for (int f = 0; f < participants::FieldCount; ++f)
        RowsGrid->setColumnHidden(f + 1, !list.has[size_t(f)]);
    // Names of ministries and delegations are long: a column as wide as its longest cell, so
    // the operator checks whole values, within reason so the other columns stay in sight.
    for (int c = 1; c < RowsGrid->columnCount(); ++c) {
        // Qt measures the content first, then the width is clamped: a measured 340 becomes 260,
        // and 60 becomes 100.
        RowsGrid->resizeColumnToContents(c);
        RowsGrid->setColumnWidth(c,
                                 qBound(MinColumnWidth, RowsGrid->columnWidth(c), MaxColumnWidth));
    }

    ErrorList->clear();
    for (const participants::ListError &e : list.errors) {
        // An error without a positive line number concerns no single line, so its text stands
        // alone.
        ErrorList->addItem(
            e.line > 0
                ? language_.text("第 %1 行：%2", "Line %1: %2").arg(QString::number(e.line), e.text)
                : e.text);
    }
    // errorCount can exceed the number of errors kept in the list. With 120 counted and 100 kept,
    // the last entry tells of 20 more.
    if (const int more = list.errorCount - int(list.errors.size()); more > 0)
        ErrorList->addItem(language_.english()
                               ? (more == 1 ? QStringLiteral("… and 1 more error.")
                                            : QStringLiteral("… and %1 more errors.").arg(more))
                               : QStringLiteral("……另有 %1 个错误。").arg(more));
    // With no errors to list, both the heading and the box go, and the layout gives their space to
    // the grid.
    ErrorsLabel->setVisible(!list.errors.empty());
    ErrorList->setVisible(!list.errors.empty());

    // These are the full counts for the file, which can be larger than the number of rows or
    // errors held in the list.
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
    SummaryLabel->setText(summary);
    // Set on every preview, so a list that cannot be imported also disables a button that an
    // earlier file had enabled.
    ImportButton->setEnabled(list.importable());
    show();
    raise();
    activateWindow();
}

void TfrmListImport::ImportButtonClick()
{
    // Repeats the test behind the button's state, so a direct call cannot write a list that is not
    // importable.
    if (!list_.importable())
        return;
    const QString table = chosenTable();
    // Filled inside the lambda, so it is meaningful only after guarded has returned true.
    int written = 0;
    const bool ok = guarded(notifier_, [&] { written = database_.importList(list_, table); });
    // The preview stays open after a failure, so the operator can try again or choose the other
    // table.
    if (!ok)
        return;
    const QString list = participants::listName(table, language_);
    notifier_.information(
        language_.english()
            ? QStringLiteral("%1 imported into the %2.")
                  .arg(counted(written, "participant", "participants"), list)
            : QStringLiteral("已把 %1 人导入%2。").arg(QString::number(written), list));
    // Reached only after a successful import; the early returns above leave the dialog as it was.
    accept();
}

}  // namespace tavenra::ui
