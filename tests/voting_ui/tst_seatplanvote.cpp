// The seat plan during a sign-in and a vote, on the conference page's plan and on the
// projection's: who has signed in, who has answered, and the key only for a named ballot.
#include "support/controls.h"
#include "voting_ui/windows.h"

#include "support/mtdb.h"
#include "support/registry.h"
#include "ui/conferencepage.h"
#include "ui/projectedseatplan.h"
#include "ui/seatitem.h"
#include "ui/seatplanview.h"
#include "ui/speakerboard.h"
#include "ui/speakerswindow.h"

#include <QLabel>

#include <QCheckBox>
#include <QGraphicsView>
#include <QTest>

using namespace tavenra;
using test::VotingWindows;

namespace {

// The voting windows with both plans, wired as the console wires them.
struct PlanWindows {
    explicit PlanWindows(const QByteArray &rules = {}, bool english = false)
        : w(options(rules, english))
    {
        core::Core &core = w.rig.core();
        projected = new ui::ProjectedSeatPlan(app::seatPlanSources(core, w.rig.notifier),
                                              w.projection.get());
        app::wireProjectedSeatPlan(*w.page, *w.projection, *projected);
        console = std::make_unique<ui::SeatPlanView>(app::seatPlanSources(core, w.rig.notifier),
                                                     core.seatPlans());
        w.rig.units({3, 5, 7, 9, 11});
        conference::SeatPlan plan;
        plan.seats = conference::inRows({3, 5, 7, 9}, {0, 0}, 4);
        core.seatPlans().change(plan);
    }
    static test::CoreRig::Options options(const QByteArray &rules, bool english)
    {
        test::CoreRig::Options o;
        o.sysIni = "[Rules]\r\n" + rules;
        o.english = english;
        return o;
    }
    // The two plans' seats of a unit (null where a plan has none).
    std::array<const ui::SeatItem *, 2> seats(int unit)
    {
        return {console->scene().seat(unit), projected->scene().seat(unit)};
    }
    QString shown(int unit)
    {
        QStringList both;
        for (const ui::SeatItem *s : seats(unit)) {
            if (!s) {
                both << QStringLiteral("none");
                continue;
            }
            const reports::SeatLook &l = s->look();
            QStringList marks;
            if (l.open)
                marks << QStringLiteral("open");
            if (!l.clock.isEmpty())
                marks << l.clock;
            if (l.signedIn)
                marks << QStringLiteral("signed in");
            if (l.answered)
                marks << (l.key >= 0 ? QStringLiteral("key %1").arg(l.key)
                                     : QStringLiteral("answered"));
            both << (marks.isEmpty() ? QStringLiteral("-") : marks.join(QLatin1Char(' ')));
        }
        return both.join(QStringLiteral(" | "));
    }
    void runVote()
    {
        w.page->startVote();
        w.rig.time.advance(30000);
        w.answer(3, 1);
        w.answer(5, 2);
        w.answer(7, 0);
        QCoreApplication::processEvents();
    }

    VotingWindows w;
    ui::ProjectedSeatPlan *projected = nullptr;
    std::unique_ptr<ui::SeatPlanView> console;
};

}  // namespace

