#pragma once

#include "base/state.h"
#include "ui/voteview.h"

#include <QDialog>

class QGridLayout;
class QLabel;
class QScreen;
class QTimer;

namespace tavenra::conference {
class SpeakerList;
class SpeakingTime;
}  // namespace tavenra::conference
namespace tavenra::voting {
class Projection;
class VoteProcedure;
}  // namespace tavenra::voting

namespace tavenra::ui {

// The vote projection window: the vote's title, result, status and charts in large type for
// a projector, borderless and maximised on the second screen. Created once at start and only
// shown and hidden afterwards. It never grows past the size it is given (its screen): long
// lines wrap, and the upper band grows by the lines they take.
class ProjectionWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 1199;
    static constexpr int DesignHeight = 725;
    static constexpr int UpperBand = 137;
    static constexpr int LowerBand = 93;
    static constexpr int ResultHeight = 33;    // the result line's one line
    static constexpr int DecisionHeight = 42;  // the decision line's first line

    // Empties the status and result lines and starts the clock.
    explicit ProjectionWindow(const LanguageState &language, QWidget *parent = nullptr);

    // Draws the vote here (the voting page draws it too) and applies pie mode once.
    void attach(voting::VoteProcedure &vote);

    // A part shown beside the charts while it is visible (the seat plan); hidden at first,
    // so the window looks as it always has.
    void setSeatPlan(QWidget *part);
    // The speakers list (ui::SpeakerBoard) in the middle of the window, over the vote's
    // chart, while it is shown.
    void attachSpeakers(const conference::SpeakerList &list, const conference::SpeakingTime &time);
    void showSpeakers(bool shown);
    bool speakersShown() const;
    // Shown and hidden as projection says (ProjectionShown is the projection's own).
    void follow(voting::Projection &projection);

    // The status line, from the speech mode dialog.
    void setStatusLine(const QString &text);
    // The title line's size in points, as the voting page's slider sets it.
    void setTitleSize(int points);
    // The voting page's project button: asks the projection to show the window maximised on
    // the second screen, or to hide it.
    void showOrHide();
    // Whether the window is projecting (shown by the project button).
    bool projecting() const;
    // With one screen the window covers the console, so the operator hides it from the window
    // itself: Escape or a double-click, as the project button would. With a second screen it
    // hides only through the button.
    static bool coversConsole();
    void clockTick();
    // Where the window opens: the screen right of the main one when there is one.
    static QScreen *projectionScreen();

    // Escape (and the window manager's close): the project button's work on one screen,
    // nothing where a second screen leaves the console in view.
    void reject() override;

signals:
    // The clock's second: the date and time it shows, for the voting page's clock as well.
    void clockTicked(const QString &now);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The projection was shown or hidden: the window follows.
    void showShown(bool shown);

    voting::Projection *projection_ = nullptr;
    QLabel *statusLine = nullptr;
    QLabel *resultLine = nullptr;
    QLabel *clockLine = nullptr;
    QLabel *titleLine = nullptr;
    QLabel *decisionLine = nullptr;  // under the result line: the decision by the vote rules
    QTimer *clockTimer = nullptr;
    QGridLayout *middleLayout_ = nullptr;
    QWidget *seatPlan_ = nullptr;
    class SpeakerBoard *speakers = nullptr;

    // The upper band's height: the design's, and the lines the result and the decision take
    // beyond their first at the window's width.
    void fitUpperBand();

    const LanguageState &language_;
    VoteView view_;
    QWidget *upper_ = nullptr;
    QLabel *hint_ = nullptr;  // how to get back, while the window covers the console
    QTimer *hintTimer_ = nullptr;
};

}  // namespace tavenra::ui
