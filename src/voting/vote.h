#pragma once

#include "app/notifier.h"
#include "app/state.h"
#include "link/link.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>

namespace tavenra::conference {
class MicPanel;
}

namespace tavenra::voting {

// The two tally charts every view has: Chart1 (pie) and Chart2 (bar).
enum class Chart { Pie, Bar };

// One point of a chart: its label and its value.
struct Point {
    QString label;
    qint32 value = 0;
    bool operator==(const Point &o) const { return label == o.label && value == o.value; }
};
using Points = QList<Point>;

// The vote: start, countdown, reading every unit's key, the tallies and the chart mode.
// It writes into the views (the voting page and the projection window alike) through its
// signals; every view connects to all of them.
class VoteProcedure : public QObject {
    Q_OBJECT
public:
    static constexpr int CountdownMs = 1000;
    static constexpr int CollectMs = 200;
    static constexpr int StartPauseMs = 200;
    static constexpr int MinSeconds = 2;
    static constexpr int MaxSeconds = 300;

    VoteProcedure(SharedState &state, link::Link &link, const conference::MicPanel &panel,
                  Notifier &notifier, QObject *parent = nullptr);

    // Button1: title and options as typed, seconds from SpinEdit3. Pauses the thread 200 ms.
    void start(const QString &title, const QString &option1, const QString &option2,
               const QString &option3, int seconds);
    // Countdown and collection ticks; the timers run them guarded, tests call them directly.
    void Timer2Timer();
    void Timer7Timer();
    // An answer B2 aa 0A kk that the dispatcher routed to the vote.
    void voteKey(quint8 unit, quint8 key);

    // N24Click / N25Click: show one chart kind in both views, refilled from the tallies.
    void pieMode() { setMode(Chart::Pie); }
    void barMode() { setMode(Chart::Bar); }
    Chart mode() const { return mode_; }

    // The four points of the refill rule, from the current tallies.
    Points tallyPoints() const;
    QString resultLineText() const;
    QString chartTitleText() const;

    qint32 VoteSeconds = 0;
    qint32 VoteElapsed = 0;
    qint32 VotePollIndex = 0;
    QTimer Timer2;  // countdown
    QTimer Timer7;  // collection

signals:
    void titleLine(const QString &text);                    // Label5
    void statusLine(const QString &text, bool repaintNow);  // Label1
    void resultLine(const QString &text);                   // Label2
    void chartTitle(voting::Chart chart, const QString &text);
    // The chart's series is emptied and given exactly these points.
    void seriesFilled(voting::Chart chart, const voting::Points &points);
    // This chart is shown in both views, the other one hidden.
    void chartShown(voting::Chart chart);

private:
    void setMode(Chart chart);
    void refill(Chart chart);
    qint32 &counter(quint8 key);

    SharedState &state_;
    link::Link &link_;
    const conference::MicPanel &panel_;
    Notifier &notifier_;
    Chart mode_ = Chart::Pie;
    // The key each unit answered in this vote, NoAnswer when it has not answered yet: a unit
    // counts once, its latest answer standing.
    static constexpr qint16 NoAnswer = -1;
    std::array<qint16, 256> answered_{};
};

}  // namespace tavenra::voting
