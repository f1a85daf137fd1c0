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
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> captions = {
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

    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont heading = Label5->font();
    heading.setPointSize(16);
    heading.setBold(true);
    Label5->setFont(heading);
    Label5->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignCenter);

    Chart1 = makePieChart(this, "Chart1", "Series1", &Series1);
    Chart1->setMinimumSize(360, 320);
    fillPie(language_.text("签到结果统计", "Signing statistics"),
            {{language_.text("已签到", "Signed result"), 0},
             {language_.text("未签到", "Not sign"), 0}});

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &SignInWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &SignInWindow::Button2Click);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setMinimumWidth(230);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(Label5);
    left->addWidget(Label2);
    left->addWidget(Chart1, 1);
    left->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(DBGrid1, 2);

    applyCaptions(this, captions, false);
    if (language_.english())
        applyCaptions(this, captions, true);
}

void SignInWindow::attach(voting::SignIn &signIn, Notifier &notifier)
{
    signIn_ = &signIn;
    notifier_ = &notifier;
    DBGrid1->setModel(&signIn.model());
    connect(&signIn, &voting::SignIn::heading, this,
            [this](const QString &text) { Label5->setText(text); });
    connect(&signIn, &voting::SignIn::countLine, this,
            [this](const QString &text) { Label2->setText(text); });
    connect(&signIn, &voting::SignIn::pieFilled, this,
            [this](const QString &title, const voting::Points &points) { fillPie(title, points); });
    connect(&signIn, &voting::SignIn::gridRefreshed, this, &SignInWindow::sizeColumns);
}

void SignInWindow::fillPie(const QString &title, const voting::Points &points)
{
    setChartTitle(Chart1, title);
    ui::fillPie(Series1, points);
}

void SignInWindow::sizeColumns()
{
    // At least the layout's widths, and as wide as a header or a cell needs to read whole.
    static const int widths[] = {50, 70, 70};
    for (int i = 0; i < 3; ++i) {
        DBGrid1->resizeColumnToContents(i);
        DBGrid1->setColumnWidth(i, std::max(widths[i], DBGrid1->columnWidth(i)));
    }
}

void SignInWindow::Button1Click()
{
    if (signIn_)
        guarded(*notifier_, [this] { signIn_->Button1Click(); });
}

void SignInWindow::Button2Click()
{
    if (signIn_)
        guarded(*notifier_, [this] { signIn_->Button2Click(); });
}

}  // namespace tavenra::ui
