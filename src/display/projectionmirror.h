#pragma once

#include "base/state.h"
#include "voting/vote.h"

#include <QObject>
#include <QString>

#include <array>

namespace tavenra::conference {
class SpeechMode;
}
namespace tavenra::voting {
class Projection;
}

namespace tavenra::display {

// What the projection window shows, element by element, as values: the title, status,
// result and decision lines, and the chart in view. Fed by the same signals that draw the
// window (the vote's, the speech mode's prompt) and by whether the projection is shown.
//
// Only the vote's signals of the whole room enter here: the title, status, result and
// decision lines, the chart's points. A unit's own answer (VoteProcedure::answered,
// answerNotCounted) is never connected, so no key of any unit reaches the room display,
// whatever the ballot.
class ProjectionMirror : public QObject {
    Q_OBJECT
public:
    enum class Status { None, Countdown, TimeUp, Prompt };

    struct Lines {
        // The window's title line until a vote gives it one (the same in both languages).
        QString title = QStringLiteral("表决大会");
        QString status;  // as the window shows it, in the console's language
        Status statusKind = Status::None;
        int seconds = 0;     // Countdown: the seconds left
        int promptMode = 0;  // Prompt: the speech mode (1 first in first out, 2 limited)
        QString result;      // empty: no result line
        std::array<QString, 3> labels;
        std::array<qint32, 4> counts{};  // options 1..3, then the units that did not vote
        QString decision;                // empty: none
        voting::Outcome outcome = voting::Outcome::None;
        QString decisionOther;  // the decision line in the other language
        voting::Chart chart = voting::Chart::Pie;
        std::array<QString, 2> chartTitle;     // pie, bar
        std::array<voting::Points, 2> points;  // pie, bar
    };

    ProjectionMirror(const LanguageState &language, voting::VoteProcedure &vote,
                     const voting::Projection &projection, conference::SpeechMode &speechMode,
                     QObject *parent = nullptr);

    bool shown() const;
    const Lines &lines() const { return lines_; }

signals:
    // Something the projection shows changed, or it was shown or hidden.
    void changed();

private:
    const LanguageState &language_;
    voting::VoteProcedure &vote_;
    const voting::Projection &projection_;
    conference::SpeechMode &speechMode_;
    Lines lines_;
};

}  // namespace tavenra::display
