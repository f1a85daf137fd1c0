#include "ui/projectionwindow.h"

#include "settings/datetime.h"

#include "ui/fonts.h"
#include "ui/lineholder.h"
#include "ui/speakerboard.h"
#include "voting/projection.h"
#include "voting/vote.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace tavenra::ui {

namespace {

// Left and right of the bands' lines.
constexpr int BandMargin = 8;

QFont bandFont(int pixels, bool bold)
{
    QFont f = kaiFont(12, bold);
    f.setPixelSize(pixels);
    return f;
}

QLabel *bandLabel(QWidget *parent, const char *name, int pixels, bool bold)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(false);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setFont(bandFont(pixels, bold));
    return l;
}

QWidget *band(QWidget *parent, const char *name, int height)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    w->setFixedHeight(height);
    w->setAttribute(Qt::WA_StyledBackground);
    // A decision line takes the colour of its outcome.
    w->setStyleSheet(QStringLiteral("#%1 { background: #0b3d91; } QLabel { color: white; }"
                                    "QLabel[outcome=\"adopted\"] { color: #9CF09C; }"
                                    "QLabel[outcome=\"rejected\"] { color: #FFB4AB; }"
                                    "QLabel[outcome=\"noquorum\"] { color: #FFD479; }")
                         .arg(QLatin1String(name)));
    return w;
}

}  // namespace

ProjectionWindow::ProjectionWindow(const LanguageState &language, QWidget *parent)
    : QDialog(parent), language_(language)
{
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("表决内容"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(DesignWidth, DesignHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window keeps the size it is given: what it holds never widens it past its screen.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    QWidget *upper = band(this, "Panel1", UpperBand);
    upper_ = upper;
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(BandMargin, 0, BandMargin, 0);
    upperLayout->setSpacing(0);
    titleLine = bandLabel(upper, "Label5", 29, true);
    titleLine->setText(QStringLiteral("表决大会"));
    titleLine->setWordWrap(true);
    // Both lines wrap where they are too long for the window, each in a holder that takes
    // the height its text needs and never asks the window for more width.
    resultLine = bandLabel(upper, "Label2", 29, true);
    resultLine->setWordWrap(true);
    resultLine->setMinimumHeight(ResultHeight);
    decisionLine = bandLabel(upper, "DecisionLine", 29, true);
    decisionLine->setWordWrap(true);
    decisionLine->setMinimumHeight(DecisionHeight);
    upperLayout->addWidget(titleLine, 1);
    upperLayout->addWidget(new LineHolder(resultLine, upper));
    upperLayout->addWidget(new LineHolder(decisionLine, upper));
    decisionLine->hide();
    layout->addWidget(upper);

    // The middle: the pie fills it; the bar chart, in the same place, keeps its design
    // proportions in the centre. Only one of the two is shown at a time.
    auto *middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("Panel2"));
    auto *middleLayout = new QGridLayout(middle);
    middleLayout_ = middleLayout;
    middleLayout->setContentsMargins(0, 0, 0, 0);
    QChartView *pieChart = makePieChart(middle, "Chart1", "Series1", &view_.pieSeries);
    auto *barPlace = new QWidget(middle);
    auto *barLayout = new QHBoxLayout(barPlace);
    barLayout->setContentsMargins(0, 31, 0, 0);
    barLayout->setSpacing(0);
    QChartView *barChart = makeBarChart(barPlace, "Chart2", "Series2", &view_.barSeries);
    barLayout->addStretch(152);
    barLayout->addWidget(barChart, 961);
    barLayout->addStretch(86);
    barChart->hide();
    middleLayout->addWidget(pieChart, 0, 0);
    middleLayout->addWidget(barPlace, 0, 0);
    // Over both, while the operator shows the speakers list.
    speakers = new SpeakerBoard(language_, middle);
    middleLayout->addWidget(speakers, 0, 0);
    speakers->hide();
    for (QChartView *v : {pieChart, barChart})
        v->chart()->setTitleFont(bandFont(26, true));
    layout->addWidget(middle, 1);

    QWidget *lower = band(this, "Panel3", LowerBand);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(8, 0, 8, 0);
    lowerLayout->setSpacing(0);
    statusLine = bandLabel(lower, "Label1", 29, true);
    statusLine->setFixedHeight(29);
    clockLine = bandLabel(lower, "Label4", 24, false);
    lowerLayout->addWidget(new LineHolder(statusLine, lower));
    lowerLayout->addWidget(clockLine, 1);
    layout->addWidget(lower);

    view_ = VoteView::of(titleLine, resultLine, decisionLine, statusLine, clockLine, pieChart,
                         barChart, bandFont(22, true));
    // The options' names under the bars, in the large type of the window.
    const auto axes = barChart->chart()->axes(Qt::Horizontal);
    for (QAbstractAxis *a : axes)
        a->setLabelsFont(bandFont(20, false));

    statusLine->clear();
    resultLine->clear();

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setTextFormat(Qt::PlainText);
    hint_->setText(language_.text("按 Esc 键或双击此处返回控制台",
                                  "Press Esc or double-click here to return to the console"));
    QFont hintFont = hint_->font();
    hintFont.setPixelSize(18);
    hint_->setFont(hintFont);
    hint_->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 170); padding: 8px 14px; "
                       "border-radius: 6px; }"));
    hint_->adjustSize();
    hint_->hide();
    // Long enough to be read, short enough not to stay on the projected picture.
    hintTimer_ = new QTimer(this);
    hintTimer_->setSingleShot(true);
    hintTimer_->setInterval(6000);
    connect(hintTimer_, &QTimer::timeout, hint_, &QWidget::hide);

    // A double-click anywhere in the window, whichever part it lands on.
    const QList<QWidget *> parts = findChildren<QWidget *>();
    for (QWidget *w : parts)
        w->installEventFilter(this);
    installEventFilter(this);

    clockTimer = new QTimer(this);
    clockTimer->setObjectName(QStringLiteral("Timer3"));
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, &ProjectionWindow::clockTick);
    clockTimer->start();
}

