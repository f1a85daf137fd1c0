/*
 * Builds the sign-in dialog and links it to a voting::SignIn, which does the counting. Clicks on
 * the two buttons go to its start and stop; its signals come back as the heading, the count line,
 * the pie and the grid. Until attach has been called the buttons do nothing. The grid is rebuilt
 * whole at each refresh and its columns are measured again afterwards.
 */
#include "ui/signinwindow.h"

#include "base/guard.h"
#include "ui/captions.h"
#include "ui/voteview.h"
#include "voting/signin.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPieSeries>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tavenra::ui {

namespace {

// The keys match the object names the constructor gives the heading and the two buttons, so both
// places have to change together. The count line has no entry: its text comes from the SignIn.
const std::initializer_list<Caption> signInWindowCaptions = {
    {"", "签到界面", "Signing"},
    {"Label5", "签到统计", "Signing statistics"},
    {"Button1", "开始签到", "Signing begin"},
    {"Button2", "停止签到", "Signing stop"},
};

}  // namespace

SignInWindow::SignInWindow(const LanguageState &language, QWidget *parent)
    : QDialog(parent), language_(language)
{
    setObjectName(QStringLiteral("frmQianDao"));
    setModal(false);
    resize(760, 520);

    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("Label5"));
    QFont headingFont = heading->font();
    headingFont.setPointSize(16);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);
    countLine = new QLabel(this);
    countLine->setObjectName(QStringLiteral("Label2"));
    countLine->setTextFormat(Qt::PlainText);
    countLine->setAlignment(Qt::AlignCenter);

    pieChart = makePieChart(this, "Chart1", "Series1", &pieSeries);
    pieChart->setMinimumSize(360, 320);
    // The chart has its title and both entries from the start, at zero, until pieFilled brings
    // real counts.
    fillPie(language_.text("签到结果统计", "Signing statistics"),
            {{language_.text("已签到", "Signed result"), 0},
             {language_.text("未签到", "Not sign"), 0}});

    startButton = new QPushButton(this);
    startButton->setObjectName(QStringLiteral("Button1"));
    stopButton = new QPushButton(this);
    stopButton->setObjectName(QStringLiteral("Button2"));
    connect(startButton, &QPushButton::clicked, this, &SignInWindow::start);
    connect(stopButton, &QPushButton::clicked, this, &SignInWindow::stop);

    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->setMinimumWidth(230);
    gridModel_ = new QStandardItemModel(this);
    grid->setModel(gridModel_);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(startButton);
    buttons->addWidget(stopButton);
    buttons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(countLine);
    left->addWidget(pieChart, 1);
    left->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(grid, 2);

    // Runs after every widget has its object name. Nothing in this class applies the captions
    // again, so the language in force here is the one the window keeps.
    applyCaptions(this, signInWindowCaptions, false);
    if (language_.english())
        applyCaptions(this, signInWindowCaptions, true);
}

// Keeps plain pointers, so both objects must outlive the use of the buttons. Meant to be called
// once: a second call would add its connections to the first ones.
void SignInWindow::attach(voting::SignIn &signIn, Notifier &notifier)
{
    signIn_ = &signIn;
    notifier_ = &notifier;
    connect(&signIn, &voting::SignIn::heading, this,
            [this](const QString &text) { heading->setText(text); });
    connect(&signIn, &voting::SignIn::countLine, this,
            [this](const QString &text) { countLine->setText(text); });
    connect(&signIn, &voting::SignIn::pieFilled, this,
            [this](const QString &title, const voting::Points &points) { fillPie(title, points); });
    connect(&signIn, &voting::SignIn::gridRefreshed, this, &SignInWindow::showGrid);
}

void SignInWindow::fillPie(const QString &title, const voting::Points &points)
{
    setChartTitle(pieChart, title);
    // The qualifier is needed: the member of the same name hides the free function.
    ui::fillPie(pieSeries, points);
}

void SignInWindow::showGrid(const participants::SignedInGrid &shown)
{
    // Clearing drops the header labels with the rows, so they are set again before the rows go in.
    gridModel_->clear();
    gridModel_->setHorizontalHeaderLabels(shown.columns);
    for (const QVariantList &values : shown.rows) {
        QList<QStandardItem *> row;
        for (const QVariant &value : values) {
            auto *item = new QStandardItem;
            item->setData(value, Qt::DisplayRole);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
            row << item;
        }
        // The model takes ownership of the items.
        gridModel_->appendRow(row);
    }
    sizeColumns();
}

void SignInWindow::sizeColumns()
{
    // At least the layout's widths, and as wide as a header or a cell needs to read whole.
    static const int widths[] = {50, 70, 70};
    // Measured after the rows are in. A first column whose content needs 40 pixels gets 50, one
    // that needs 62 gets 62.
    for (int i = 0; i < 3; ++i) {
        grid->resizeColumnToContents(i);
        grid->setColumnWidth(i, std::max(widths[i], grid->columnWidth(i)));
    }
}

void SignInWindow::start()
{
    // attach sets both pointers together, so this test covers the notifier too.
    if (signIn_)
        guarded(*notifier_, [this] { signIn_->start(); });
}

void SignInWindow::stop()
{
    if (signIn_)
        guarded(*notifier_, [this] { signIn_->stop(); });
}

}  // namespace tavenra::ui
