/*
 * Clicks through the console's windows while a simulator process plays the units, and compares
 * what both sides saw. Signals are stamped with a clock local to the test, the simulator's lines
 * show which commands reached it, and the windows show the final texts and counts. Times are
 * checked as ranges, from the protocol's pace up to Margin later. Signals are connected and the
 * clock is started before the click that begins the timed part, or early events would be missed.
 */
#include "support/controls.h"
#include "voting_ui/windows.h"

#include "support/consolerig.h"
#include "support/registry.h"
#include "support/simprocess.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace tavenra;

namespace {

// A loaded two-core machine may run the console this much behind the protocol's clock.
constexpr qint64 Margin = 1500;

// Units 3, 5, 7 and 9 on the chain, and on the panel from the stored online list.
test::ConsoleRig::Options meeting(const QStringList &simArguments)
{
    // The units given to the simulator and those in MicOL must agree: the first answer, the second
    // are on the panel and get read. The language setting goes with the Chinese texts the tests
    // compare.
    test::ConsoleRig::Options options;
    options.simArguments =
        QStringList{QStringLiteral("--units"), QStringLiteral("3:C0,5:C0,7:C1,9:C0")} +
        simArguments;
    options.sysIni = "[Language]\r\nsetlanguage=0\r\n[Online]\r\nMicOL=0,3,5,7,9\r\n";
    return options;
}

// Something that happened, and when on the test's clock.
struct Stamp {
    qint64 at;
    QString what;
};

// Takes the text literally and ties it to the end of the line. Anything may stand before it, but
// "not 1" does not match a line ending in "not 10".
QRegularExpression lineEnding(const char *text)
{
    return QRegularExpression(QRegularExpression::escape(QString::fromUtf8(text)) +
                              QLatin1Char('$'));
}

// Returns the first group of each matching line in the order of the lines. Repeats are kept, so a
// unit read twice shows up as an extra entry. The pattern needs one capture group.
QStringList captured(QStringList lines, const QRegularExpression &pattern)
{
    QStringList out;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = pattern.match(line);
        if (m.hasMatch())
            out << m.captured(1);
    }
    return out;
}

}  // namespace