void ProjectionWindow::attach(voting::VoteProcedure &vote)
{
    bindVoteView(vote, view_, this);
    // The upper band grows by the decision line while it is shown, and by the lines a long
    // result or decision wraps onto, so the title keeps its room.
    connect(&vote, &voting::VoteProcedure::resultLine, this, &ProjectionWindow::fitUpperBand);
    connect(&vote, &voting::VoteProcedure::decisionLine, this, &ProjectionWindow::fitUpperBand);
    vote.pieMode();
}

void ProjectionWindow::setSeatPlan(QWidget *part)
{
    seatPlan_ = part;
    part->hide();
    middleLayout_->addWidget(part, 0, 1);
    // A double-click on it hides the window too; its showing and hiding shares the middle.
    part->installEventFilter(this);
    const QList<QWidget *> inside = part->findChildren<QWidget *>();
    for (QWidget *w : inside)
        w->installEventFilter(this);
}

void ProjectionWindow::attachSpeakers(const conference::SpeakerList &list,
                                      const conference::SpeakingTime &time)
{
    speakers->attach(list, time);
}

void ProjectionWindow::showSpeakers(bool shown)
{
    speakers->setVisible(shown);
    if (shown)
        speakers->raise();
}

bool ProjectionWindow::speakersShown() const { return !speakers->isHidden(); }

void ProjectionWindow::follow(voting::Projection &projection)
{
    projection_ = &projection;
    connect(&projection, &voting::Projection::shownChanged, this, &ProjectionWindow::showShown);
}

bool ProjectionWindow::projecting() const { return projection_ && projection_->shown(); }

void ProjectionWindow::setStatusLine(const QString &text) { statusLine->setText(text); }

void ProjectionWindow::setTitleSize(int points)
{
    QFont f = titleLine->font();
    f.setPointSize(qMax(1, points));
    titleLine->setFont(f);
}

QScreen *ProjectionWindow::projectionScreen()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!primary)
        return screens.isEmpty() ? nullptr : screens.first();
    QScreen *other = nullptr;
    for (QScreen *s : screens) {
        if (s == primary)
            continue;
        // The screen to the right of the main one first, any other one otherwise.
        if (s->geometry().left() > primary->geometry().right())
            return s;
        if (!other)
            other = s;
    }
    return other ? other : primary;
}

bool ProjectionWindow::coversConsole()
{
    QScreen *screen = projectionScreen();
    return !screen || screen == QGuiApplication::primaryScreen();
}

void ProjectionWindow::reject()
{
    if (projecting() && coversConsole())
        showOrHide();
}

void ProjectionWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    reject();
}

bool ProjectionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == seatPlan_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        const int share = event->type() == QEvent::Show ? 1 : 0;
        middleLayout_->setColumnStretch(0, share);
        middleLayout_->setColumnStretch(1, share);
    }
    if (event->type() == QEvent::MouseButtonDblClick && projecting() && coversConsole()) {
        showOrHide();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ProjectionWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (hint_)
        hint_->move(width() - hint_->width() - 16, 8);  // in the corner of the title band
    if (upper_)
        fitUpperBand();
}

void ProjectionWindow::fitUpperBand()
{
    // The band spans the window, so its lines are as wide as the window less the margins,
    // whether or not the window has been laid out yet.
    const int width = qMax(1, this->width() - 2 * BandMargin);
    const auto lineHeight = [width](const QLabel *line, int least) {
        return qMax(least, line->heightForWidth(width));
    };
    const int result = lineHeight(resultLine, ResultHeight);
    const int decision = decisionLine->isHidden() ? 0 : lineHeight(decisionLine, DecisionHeight);
    upper_->setFixedHeight(UpperBand - ResultHeight + result + decision);
}

void ProjectionWindow::showOrHide()
{
    if (projection_)
        projection_->toggle();
}

void ProjectionWindow::showShown(bool shown)
{
    if (!shown) {
        hintTimer_->stop();
        hint_->hide();
        hide();
        return;
    }
    if (coversConsole()) {
        hint_->show();
        hint_->raise();
        hintTimer_->start();
    }
    if (QScreen *screen = projectionScreen()) {
        // Placed on its screen before it is mapped, so it maximises there.
        if (!windowHandle())
            create();
        if (QWindow *w = windowHandle())
            w->setScreen(screen);
        // The whole screen even where no window manager maximises for us.
        setGeometry(screen->geometry());
    }
    showMaximized();
    raise();
    activateWindow();
}

void ProjectionWindow::clockTick()
{
    const QString now = settings::dateTimeText(QDateTime::currentDateTime());
    clockLine->setText(now);
    emit clockTicked(now);
}

}  // namespace tavenra::ui
