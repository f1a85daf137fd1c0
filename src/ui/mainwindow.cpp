/*
 * Builds the console's frame: four tab pages, a status bar with two panels, a language menu and a
 * one-shot login timer. It holds no conference logic; the timer, page changes, language choices
 * and closing are passed on as signals, and the owner supplies each page's content through
 * setPageContent(). The pages stay hidden until showPages() is called, while the status bar can be
 * used from the start.
 */
#include "ui/mainwindow.h"

#include "ui/captions.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tavenra::ui {

namespace {

const std::initializer_list<Caption> mainWindowCaptions = {
    {"", "Tavenra", "Tavenra"},
    {"TabSheet1", "会议控制", "Control of conference"},
    {"TabSheet2", "人员管理", "Management of participant"},
    {"TabSheet3", "摄像头与视频控制", "Control of camera & video"},
    {"TabSheet4", "会议表决", "Voting of conference"},
};

// The tab starts with an empty title; applyCaptions() supplies it afterwards, matched through the
// object name, so the name must agree with the caption table.
QWidget *page(QTabWidget *tabs, const char *name)
{
    auto *w = new QWidget(tabs);
    w->setObjectName(QLatin1String(name));
    tabs->addTab(w, QString());
    return w;
}

QLabel *panel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Status texts are shown as they are: with automatic format detection, a text that looks like
    // markup would be rendered as such.
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

MainWindow::MainWindow(const LanguageState &language, QWidget *parent)
    : QMainWindow(parent), language_(language)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tavenra"));
    resize(Width, Height);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    // The order of these calls fixes the page indexes, 0 to 3, that setPageContent() and
    // showPages() use.
    conferenceSheet = page(pages, "TabSheet1");
    participantSheet = page(pages, "TabSheet2");
    cameraSheet = page(pages, "TabSheet3");
    votingSheet = page(pages, "TabSheet4");
    // Designed in Chinese; applyLanguage puts the English captions in at start.
    applyCaptions(this, mainWindowCaptions, false);
    setCentralWidget(pages);
    // The pages stay hidden until the operator has logged in.
    pages->setVisible(false);

    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);
    linkStatusLabel_ = panel(sb, "sbPanel0");
    linkStatusLabel_->setFixedWidth(400);
    statusTextLabel_ = panel(sb, "sbPanel1");
    sb->addWidget(linkStatusLabel_);
    sb->addWidget(statusTextLabel_, 1);

    loginTimer = new QTimer(this);
    loginTimer->setObjectName(QStringLiteral("Timer4"));
    loginTimer->setInterval(100);
    // loginDue comes once for each start, 100 ms later. Starting again before then begins the wait
    // anew.
    loginTimer->setSingleShot(true);
    connect(loginTimer, &QTimer::timeout, this, &MainWindow::loginDue);
    // Connected after the pages are added, because adding the first tab already changes the
    // current index from -1 to 0 and would be reported as a page change.
    connect(pages, &QTabWidget::currentChanged, this, &MainWindow::pageChanged);

    languageMenu = new QMenu(this);
    languageMenu->setObjectName(QStringLiteral("PopupMenu3"));
    chineseAction = languageMenu->addAction(QStringLiteral("简体中文"));
    chineseAction->setObjectName(QStringLiteral("N35"));
    englishAction = languageMenu->addAction(QStringLiteral("英语"));
    englishAction->setObjectName(QStringLiteral("N36"));
    // Choosing a language only announces it, with true for English; the window does not change its
    // own texts here.
    connect(chineseAction, &QAction::triggered, this, [this] { emit languageChosen(false); });
    connect(englishAction, &QAction::triggered, this, [this] { emit languageChosen(true); });

    centreOnScreen();
}

void MainWindow::applyLanguage()
{
    if (language_.english())
        applyCaptions(this, mainWindowCaptions, true);
}

void MainWindow::englishPopupItems()
{
    chineseAction->setText(QStringLiteral("Simplified Chinese"));
    englishAction->setText(QStringLiteral("English"));
}

void MainWindow::popUpLanguageMenu(const QPoint &buttonOffset)
{
    // The offset is counted from the window's client area, which geometry() gives in screen
    // coordinates for a top-level window. With the area at (100, 50) and an offset of (30, 40),
    // the menu opens at (142, 110). popup() returns at once, and the choice arrives through the
    // actions.
    languageMenu->popup(QPoint(geometry().left() + buttonOffset.x() + 12,
                               geometry().top() + buttonOffset.y() + 20));
}

void MainWindow::setPageContent(int index, QWidget *content)
{
    // An index outside the pages gives null and the call does nothing. Otherwise the layout makes
    // the content a child of the sheet, which then owns it. Call this once for each page, since a
    // widget holds one layout.
    QWidget *sheet = pages->widget(index);
    if (!sheet || !content)
        return;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void MainWindow::showPages()
{
    pages->setVisible(true);
    // This reports a page change only if another page was current; with page 0 already selected no
    // signal comes.
    pages->setCurrentIndex(0);
}

void MainWindow::startLoginTimer() { loginTimer->start(); }

void MainWindow::setLinkStatus(const QString &text) { linkStatusLabel_->setText(text); }

void MainWindow::setStatusText(const QString &text, bool repaintNow)
{
    statusTextLabel_->setText(text);
    // setText() only schedules painting. A caller about to keep the window thread busy asks for
    // the repaint so that the text appears first.
    if (repaintNow)
        statusTextLabel_->repaint();
}

QString MainWindow::linkStatus() const { return linkStatusLabel_->text(); }

void MainWindow::showClosing()
{
    linkStatusLabel_->setText(
        language_.text("正在关闭，请稍候......", "System is closing,waiting..."));
    // Painted at once so that the message does not have to wait for the event loop; a hidden
    // window has nothing to paint.
    if (isVisible())
        linkStatusLabel_->repaint();
}

QString MainWindow::statusText() const { return statusTextLabel_->text(); }

void MainWindow::centreOnScreen()
{
    // Without a primary screen the window keeps its position. The available area leaves out task
    // bars, and half the initial size is taken from its centre to get the top left corner.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(Width / 2, Height / 2));
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Close may be asked more than once (window button, then a signal); shut down once.
    if (!closed_) {
        // Set before the signal, so that a slot which closes the window again does not cause a
        // second shutdown. The repeated close is still accepted below.
        closed_ = true;
        emit closing();
    }
    event->accept();
}

}  // namespace tavenra::ui
