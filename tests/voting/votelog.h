#pragma once

#include "support/corerig.h"
#include "voting/signin.h"
#include "voting/vote.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

namespace tavenra::test {

// B2 aa 0A kk: a unit's answer to a read of its key (key 1 while sign-in is collected: it
// signed in).
inline QByteArray keyAnswer(int unit, int key)
{
    QByteArray b = QByteArray::fromHex("B2000A00");
    b[1] = char(unit);
    b[3] = char(key);
    return b;
}

// A chart's points as "label=value", to compare in one go.
inline QStringList pointTexts(const voting::Points &points)
{
    QStringList out;
    for (const voting::Point &p : points)
        out << QStringLiteral("%1=%2").arg(p.label).arg(p.value);
    return out;
}

// Every write to the serial port as "time hex", the time on the rig's clock: the pacing of
// the protocol is part of what it says.
struct WireLog {
    explicit WireLog(CoreRig &rig)
    {
        rig.serial.onWrite = [this, &rig](const QByteArray &bytes) {
            lines << QStringLiteral("%1 %2")
                         .arg(rig.time.now())
                         .arg(QString::fromLatin1(bytes.toHex().toUpper()));
        };
    }
    QStringList take() { return std::exchange(lines, {}); }
    QStringList lines;
};

// What the vote tells its views, as the views would draw it; status lines carry the time.
struct VoteScreen : QObject {
    explicit VoteScreen(CoreRig &rig)
    {
        voting::VoteProcedure &vote = rig->vote();
        connect(&vote, &voting::VoteProcedure::titleLine, this,
                [this](const QString &text) { titles << text; });
        connect(&vote, &voting::VoteProcedure::statusLine, this,
                [this, &rig](const QString &text, bool repaintNow) {
                    statuses << QStringLiteral("%1 %2%3")
                                    .arg(rig.time.now())
                                    .arg(text, repaintNow ? QStringLiteral(" (now)") : QString());
                });
        connect(&vote, &voting::VoteProcedure::resultLine, this,
                [this](const QString &text) { results << text; });
        connect(&vote, &voting::VoteProcedure::chartTitle, this,
                [this](voting::Chart chart, const QString &text) {
                    chartTitles << name(chart) + QLatin1Char(' ') + text;
                });
        connect(&vote, &voting::VoteProcedure::seriesFilled, this,
                [this](voting::Chart chart, const voting::Points &points) {
                    (chart == voting::Chart::Pie ? pies : bars) << pointTexts(points);
                });
        connect(&vote, &voting::VoteProcedure::chartShown, this,
                [this](voting::Chart chart) { shown << name(chart); });
        connect(&vote, &voting::VoteProcedure::decisionLine, this,
                [this, &rig](const QString &text) {
                    decisions << QStringLiteral("%1 %2").arg(rig.time.now()).arg(text);
                });
    }
    static QString name(voting::Chart chart)
    {
        return chart == voting::Chart::Pie ? QStringLiteral("pie") : QStringLiteral("bar");
    }
    void clear()
    {
        titles.clear();
        statuses.clear();
        results.clear();
        chartTitles.clear();
        pies.clear();
        bars.clear();
        shown.clear();
        decisions.clear();
    }

    QStringList titles;
    QStringList statuses;  // "time text", " (now)" when it is painted at once
    QStringList results;
    QStringList chartTitles;  // "pie title" / "bar title"
    QList<QStringList> pies;  // every fill of the pie
    QList<QStringList> bars;
    QStringList shown;
    QStringList decisions;  // "time text" of the line under the result line
};

// What sign-in tells its window.
struct SignInScreen : QObject {
    explicit SignInScreen(CoreRig &rig)
    {
        voting::SignIn &signIn = rig->signIn();
        connect(&signIn, &voting::SignIn::heading, this,
                [this](const QString &text) { headings << text; });
        connect(&signIn, &voting::SignIn::countLine, this, [this, &rig](const QString &text) {
            counts << QStringLiteral("%1 %2").arg(rig.time.now()).arg(text);
        });
        connect(&signIn, &voting::SignIn::pieFilled, this,
                [this](const QString &title, const voting::Points &points) {
                    pies << (QStringList{title} + pointTexts(points));
                });
        connect(&signIn, &voting::SignIn::gridRefreshed, this,
                [this](const participants::SignedInGrid &grid) {
                    QStringList rows;
                    for (const QVariantList &row : grid.rows) {
                        QStringList cells;
                        for (const QVariant &value : row)
                            cells << value.toString();
                        rows << cells.join(QLatin1Char('|'));
                    }
                    grids << rows;
                });
    }

    QStringList headings;
    QStringList counts;        // "time text"
    QList<QStringList> pies;   // title, then the points
    QList<QStringList> grids;  // every grid shown, its rows as "cell|cell|cell"
};

}  // namespace tavenra::test
