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

const std::initializer_list<Caption> captions = {
    {"", "Tavenra", "Tavenra"},
    {"TabSheet1", "会议控制", "Control of conference"},
    {"TabSheet2", "人员管理", "Management of participant"},
    {"TabSheet3", "摄像头与视频控制", "Control of camera & video"},
    {"TabSheet4", "会议表决", "Voting of conference"},
};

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

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = page(PageControl1, "TabSheet1");
    TabSheet2 = page(PageControl1, "TabSheet2");
    TabSheet3 = page(PageControl1, "TabSheet3");
    TabSheet4 = page(PageControl1, "TabSheet4");
    // Designed in Chinese; SelectLanguage puts the English captions in at start.
    applyCaptions(this, captions, false);
    setCentralWidget(PageControl1);
    // The pages stay hidden until the operator has logged in.
    PageControl1->setVisible(false);

    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);
    panel0_ = panel(sb, "sbPanel0");
    panel0_->setFixedWidth(400);
    panel1_ = panel(sb, "sbPanel1");
    sb->addWidget(panel0_);
    sb->addWidget(panel1_, 1);

    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(100);
    Timer4->setSingleShot(true);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    N35 = PopupMenu3->addAction(QStringLiteral("简体中文"));
    N35->setObjectName(QStringLiteral("N35"));
    N36 = PopupMenu3->addAction(QStringLiteral("英语"));
    N36->setObjectName(QStringLiteral("N36"));
    connect(N35, &QAction::triggered, this, [this] { emit languageChosen(false); });
    connect(N36, &QAction::triggered, this, [this] { emit languageChosen(true); });

    centreOnScreen();
}

void MainWindow::SelectLanguage()
{
    if (language_.english())
        applyCaptions(this, captions, true);
}

void MainWindow::englishPopupItems()
{
    N35->setText(QStringLiteral("Simplified Chinese"));
    N36->setText(QStringLiteral("English"));
}

void MainWindow::popUpLanguageMenu(const QPoint &buttonOffset)
{
    PopupMenu3->popup(QPoint(geometry().left() + buttonOffset.x() + 12,
                             geometry().top() + buttonOffset.y() + 20));
}

void MainWindow::setPageContent(int index, QWidget *content)
{
    QWidget *sheet = PageControl1->widget(index);
    if (!sheet || !content)
        return;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

void MainWindow::setPanel0(const QString &text) { panel0_->setText(text); }

void MainWindow::setPanel1(const QString &text, bool repaintNow)
{
    panel1_->setText(text);
    if (repaintNow)
        panel1_->repaint();
}

QString MainWindow::panel0() const { return panel0_->text(); }

void MainWindow::showClosing()
{
    panel0_->setText(language_.text("正在关闭，请稍候......", "System is closing,waiting..."));
    if (isVisible())
        panel0_->repaint();
}

QString MainWindow::panel1() const { return panel1_->text(); }

void MainWindow::centreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(Width / 2, Height / 2));
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Close may be asked more than once (window button, then a signal); shut down once.
    if (!closed_) {
        closed_ = true;
        emit FormClose();
    }
    event->accept();
}

}  // namespace tavenra::ui
