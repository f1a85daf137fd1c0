#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "voting/vote.h"

#include <QDialog>

class QChartView;
class QLabel;
class QPieSeries;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tavenra::participants {
struct SignedInGrid;
}

namespace tavenra::voting {
class SignIn;
}

namespace tavenra::ui {

// The sign-in window: start and stop, the count line, a pie of signed-in against not
// signed-in, and the grid of the signed-in participants. Shown without blocking the main
// window; created once at start and only shown and hidden afterwards.
class SignInWindow : public QDialog {
    Q_OBJECT
public:
    explicit SignInWindow(const LanguageState &language, QWidget *parent = nullptr);

    // The sign-in this window runs; failures of its buttons go to notifier.
    void attach(voting::SignIn &signIn, Notifier &notifier);

    void start();
    void stop();

private:
    QLabel *heading = nullptr;
    QLabel *countLine = nullptr;
    QChartView *pieChart = nullptr;
    QPieSeries *pieSeries = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *stopButton = nullptr;
    QTableView *grid = nullptr;

    void fillPie(const QString &title, const voting::Points &points);
    void showGrid(const participants::SignedInGrid &shown);
    void sizeColumns();

    const LanguageState &language_;
    QStandardItemModel *gridModel_ = nullptr;
    voting::SignIn *signIn_ = nullptr;
    Notifier *notifier_ = nullptr;
};

}  // namespace tavenra::ui