class SeatPlanVoteTest : public QObject {
    Q_OBJECT
private slots:
    // The projection shows the plan only when the operator ticks the voting page's box.
    void projectionOption_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Chinese") << false << QStringLiteral("投影座位图");
        QTest::newRow("English") << true << QStringLiteral("Seat plan on the projection");
    }
    void projectionOption()
    {
        QFETCH(bool, english);
        QFETCH(QString, caption);
        test::QuietRelayout quiet;
        PlanWindows p({}, english);
        auto *box = test::control<QCheckBox>(p.w.page.get(), "ProjectSeatPlanBox");
        QCOMPARE(box->text(), caption);
        QVERIFY(!box->isChecked());
        p.w.page->show();
        QVERIFY(QTest::qWaitForWindowActive(p.w.page.get()));
        p.w.projection->showOrHide();
        QVERIFY(QTest::qWaitForWindowExposed(p.w.projection.get()));
        QVERIFY(!p.projected->isVisible());
        const QWidget *chart = test::pieChart(p.w.projection.get());
        const int wholeWidth = chart->width();

        p.w.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.w.page.get()));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());
        QTRY_VERIFY(p.projected->isVisible());
        // Beside the charts, which give it half of the middle.
        QTRY_VERIFY(chart->width() < wholeWidth * 3 / 4);
        QVERIFY2(
            qAbs(chart->width() - p.projected->width()) < wholeWidth / 10,
            qPrintable(QStringLiteral("%1 and %2").arg(chart->width()).arg(p.projected->width())));
        QVERIFY(p.projected->geometry().left() >= chart->geometry().right());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(!p.projected->isVisible());
        QTRY_COMPARE(chart->width(), wholeWidth);
        p.w.projection->showOrHide();
    }

    // The speakers board over the chart and the plan beside it, both at once: neither covers
    // the other, and every line of the board stays inside it, cut short with "…" where the
    // half it has is too narrow; given the whole middle again, the lines are whole.
    void theSpeakersBoardBesideThePlan_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Chinese") << false;
        QTest::newRow("English") << true;
    }
    void theSpeakersBoardBesideThePlan()
    {
        QFETCH(bool, english);
        test::QuietRelayout quiet;
        PlanWindows p({}, english);
        core::Core &core = p.w.rig.core();
        QCOMPARE(test::sqlite(
                     p.w.rig.dir.path(),
                     QStringLiteral("update mt1 set 姓名='欧阳建国', 单位='环境资源保护与气候变化"
                                    "委员会' where 话筒地址 in (3, 5, 7, 9, 11);"
                                    "update mt2 set Name='Alexandra Konstantinopoulou', "
                                    "Organization='Committee on the Environment and "
                                    "Climate' where MICaddress in (3, 5, 7, 9, 11);")),
                 QString());
        core.participantDb().open();
        ui::ConferencePage page(core.language(), core.AppDir(), core.micPanel(),
                                core.speakingTime(), p.w.rig.notifier);
        ui::SpeakersWindow list(core.language(), core.speakerList(), core.speakingTime(),
                                core.micPanel(), core.participantDb(), p.w.rig.notifier);
        app::wireSpeakersWindows(core, p.w.rig.notifier, {page, list, *p.w.projection});
        for (const int unit : {3, 5, 7, 9, 11})
            core.speakerList().request(unit, conference::SpeakerList::Kind::Reply);
        core.speakerList().next();
        p.w.page->show();
        QVERIFY(QTest::qWaitForWindowActive(p.w.page.get()));
        p.w.projection->showOrHide();
        QVERIFY(QTest::qWaitForWindowExposed(p.w.projection.get()));
        core.projection().showSpeakers(true);
        auto *board = test::control<ui::SpeakerBoard>(p.w.projection.get(), "SpeakerBoard");
        const QStringList lines{"BoardSpeaker", "BoardOrganization", "BoardClock", "BoardNext1",
                                "BoardNext4"};
        const auto label = [&](const QString &name) {
            return test::control<QLabel>(p.w.projection.get(), name);
        };
        const auto inside = [&](const QString &name) {
            const QLabel *l = label(name);
            const int text = l->fontMetrics().horizontalAdvance(l->text());
            const QRect shown(l->mapTo(board, QPoint(0, 0)), QSize(qMin(text, l->width()), 1));
            return text <= l->width() && board->rect().contains(shown);
        };
        QTRY_VERIFY(board->isVisible());
        const QString whole = label("BoardNext1")->text();
        // Laid out at the next turns of the loop.
        for (const QString &line : lines)
            QTRY_VERIFY2(inside(line), qPrintable(line + QLatin1Char(' ') + label(line)->text()));

        auto *box = test::control<QCheckBox>(p.w.page.get(), "ProjectSeatPlanBox");
        p.w.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.w.page.get()));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QTRY_VERIFY(p.projected->isVisible());
        QTRY_VERIFY(board->width() < p.w.projection->width() * 3 / 4);
        QVERIFY(board->isVisible());
        const QRect boardRect(board->mapTo(p.w.projection.get(), QPoint(0, 0)), board->size());
        const QRect planRect(p.projected->mapTo(p.w.projection.get(), QPoint(0, 0)),
                             p.projected->size());
        QVERIFY(!boardRect.intersects(planRect));
        // Laid out at the next turns of the loop.
        for (const QString &line : lines)
            QTRY_VERIFY2(inside(line), qPrintable(line + QLatin1Char(' ') + label(line)->text()));
        QVERIFY(label("BoardNext1")->text().endsWith(QStringLiteral("…")));

        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QTRY_COMPARE(label("BoardNext1")->text(), whole);
        p.w.projection->showOrHide();
    }

    // Both plans: the units that answered, and the key only when the ballot is named.
    void namedVersusSecretBallot_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<QStringList>("seats");  // units 3, 5, 7, 9: the console | projection
        QTest::newRow("secret ballot") << QByteArray()
                                       << QStringList{"answered | answered", "answered | answered",
                                                      "answered | answered", "- | -"};
        QTest::newRow("named ballot")
            << QByteArray("Ballot=1\r\n")
            << QStringList{"key 1 | key 1", "key 2 | key 2", "key 0 | key 0", "- | -"};
    }
    void namedVersusSecretBallot()
    {
        QFETCH(QByteArray, rules);
        QFETCH(QStringList, seats);
        PlanWindows p(rules);
        p.projected->show();
        p.console->show();
        p.runVote();
        QStringList shown;
        for (const int unit : {3, 5, 7, 9})
            shown << p.shown(unit);
        QCOMPARE(shown, seats);

        // A plan made after the answers asks the vote once, under the same rule.
        PlanWindows later(rules);
        later.runVote();
        later.projected->show();
        later.console->show();
        QStringList shownLater;
        for (const int unit : {3, 5, 7, 9})
            shownLater << later.shown(unit);
        QCOMPARE(shownLater, seats);

        // The next vote starts with nobody answered; a sign-in takes the room over.
        p.w.page->startVote();
        QCOMPARE(p.shown(3), QStringLiteral("- | -"));
        p.w.rig.time.advance(30000);
        p.w.answer(9, 3);
        QVERIFY(p.shown(9).startsWith(QLatin1String(rules.isEmpty() ? "answered" : "key 3")));
        p.w.rig->signIn().start();
        QCOMPARE(p.shown(9), QStringLiteral("- | -"));
    }

    // Signed in during and after a sign-in, until the next one reads the units again; the
    // projection shows open microphones without their speaking time, and no tray.
    void signInAndMicrophones()
    {
        PlanWindows p;
        p.projected->show();
        p.console->show();
        QVERIFY(p.console->scene().seat(11));
        QVERIFY(!p.projected->scene().seat(11));
        core::Core &core = p.w.rig.core();
        core.signIn().start();
        core.signIn().stop();
        p.w.answer(3, 1);
        p.w.answer(9, 1);
        QCOMPARE(p.shown(3), QStringLiteral("signed in | signed in"));
        QCOMPARE(p.shown(5), QStringLiteral("- | -"));
        QCOMPARE(p.shown(9), QStringLiteral("signed in | signed in"));
        core.signIn().start();  // opened again: the last list stands until it is read
        QCOMPARE(p.shown(9), QStringLiteral("signed in | signed in"));
        core.signIn().stop();
        QCOMPARE(p.shown(9), QStringLiteral("- | -"));
        p.w.answer(5, 1);
        QCOMPARE(p.shown(5), QStringLiteral("signed in | signed in"));

        p.w.rig.receiveHex("FDEF0701");
        QCoreApplication::processEvents();
        QCOMPARE(p.shown(7), QStringLiteral("open 0:00 | open"));
        p.w.rig.time.advance(61000);
        QCOMPARE(p.shown(7), QStringLiteral("open 1:01 | open"));
        p.w.rig.receiveHex("FDEF0700");
        QCOMPARE(p.shown(7), QStringLiteral("- | -"));
    }
};

TAVENRA_TEST(SeatPlanVoteTest)
#include "tst_seatplanvote.moc"
