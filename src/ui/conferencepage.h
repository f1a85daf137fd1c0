#pragma once

#include "app/notifier.h"
#include "app/state.h"
#include "conference/micpanel.h"

#include <QIcon>
#include <QWidget>

#include <map>
#include <set>
#include <vector>

class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tavenra::ui {

// The conference page (TabSheet1): the microphone panel in ScrollBox1, the page's command
// buttons and the check's progress bar.
class ConferencePage : public QWidget {
    Q_OBJECT
public:
    ConferencePage(SharedState &state, conference::MicPanel &panel, Notifier &notifier,
                   QWidget *parent = nullptr);

    QScrollArea *ScrollBox1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button25 = nullptr;
    QPushButton *Button10 = nullptr;
    QPushButton *Button11 = nullptr;
    QPushButton *Button18 = nullptr;
    QPushButton *Button19 = nullptr;

    // The microphone buttons in slot order.
    const std::vector<QToolButton *> &micButtons() const { return micButtons_; }

    static QString captionOf(const char *control, bool english);

signals:
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button9Click();
    void Button25Click();
    void Button11Click();
    void Button18Click();
    void Button19Click();

private:
    void Button10Click();
    void createButton(quint8 address, int slot);
    void removeButtons();
    void showOpenState(quint8 address);
    void showAllOpenStates();
    void refreshOpenStates();
    void NewButtonClick(QToolButton *button);
    void Pop2MouseDown(QToolButton *button);
    bool eventFilter(QObject *watched, QEvent *event) override;

    SharedState &state_;
    conference::MicPanel &panel_;
    Notifier &notifier_;
    QWidget *canvas_ = nullptr;
    std::vector<QToolButton *> micButtons_;
    // Buttons by address (a unit may have more than one), and the addresses whose look must
    // follow MicOpen at the next turn of the loop: a burst of reports repaints each once.
    std::multimap<int, QToolButton *> byAddress_;
    std::set<int> stale_;
    bool refreshQueued_ = false;
    bool pictureErrorShown_ = false;
};

}  // namespace tavenra::ui
