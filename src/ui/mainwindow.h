#pragma once

#include "base/state.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;

namespace tavenra::ui {

// The main window: four pages behind the login, and the two-panel status bar.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int Width = 1072;
    static constexpr int Height = 705;

    explicit MainWindow(const LanguageState &language, QWidget *parent = nullptr);

    // Panel 0: the link status. Panel 1: the last frame sent and progress texts.
    void setLinkStatus(const QString &text);
    void setStatusText(const QString &text, bool repaintNow = false);
    QString linkStatus() const;
    // The shutdown has begun: panel 0 says the console is closing, painted at once (the quit
    // sequence then pauses the window).
    void showClosing();
    QString statusText() const;

    void centreOnScreen();

    // The English captions of the window itself (its pages put in their own).
    void applyLanguage();
    // Start-up: the language popup's items in English.
    void englishPopupItems();
    // The language popup, placed relative to the window and the conference page's button.
    void popUpLanguageMenu(const QPoint &buttonOffset);

    // Puts a page's content into the sheet of that index (0..3), filling the sheet.
    void setPageContent(int index, QWidget *content);
    // The operator has logged in: the pages appear, the conference page in front.
    void showPages();
    // Start-up: the login is due once the event loop runs.
    void startLoginTimer();

signals:
    // The window is closing: the shutdown sequence runs in the slot, before the window goes.
    void closing();
    // A language was chosen in the popup.
    void languageChosen(bool english);
    // The login timer ran out: time to ask for the password.
    void loginDue();
    // The page in front changed to pageIndex (0..3).
    void pageChanged(int pageIndex);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const LanguageState &language_;
    QTabWidget *pages = nullptr;
    QWidget *conferenceSheet = nullptr;
    QWidget *participantSheet = nullptr;
    QWidget *cameraSheet = nullptr;
    QWidget *votingSheet = nullptr;
    QTimer *loginTimer = nullptr;  // one shot, opens the login
    QMenu *languageMenu = nullptr;
    QAction *chineseAction = nullptr;
    QAction *englishAction = nullptr;
    QLabel *linkStatusLabel_ = nullptr;
    QLabel *statusTextLabel_ = nullptr;
    bool closed_ = false;
};

}  // namespace tavenra::ui
