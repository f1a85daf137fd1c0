/*
 * Keeps the texts, numbers and charts of the projection window as plain values in lines_. The
 * constructor seeds the chart in view from the vote, then connects handlers that overwrite their
 * part of lines_ and emit changed(), so a reader of lines() need not ask the vote. Whether the
 * projection is shown is not stored: shown() asks the projection itself.
 */
#include "display/projectionmirror.h"

#include "conference/speechmode.h"
#include "voting/projection.h"

namespace tavenra::display {

namespace {

int index(voting::Chart chart) { return chart == voting::Chart::Pie ? 0 : 1; }

}  // namespace

ProjectionMirror::ProjectionMirror(const LanguageState &language, voting::VoteProcedure &vote,
                                   const voting::Projection &projection,
                                   conference::SpeechMode &speechMode, QObject *parent)
    : QObject(parent), language_(language), vote_(vote), projection_(projection),
      speechMode_(speechMode)
{
    // As the window stands once it has been made and pie mode applied.
    lines_.chart = vote.mode();
    // Only the chart in view is filled here; the other slot stays empty until its own signal
    // comes.
    lines_.chartTitle[index(lines_.chart)] = vote.chartTitleText();
    lines_.points[index(lines_.chart)] = vote.tallyPoints();

    using voting::VoteProcedure;
    connect(&vote, &VoteProcedure::titleLine, this, [this](const QString &text) {
        lines_.title = text;
        emit changed();
    });
    connect(&vote, &VoteProcedure::statusLine, this, [this](const QString &text, bool timeUp) {
        // Empty text wins over timeUp in the choice below. The seconds are read as the line
        // arrives and are 0 for the other kinds.
        lines_.status = text;
        // The time-up line is the one the vote paints at once; every other line it writes
        // is the countdown's, or empty.
        lines_.statusKind = text.isEmpty() ? Status::None
                            : timeUp       ? Status::TimeUp
                                           : Status::Countdown;
        lines_.seconds = lines_.statusKind == Status::Countdown ? vote_.secondsLeft() : 0;
        emit changed();
    });
    connect(&speechMode, &conference::SpeechMode::projectionPrompt, this,
            [this](const QString &text) {
                // The prompt shares the status line with the vote, so whichever signal came last
                // stands. The seconds of an earlier countdown are cleared.
                lines_.status = text;
                lines_.statusKind = text.isEmpty() ? Status::None : Status::Prompt;
                lines_.promptMode = int(speechMode_.mode());
                lines_.seconds = 0;
                emit changed();
            });
    connect(&vote, &VoteProcedure::resultLine, this, [this](const QString &text) {
        lines_.result = text;
        // Labels and counts are copied together with the line and stay as they are until the next
        // result line, even if the tally moves on.
        const TallyState &t = vote_.tally();
        lines_.labels = {t.VoteLabel1, t.VoteLabel2, t.VoteLabel3};
        lines_.counts = {t.VoteCount1, t.VoteCount2, t.VoteCount3, t.VoteNone};
        emit changed();
    });
    connect(&vote, &VoteProcedure::decisionLine, this,
            [this](const QString &text, voting::Outcome outcome) {
                lines_.decision = text;
                lines_.outcome = outcome;
                // Cleared first, so an outcome of None leaves no wording from the previous
                // decision.
                lines_.decisionOther.clear();
                if (outcome != voting::Outcome::None) {
                    // The same line as the vote words it, in the page's other language.
                    LanguageState other;
                    other.UseEnglish = language_.english() ? 0 : 1;
                    const TallyState &t = vote_.tally();
                    lines_.decisionOther =
                        voting::decisionText(vote_.decision(), vote_.rulesInForce(),
                                             vote_.figures(), t.VoteLabel1, t.VoteLabel2, other);
                }
                emit changed();
            });
    connect(&vote, &VoteProcedure::chartTitle, this,
            [this](voting::Chart chart, const QString &text) {
                // Kept even for the chart out of view: a bar title that comes while the pie is
                // shown is stored without a signal and appears with chartShown.
                lines_.chartTitle[index(chart)] = text;
                if (chart == lines_.chart)
                    emit changed();
            });
    connect(&vote, &VoteProcedure::seriesFilled, this,
            [this](voting::Chart chart, const voting::Points &points) {
                lines_.points[index(chart)] = points;
                if (chart == lines_.chart)
                    emit changed();
            });
    connect(&vote, &VoteProcedure::chartShown, this, [this](voting::Chart chart) {
        lines_.chart = chart;
        emit changed();
    });
    connect(&projection, &voting::Projection::shownChanged, this, [this] { emit changed(); });
}

bool ProjectionMirror::shown() const { return projection_.shown(); }

}  // namespace tavenra::display
