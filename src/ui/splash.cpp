/*
 * Builds a small frameless window with one centred message, and puts it on screen without a
 * running event loop. The constructor picks the text for the language and the position; showNow
 * then shows the window and pumps pending events itself so that it gets painted.
 */
#include "ui/splash.h"

#include "ui/fonts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace tavenra::ui {

Splash::Splash(const LanguageState &language, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("WelCome"));
    setFixedSize(517, 84);
    setAutoFillBackground(true);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("Label1"));
    message_->setGeometry((517 - 465) / 2, (84 - 41) / 2, 465, 41);
    message_->setAlignment(Qt::AlignCenter);
    message_->setFont(kaiFont(24, true));
    // The text must fit the label in either language.
    message_->setWordWrap(false);
    message_->setText(
        language.text("正在连接设备，请稍候......", "System is connecting,waiting..."));
    // With no primary screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(517 / 2, 84 / 2));
}

QString Splash::text() const { return message_->text(); }

void Splash::showNow()
{
    show();
    raise();
    // Let the window system map and paint it; input stays unhandled.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Unlike update(), repaint() paints before it returns, so it needs no further event
    // processing.
    repaint();
}

}  // namespace tavenra::ui