// The console against the simulator on the real clock: once through a vote, once through a
// sign-in. The pacing is checked as at least what the protocol orders; exact pacing is
// checked on the virtual clock (voting.MeetingTest).
class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    // Keys 1, 2, 1 and none.
    void voteAgainstTheSimulator()
    {
        // Unit 9 has no entry in the list, so it is the one that presses nothing.
        test::ConsoleRig rig(meeting({QStringLiteral("--keys"), QStringLiteral("3:1,5:2,7:1")}));
        QVERIFY(rig.valid());
        rig.start();
        // The state holds -1, not 1, for a connected device.
        QCOMPARE(rig.core().link().state().DeviceConnected, -1);
        // This is also the order in which the units are read after the close.
        QCOMPARE(rig.core().micPanel().addresses(), (std::vector<quint8>{3, 5, 7, 9}));
        ui::VotingPage &page = *rig.console->votingPage();
        ui::ProjectionWindow &projection = *rig.console->projection();
        test::control<QLineEdit>(&page, "Edit4")->setText(QStringLiteral("预算"));
        test::control<QLineEdit>(&page, "Edit1")->setText(QStringLiteral("同意"));
        test::control<QLineEdit>(&page, "Edit2")->setText(QStringLiteral("不同意"));
        test::control<QLineEdit>(&page, "Edit3")->setText(QStringLiteral("弃权"));
        // The length of the vote in seconds; the two countdown steps and the wait for the end rest
        // on it.
        test::control<QSpinBox>(&page, "SpinEdit3")->setValue(2);

        QElapsedTimer clock;
        QList<Stamp> statuses;
        QList<Stamp> answers;
        // The context object of both connections. It is declared after the lists and so destroyed
        // before them, which ends the connections while the captured lists still exist.
        QObject watch;
        voting::VoteProcedure &vote = rig.core().vote();
        connect(&vote, &voting::VoteProcedure::statusLine, &watch, [&](const QString &text) {
            statuses << Stamp{clock.elapsed(), text};
        });
        // The start empties the result line; every answer writes it.
        connect(&vote, &voting::VoteProcedure::resultLine, &watch, [&](const QString &text) {
            if (!text.isEmpty())
                answers << Stamp{clock.elapsed(), text};
        });

        clock.start();
        QTest::mouseClick(test::control<QPushButton>(&page, "Button1"), Qt::LeftButton);
        // The start holds the console for 200 ms.
        const qint64 started = clock.elapsed();
        QVERIFY2(started >= 200 && started <= 200 + Margin, qPrintable(QString::number(started)));
        QVERIFY(!rig.sim.waitForLine(lineEnding("open vote"), 3000).isEmpty());
        // Waits up to 4500 ms, a second longer than the checks below allow, so a run that is a
        // little late fails there with its measured time.
        QTRY_COMPARE_WITH_TIMEOUT(test::control<QLabel>(&page, "Label1")->text(),
                                  QStringLiteral("表决时间到！"), 2000 + Margin + 1000);
        // Four and not three: the reading of unit 9, which pressed no key, writes the result line
        // too.
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 4, 4 * 200 + Margin + 1000);
        test::SimProcess::waitFor(400);  // late or repeated answers would show now

        // The countdown: a second apart from the open; the keys: the first 200 ms after the
        // close, then 200 ms apart, in panel order, each unit read once.
        QCOMPARE(statuses.size(), 3);
        // Entry 0 comes from the start itself and is only counted; the timed steps are entries 1
        // and 2.
        QCOMPARE(statuses.at(1).what, QStringLiteral("剩余时间：1"));
        QCOMPARE(statuses.at(2).what, QStringLiteral("表决时间到！"));
        for (int k = 1; k <= 2; ++k)
            QVERIFY2(statuses.at(k).at >= 1000 * k && statuses.at(k).at <= 1000 * k + Margin,
                     qPrintable(QString::number(statuses.at(k).at)));
        // The readings are timed from the observed close, so a late countdown does not count
        // against them.
        const qint64 closed = statuses.at(2).at;
        QCOMPARE(answers.size(), 4);
        // The first answer may come 200 to 1700 ms after the close, the fourth 800 to 2300 ms
        // after it.
        for (int k = 0; k < 4; ++k) {
            const qint64 after = answers.at(k).at - closed;
            QVERIFY2(after >= 200 * (k + 1) && after <= 200 * (k + 1) + Margin,
                     qPrintable(QStringLiteral("answer %1 after %2 ms").arg(k).arg(after)));
        }
        const QStringList lines = rig.sim.lines();
        QCOMPARE(captured(lines, QRegularExpression(QStringLiteral("read key unit (\\d+)$"))),
                 (QStringList{QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7"),
                              QStringLiteral("9")}));
        QCOMPARE(rig.sim.count(lineEnding("close vote")), 1);

        // Units 3 and 7 pressed 1, unit 5 pressed 2 and unit 9 nothing: 2 + 1 + 0 + 1 makes the
        // four units.
        const QString resultLine = QStringLiteral("同意:2  不同意:1  弃权:0  不投票:1");
        QCOMPARE(test::control<QLabel>(&page, "Label2")->text(), resultLine);
        QCOMPARE(test::control<QLabel>(&projection, "Label2")->text(), resultLine);
        const TallyState &t = vote.tally();
        QCOMPARE((QList<int>{t.VoteCount1, t.VoteCount2, t.VoteCount3, t.VoteNone}),
                 (QList<int>{2, 1, 0, 1}));

        // Both views, both charts.
        page.showBar();
        // The chart is switched on the page only, and the projection has to follow.
        const QWidget *views[] = {&page, &projection};
        for (const QWidget *v : views)
            QCOMPARE(test::barTexts(test::barSeries(v)),
                     (QStringList{QStringLiteral("同意=2"), QStringLiteral("不同意=1"),
                                  QStringLiteral("弃权=0"), QStringLiteral("不投票=1")}));
        page.showPie();
        QCOMPARE(test::pieSeries(&projection)->slices().at(0)->value(), 2.0);
        // Slice 0 is the first option and slice 3 the units without a vote, the same order as in
        // the bars.
        QCOMPARE(test::pieSeries(&page)->slices().at(3)->value(), 1.0);

        // The result goes to the units.
        QTest::mouseClick(test::control<QPushButton>(&page, "Button7"), Qt::LeftButton);
        // The three options come first, then the units without a vote after "not".
        QVERIFY(!rig.sim.waitForLine(lineEnding("announce result 2 1 0 not 1"), 3000).isEmpty());
        QTest::mouseClick(test::control<QPushButton>(&page, "Button8"), Qt::LeftButton);
        QVERIFY(!rig.sim.waitForLine(lineEnding("stop announcing"), 3000).isEmpty());
        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
    }

    // Units 3 and 7 are present.
    void signInAgainstTheSimulator()
    {
        test::ConsoleRig rig(meeting({QStringLiteral("--present"), QStringLiteral("3,7")}));
        QVERIFY(rig.valid());
        rig.start();
        QCOMPARE(rig.core().link().state().DeviceConnected, -1);
        ui::VotingPage &page = *rig.console->votingPage();
        ui::SignInWindow &window = *rig.console->signInWindow();

        QTest::mouseClick(test::control<QPushButton>(&page, "Button24"), Qt::LeftButton);
        QVERIFY(window.isVisible());
        QTest::mouseClick(test::control<QPushButton>(&window, "Button1"), Qt::LeftButton);
        // The sign-in must be open at the simulator before it is stopped below, so the test waits
        // for this line first.
        QVERIFY(!rig.sim.waitForLine(lineEnding("open sign-in, 2 units sign in"), 3000).isEmpty());

        QElapsedTimer clock;
        QList<Stamp> counts;
        QObject watch;
        // Connected only after the opening, so the list holds just the counts that come from
        // reading the units.
        connect(&rig.core().signIn(), &voting::SignIn::countLine, &watch, [&](const QString &text) {
            counts << Stamp{clock.elapsed(), text};
        });
        clock.start();
        QTest::mouseClick(test::control<QPushButton>(&window, "Button2"), Qt::LeftButton);
        QVERIFY(!rig.sim.waitForLine(lineEnding("close sign-in"), 3000).isEmpty());
        // The count reaches 2 at unit 7, the third in order, so unit 9 is still to be read when
        // this wait ends.
        QTRY_COMPARE_WITH_TIMEOUT(rig.core().signIn().state().SignInCount, 2,
                                  4 * 200 + Margin + 1000);
        // Also leaves time for the reading of unit 9, due 200 ms after that of unit 7.
        test::SimProcess::waitFor(400);  // late or repeated answers would show now

        // Unit 3 is read first, 200 ms after the stop; unit 7 third, 600 ms after it.
        QCOMPARE(counts.size(), 2);
        // Absent units are read but write no count line, so four readings give two lines. The two
        // numbers add up to 4 each time: 1 + 3, then 2 + 2.
        QCOMPARE(counts.at(0).what, QStringLiteral("签到：1     未签到；3"));
        QCOMPARE(counts.at(1).what, QStringLiteral("签到：2     未签到；2"));
        for (const auto &[k, place] : {std::pair{0, 1}, std::pair{1, 3}})
            QVERIFY2(counts.at(k).at >= 200 * place && counts.at(k).at <= 200 * place + Margin,
                     qPrintable(QString::number(counts.at(k).at)));
        QCOMPARE(captured(rig.sim.lines(),
                          QRegularExpression(QStringLiteral("read sign-in unit (\\d+)$"))),
                 (QStringList{QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7"),
                              QStringLiteral("9")}));
        QCOMPARE(rig.core().signIn().SignedInList(), QStringLiteral("3,7"));
        QCOMPARE(test::control<QLabel>(&window, "Label2")->text(),
                 QStringLiteral("签到：2     未签到；2"));
        // The table has one row for each unit that signed in, none for the absent ones.
        QCOMPARE(test::control<QTableView>(&window, "DBGrid1")->model()->rowCount(), 2);
        // Signing in must not count as a vote for the first option.
        QCOMPARE(rig.core().vote().tally().VoteCount1, 0);
        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
        window.hide();
    }
};

TAVENRA_TEST(EndToEndTest)

#include "tst_endtoend.moc"
