/*
 * Checks how a vote decided by rules is shown under the result line of the voting page and the
 * projection, and how the rules dialog shows, checks and stores those rules. The tests build a
 * VotingWindows, which holds the page, the projection, the dialog and a rig with a clock they move
 * by hand, and reach the controls by object name. Rules come in by three ways: straight into the
 * rule book, as Sys.ini text, or through the dialog's controls and its OK button. Rules have to be
 * in force before the vote starts, and the clock has to run until idle before results are
 * compared.
 */
#include "support/controls.h"
#include "voting_ui/windows.h"

#include "support/registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace tavenra;
using test::VotingWindows;

namespace {

// Sets three fields only. Quorum, ballot and signedInOnly keep the defaults of VoteRules, so the
// texts expected from a decided vote rest on those defaults too.
voting::VoteRules decideBy(voting::Majority majority, voting::Base base)
{
    voting::VoteRules r;
    r.decide = true;
    r.majority = majority;
    r.base = base;
    return r;
}

// A vote among units 1 to 4: keys 1, 1, 2, 3, then the collection's end.
void runVote(VotingWindows &w)
{
    // The first text is the subject of the vote. The other three name keys 1 to 3 and come back in
    // the result line that the tests compare.
    w.typeOptions(QStringLiteral("预算"), QStringLiteral("赞成"), QStringLiteral("反对"),
                  QStringLiteral("弃权"));
    w.page->startVote();
    // The sum is written for four units, 200 for each after the first 2000. A caller must put
    // units 1 to 4 on the rig first, since the answers below name them.
    w.rig.time.advance(2000 + 4 * 200);
    w.answer(1, 1);
    w.answer(2, 1);
    w.answer(3, 2);
    w.answer(4, 3);
    // Lets what is still waiting on the rig's clock run out, so that the result is final when the
    // caller compares it.
    w.rig.time.runUntilIdle();
}

// A click where a person clicks a check or radio button: on its box, at the left.
void clickIndicator(QAbstractButton *button)
{
    // Without a point, mouseClick takes the widget's centre. In a check box stretched wide by its
    // layout the centre can lie beyond the text, where a click does not toggle it.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

}  // namespace

// The line under the result line in both views: there only when a vote is decided by rules.
class DecisionLineTest : public QObject {
    Q_OBJECT
private slots:
    // Leaves the rule book untouched, so nothing is decided. The vote runs to its end all the
    // same, which shows that the counts do not depend on the rules.
    void nothingAddedWithoutRules()
    {
        VotingWindows w;
        w.rig.units({1, 2, 3, 4});
        runVote(w);
        QCOMPARE(test::control<QLabel>(w.page.get(), "Label2")->text(),
                 QStringLiteral("赞成:2  反对:1  弃权:1  不投票:0"));
        for (QLabel *line : {test::control<QLabel>(w.page.get(), "DecisionLine"),
                             test::control<QLabel>(w.projection.get(), "DecisionLine")}) {
            QVERIFY(line->text().isEmpty());
            // Asks isHidden() and not isVisible(): the windows are not shown here, so isVisible()
            // would be false for a line that is due to appear as well.
            QVERIFY(line->isHidden());
        }
        // The hidden line must not keep room either: the band has exactly its height without a
        // decision.
        QCOMPARE(w.projection->findChild<QWidget *>(QStringLiteral("Panel1"))->height(),
                 ui::ProjectionWindow::UpperBand);
    }

    void bothViewsShowTheDecision_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("majority");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("outcome");
        // A simple majority compares yes with no alone: 2 against 1 is enough, and the one
        // abstention does not appear in the text.
        QTest::newRow("simple") << false << int(voting::Majority::Simple)
                                << QStringLiteral("通过：赞成 2，反对 1（简单多数）")
                                << QStringLiteral("adopted");
        // The abstention counts among the votes cast: 2 + 1 + 1 = 4. More than half of 4 is 3, so
        // 2 yes votes are not enough.
        QTest::newRow("absolute, English")
            << true << int(voting::Majority::Absolute)
            << QStringLiteral("Rejected: Yes 2, 3 needed (absolute majority of 4 votes cast)")
            << QStringLiteral("rejected");
    }
    // Runs the same four answers under each row's rules and compares text, outcome and layout in
    // both views, then starts a second vote to see the line go.
    void bothViewsShowTheDecision()
    {
        QFETCH(bool, english);
        QFETCH(int, majority);
        QFETCH(QString, text);
        QFETCH(QString, outcome);
        VotingWindows w(VotingWindows::inEnglish(english));
        w.rig.units({1, 2, 3, 4});
        // The rules go in before the vote starts, since the line is expected as soon as the
        // collection has ended.
        w.rig->ruleBook().change(decideBy(voting::Majority(majority), voting::Base::Cast));
        // The same timing and keys as runVote(), but with English option names and no subject,
        // because the names stand in the decision's text.
        if (english) {
            w.typeOptions(QString(), QStringLiteral("Yes"), QStringLiteral("No"),
                          QStringLiteral("Abstain"));
            w.page->startVote();
            w.rig.time.advance(2000 + 4 * 200);
            // The first pair fixes the element type of the list; the plain braces after it are
            // converted to that type and could not be deduced alone.
            for (auto [unit, key] : {std::pair{1, 1}, {2, 1}, {3, 2}, {4, 3}})
                w.answer(unit, key);
            w.rig.time.runUntilIdle();
        } else {
            runVote(w);
        }
        QWidget *band = w.projection->findChild<QWidget *>(QStringLiteral("Panel1"));
        auto *pageDecisionLine = test::control<QLabel>(w.page.get(), "DecisionLine");
        auto *projectionDecisionLine = test::control<QLabel>(w.projection.get(), "DecisionLine");
        for (QLabel *line : {pageDecisionLine, projectionDecisionLine}) {
            QCOMPARE(line->text(), text);
            QVERIFY(!line->isHidden());
            // The property holds a fixed English word beside the translated text: the Chinese row
            // expects "adopted" as well.
            QCOMPARE(line->property("outcome").toString(), outcome);
        }
        // The band grows by exactly DecisionHeight, so the line gets room of its own and takes
        // none from the result line.
        QCOMPARE(band->height(),
                 ui::ProjectionWindow::UpperBand + ui::ProjectionWindow::DecisionHeight);
        // Under the result line, in both views; in the projection held as the result line is.
        QCOMPARE(projectionDecisionLine->parentWidget()->parentWidget(), band);
        // isVisibleTo() tells whether the holder would show if the band did, so the projection
        // need not be on the screen.
        QVERIFY(projectionDecisionLine->parentWidget()->isVisibleTo(band));
        // The result line sits in the holder that keeps its height.
        QWidget *resultLine = test::control<QLabel>(w.page.get(), "Label2")->parentWidget();
        // The decision line is a sibling of the result line's holder, not of the label itself.
        // With one common parent, the two y values compared below are in the same coordinates.
        QCOMPARE(pageDecisionLine->parentWidget(), resultLine->parentWidget());
        // The layout gives its widgets their final places only once the window is shown, so the
        // positions are read after the page is exposed.
        w.page->resize(1000, 600);
        w.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.page.get()));
        QVERIFY(pageDecisionLine->y() > resultLine->y());

        // The next start takes the line away again, and the room it took.
        w.page->startVote();
        // The clock has not moved since startVote(), so the line has to go with the start itself
        // and not with the first answer or the end of the vote.
        for (QLabel *line : {pageDecisionLine, projectionDecisionLine})
            QVERIFY(line->isHidden());
        // The holder has to go as well as the label; a holder left visible would still take its
        // room in the band.
        QVERIFY(!projectionDecisionLine->parentWidget()->isVisibleTo(band));
        QCOMPARE(band->height(), ui::ProjectionWindow::UpperBand);
    }
};

// The rules dialog: what it offers in both languages, what it stores.
class RulesDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The texts stand in the order in which captions() reads the controls. A caption added here
    // needs its control at the same place in that list.
    void captions_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Chinese") << false
                                 << QStringList{"表决规则…",          "会议规则",
                                                "表决规则",           "发言时间",
                                                "按规则判定表决结果", "法定人数",
                                                "通过条件",           "只计已签到单元的表决",
                                                "投票方式",           "确定"};
        QTest::newRow("English") << true
                                 << QStringList{"Voting rules…",
                                                "Meeting rules",
                                                "Voting rules",
                                                "Speaking time",
                                                "Decide each vote by these rules",
                                                "Quorum",
                                                "Majority",
                                                "Count only the units signed in",
                                                "Ballot",
                                                "OK"};
    }
    // Gathers the captions into one list, so that a single comparison covers them and a failure
    // names the first index that differs.
    void captions()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        VotingWindows w(VotingWindows::inEnglish(english));
        ui::RulesDialog &d = *w.rules;
        auto *pages = test::control<QTabWidget>(&d, "Pages");
        auto *majorityList = test::control<QComboBox>(&d, "MajorityList");
        QCOMPARE((QStringList{test::control<QPushButton>(w.page.get(), "RulesButton")->text(),
                              d.windowTitle(), pages->tabText(0), pages->tabText(1),
                              test::control<QCheckBox>(&d, "DecideBox")->text(),
                              test::control<QGroupBox>(&d, "QuorumBox")->title(),
                              test::control<QGroupBox>(&d, "MajorityBox")->title(),
                              test::control<QCheckBox>(&d, "SignedInOnlyBox")->text(),
                              test::control<QGroupBox>(&d, "BallotBox")->title(),
                              test::control<QPushButton>(&d, "OkButton")->text()}),
                 texts);
        QCOMPARE(majorityList->count(), 4);
        QCOMPARE(test::control<QComboBox>(&d, "BaseList")->count(), 3);
        // Index 2 is the two-thirds entry, the same number that Sys.ini holds for it. Only the
        // start of the text is compared, as the entry goes on after it.
        QVERIFY(majorityList->itemText(2).startsWith(english ? QStringLiteral("two-thirds")
                                                             : QStringLiteral("三分之二多数")));
        // A spin box shows its special text in place of its minimum value. Here the minimum is 0,
        // which stands for no limit.
        QCOMPARE(test::control<QSpinBox>(&d, "LimitEdit")->specialValueText(),
                 english ? QStringLiteral("none") : QStringLiteral("不限"));
    }

    // The voting page's button opens the dialog on the vote's page, with the rules in force.
    void opensWithTheRulesInForce()
    {
        test::CoreRig::Options o;
        // The numbers as the checks below read them: Quorum=2 is a share in percent, Majority=2
        // two-thirds, Base=2 the panel, Ballot=1 a named ballot, and SpeechLimit is in seconds.
        o.sysIni = "[Rules]\r\nDecide=1\r\nQuorum=2\r\nQuorumPercent=60\r\nMajority=2\r\n"
                   "Base=2\r\nBallot=1\r\nSpeechLimit=90\r\n";
        VotingWindows w(o);
        ui::RulesDialog &d = *w.rules;
        // The dialog must open without a nested event loop: the test goes on right after this
        // click and works with the open dialog.
        QTest::mouseClick(test::control<QPushButton>(w.page.get(), "RulesButton"), Qt::LeftButton);
        QVERIFY(d.isVisible());
        QCOMPARE(test::control<QTabWidget>(&d, "Pages")->currentIndex(),
                 int(ui::RulesDialog::VotePage));
        auto *decideBox = test::control<QCheckBox>(&d, "DecideBox");
        auto *quorumPercentEdit = test::control<QSpinBox>(&d, "QuorumPercentEdit");
        auto *majorityList = test::control<QComboBox>(&d, "MajorityList");
        auto *baseList = test::control<QComboBox>(&d, "BaseList");
        QVERIFY(decideBox->isChecked());
        QVERIFY(test::control<QRadioButton>(&d, "QuorumPercent")->isChecked());
        QCOMPARE(quorumPercentEdit->value(), 60);
        // Only the field of the chosen kind of quorum can be edited. With the percentage chosen,
        // the number of units is disabled.
        QVERIFY(quorumPercentEdit->isEnabled());
        QVERIFY(!test::control<QSpinBox>(&d, "QuorumUnitsEdit")->isEnabled());
        // Compares the data of the entry and not its index, so the order of the list may change
        // without breaking this check.
        QCOMPARE(majorityList->currentData().toInt(), int(voting::Majority::TwoThirds));
        QCOMPARE(baseList->currentData().toInt(), int(voting::Base::Panel));
        QVERIFY(test::control<QRadioButton>(&d, "BallotNamed")->isChecked());
        QCOMPARE(test::control<QSpinBox>(&d, "LimitEdit")->value(), 90);
        // Compares the rules as a whole and so covers fields without a check of their own above,
        // such as signedInOnly.
        QVERIFY(d.shownRules() == w.rig->ruleBook().rules());

        // A simple majority has no base; rules off, nothing of them can be set.
        majorityList->setCurrentIndex(majorityList->findData(int(voting::Majority::Simple)));
        QVERIFY(!baseList->isEnabled());
        decideBox->setChecked(false);
        QVERIFY(!test::control<QGroupBox>(&d, "QuorumBox")->isEnabled());
        QVERIFY(!test::control<QGroupBox>(&d, "MajorityBox")->isEnabled());
        QVERIFY(!test::control<QCheckBox>(&d, "SignedInOnlyBox")->isEnabled());
        // The ballot box does not follow DecideBox: the kind of ballot can be chosen for a vote
        // that no rule decides.
        QVERIFY(test::control<QGroupBox>(&d, "BallotBox")->isEnabled());
        // Cancel keeps what is in force.
        QTest::mouseClick(test::control<QPushButton>(&d, "CancelButton"), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        // DecideBox was cleared above, so a rule that still decides shows that changes in the
        // dialog stay there until OK.
        QVERIFY(w.rig->ruleBook().rules().decide);
    }

    // The limit as the operator types it, in the active dialog: seconds or m:ss, shown as
    // m:ss; the arrows move it by 10 s.
    void limitIsTypedInSecondsOrMinutes_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("shown");
        // 90 s is 1 * 60 + 30, so a plain number of seconds comes back as 1:30.
        QTest::newRow("seconds") << false << QStringLiteral("90") << 90 << QStringLiteral("1:30");
        QTest::newRow("m:ss") << true << QStringLiteral("2:05") << 125 << QStringLiteral("2:05");
        // A colon with nothing after it counts as whole minutes: 3 * 60 = 180.
        QTest::newRow("minutes left half typed")
            << false << QStringLiteral("3:") << 180 << QStringLiteral("3:00");
        // An emptied field becomes 0 and not the value it held before, and 0 is shown as the
        // special text.
        QTest::newRow("emptied") << true << QString() << 0 << QStringLiteral("none");
        QTest::newRow("emptied, Chinese") << false << QString() << 0 << QStringLiteral("不限");
        // 60 * 60 = 3600 s is the top of the range, so the arrow step in the test must leave this
        // row's value where it is.
        QTest::newRow("an hour at most")
            << false << QStringLiteral("60:00") << 3600 << QStringLiteral("60:00");
    }
    void limitIsTypedInSecondsOrMinutes()
    {
        QFETCH(bool, english);
        QFETCH(QString, typed);
        QFETCH(int, seconds);
        QFETCH(QString, shown);
        VotingWindows w(VotingWindows::inEnglish(english));
        ui::RulesDialog &d = *w.rules;
        d.showPage(ui::RulesDialog::SpeechPage);
        // Keyboard focus needs an active window. Without this wait the focus checks and the Tab
        // key below would not work reliably.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto *limitEdit = test::control<QSpinBox>(&d, "LimitEdit");
        // No row expects 30, so the value can match a row only if the typed text was really taken
        // over.
        limitEdit->setValue(30);
        // The spin box edits through an inner line edit. Sending the keys there puts them through
        // the same checks as real typing.
        QLineEdit *edit = limitEdit->findChild<QLineEdit *>();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(limitEdit->hasFocus());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // The rows with an empty text type nothing afterwards, so the old text has to be deleted
        // here and not just overwritten.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Tab);  // the focus moves on
        QVERIFY(!limitEdit->hasFocus());
        // Read only after the focus has left: that is when half-typed text such as "3:" is settled
        // and rewritten as m:ss.
        QCOMPARE(limitEdit->value(), seconds);
        QCOMPARE(limitEdit->text(), shown);

        // The arrows step by 10 s.
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Up);
        // 90 goes to 100 and 0 to 10, while 3600 stays at 3600.
        QCOMPARE(limitEdit->value(), qMin(seconds + 10, 3600));
        QTest::mouseClick(test::control<QPushButton>(&d, "OkButton"), Qt::LeftButton);
        // OK must store the stepped value, not the typed one: 90 typed gives a limit of 100.
        QCOMPARE(w.rig->speakingTime().limitSeconds(), qMin(seconds + 10, 3600));
    }

    // A digit too many is refused as it is typed.
    void limitRefusesWhatIsNoTime()
    {
        // Bad keys are dropped one by one while typing, so the text before them stays and the
        // operator can go on from there.
        VotingWindows w;
        ui::RulesDialog &d = *w.rules;
        d.showPage(ui::RulesDialog::SpeechPage);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto *limitEdit = test::control<QSpinBox>(&d, "LimitEdit");
        QLineEdit *edit = limitEdit->findChild<QLineEdit *>();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("1:7"));
        // No two-digit number of seconds starts with 7, so that key is dropped and "1:" stays.
        QCOMPARE(edit->text(), QStringLiteral("1:"));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("4000"));
        // 4000 is above 3600, so the last 0 is refused and 400 is left.
        QCOMPARE(edit->text(), QStringLiteral("400"));
        // The focus is still in the field: the value follows the text with each accepted key and
        // does not wait for Tab.
        QCOMPARE(limitEdit->value(), 400);
    }

    // "Close the microphone at the limit" means nothing without a limit; the note says when
    // the buttons turn amber and red for the limit shown.
    void autoCloseAndNoteFollowTheLimit_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("note");
        // Without a limit there are no times to name, so the note gives the general rule instead.
        QTest::newRow("none") << false << 0
                              << QStringLiteral(
                                     "打开的话筒按钮上显示已发言的时间。设了限时后，"
                                     "按钮在限时的最后 20%（最多 30 秒）变黄，到时变红。");
        // 20 % of 30 s is 6 s, below the cap of 30 s, so amber begins at 30 - 6 = 24 s.
        QTest::newRow("30 s") << false << 30
                              << QStringLiteral("打开的话筒按钮上显示已发言的时间。限时 0:30：按钮"
                                                "在 0:24 变黄（限时的最后 20%，最多 30 秒），在 "
                                                "0:30 变红。");
        // 20 % of 300 s would be 60 s, so the cap applies: 300 - 30 = 270 s, shown as 4:30.
        QTest::newRow("5 min, English")
            << true << 300
            << QStringLiteral("The button of each open microphone shows how long it has been "
                              "open. With a limit of 5:00 it turns amber at 4:30 (the last 20 % "
                              "of the limit, at most 30 s) and red at 5:00.");
    }
    void autoCloseAndNoteFollowTheLimit()
    {
        QFETCH(bool, english);
        QFETCH(int, limit);
        QFETCH(QString, note);
        VotingWindows w(VotingWindows::inEnglish(english));
        ui::RulesDialog &d = *w.rules;
        d.showPage(ui::RulesDialog::SpeechPage);
        auto *limitEdit = test::control<QSpinBox>(&d, "LimitEdit");
        auto *autoCloseBox = test::control<QCheckBox>(&d, "AutoCloseBox");
        // Starts with a limit and the box checked, so that the row with limit 0 has a check mark
        // it could lose.
        limitEdit->setValue(90);
        autoCloseBox->setChecked(true);
        limitEdit->setValue(limit);
        QCOMPARE(autoCloseBox->isEnabled(), limit > 0);
        QCOMPARE(test::control<QLabel>(&d, "SpeechNote")->text(), note);
        limitEdit->setValue(60);
        QVERIFY(autoCloseBox->isEnabled());
        // Without a limit the box is only disabled, not cleared: the check mark is back in force
        // once a limit is set again.
        QVERIFY(autoCloseBox->isChecked());
        d.hide();
    }

    // A quorum the units on the panel cannot reach is said while it is set, not accepted
    // without a word.
    void quorumBeyondThePanelIsWarned()
    {
        VotingWindows w(VotingWindows::inEnglish(true));
        // Three units make 3 the highest quorum that can be reached and 4 the first that cannot.
        w.rig.units({1, 2, 3});
        ui::RulesDialog &d = *w.rules;
        d.showPage(ui::RulesDialog::VotePage);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto *rulesWarning = test::control<QLabel>(&d, "RulesWarning");
        auto *quorumUnitsEdit = test::control<QSpinBox>(&d, "QuorumUnitsEdit");
        QVERIFY(rulesWarning->isHidden());
        // These clicks keep their order: the quorum box is disabled until DecideBox is checked,
        // and a disabled radio button ignores the mouse.
        clickIndicator(test::control<QCheckBox>(&d, "DecideBox"));
        clickIndicator(test::control<QRadioButton>(&d, "QuorumUnits"));
        // The edge case: 3 of 3 units can still be reached, so no warning appears.
        quorumUnitsEdit->setValue(3);
        QVERIFY(rulesWarning->isHidden());
        QLineEdit *edit = quorumUnitsEdit->findChild<QLineEdit *>();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(quorumUnitsEdit->value(), 4);
        QVERIFY(!rulesWarning->isHidden());
        QCOMPARE(rulesWarning->text(),
                 QStringLiteral("The quorum is 4 units, but the panel has only 3 units: no vote "
                                "can reach it."));
        // A share of the panel can always be reached.
        clickIndicator(test::control<QRadioButton>(&d, "QuorumPercent"));
        QVERIFY(rulesWarning->isHidden());
        // Only signed-in units, and nobody signed in yet.
        clickIndicator(test::control<QCheckBox>(&d, "SignedInOnlyBox"));
        // The percentage is still chosen. It is now a share of the signed-in units, and there are
        // none, so the warning returns.
        QVERIFY(!rulesWarning->isHidden());
        QVERIFY(rulesWarning->text().startsWith(
            QStringLiteral("No unit has signed in during this meeting.")));
        // The dialog says what "present" counts.
        QVERIFY(d.findChild<QLabel *>(QStringLiteral("QuorumNote"))
                    ->text()
                    .contains(QStringLiteral("with a key or none")));
        d.hide();
    }

    // Opens the dialog on the speech page but changes both pages, since OK must store the page
    // behind as well.
    void okStoresBothPages()
    {
        VotingWindows w;
        ui::RulesDialog &d = *w.rules;
        d.showPage(ui::RulesDialog::SpeechPage);
        QCOMPARE(test::control<QTabWidget>(&d, "Pages")->currentIndex(),
                 int(ui::RulesDialog::SpeechPage));
        // Uses setters instead of clicks, because the controls of the vote page are not visible
        // while the speech page is in front.
        test::control<QCheckBox>(&d, "DecideBox")->setChecked(true);
        test::control<QRadioButton>(&d, "QuorumUnits")->setChecked(true);
        test::control<QSpinBox>(&d, "QuorumUnitsEdit")->setValue(12);
        auto *majorityList = test::control<QComboBox>(&d, "MajorityList");
        auto *baseList = test::control<QComboBox>(&d, "BaseList");
        // Looks the entry up by its value. If it were missing, findData() would return -1 and the
        // list would be left without a choice.
        majorityList->setCurrentIndex(majorityList->findData(int(voting::Majority::ThreeQuarters)));
        baseList->setCurrentIndex(baseList->findData(int(voting::Base::Present)));
        test::control<QCheckBox>(&d, "SignedInOnlyBox")->setChecked(true);
        test::control<QSpinBox>(&d, "LimitEdit")->setValue(120);
        test::control<QCheckBox>(&d, "AutoCloseBox")->setChecked(true);
        QTest::mouseClick(test::control<QPushButton>(&d, "OkButton"), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QVERIFY(w.rig.notifier.errors.isEmpty());

        const voting::VoteRules &r = w.rig->ruleBook().rules();
        QVERIFY(r.decide);
        QCOMPARE(r.quorum, voting::Quorum::Units);
        QCOMPARE(r.quorumUnits, 12);
        QCOMPARE(r.majority, voting::Majority::ThreeQuarters);
        QCOMPARE(r.base, voting::Base::Present);
        QVERIFY(r.signedInOnly);
        // The ballot was not touched in the dialog, so this is the kind a new rule book starts
        // with.
        QCOMPARE(r.ballot, voting::Ballot::Secret);
        QCOMPARE(w.rig->speakingTime().limitSeconds(), 120);
        QVERIFY(w.rig->speakingTime().autoClose());
        QFile file(w.rig.file(QStringLiteral("Sys.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is opened without the Text flag, so the \r\n line ends reach the comparison
        // unchanged.
        const QByteArray ini = file.readAll();
        // The section must stand last in the file, with its keys in this order. QuorumPercent and
        // Ballot are absent; neither was changed in the dialog.
        QVERIFY2(ini.endsWith("[Rules]\r\nDecide=1\r\nQuorum=1\r\nQuorumUnits=12\r\nMajority=3\r\n"
                              "Base=1\r\nSignedInOnly=1\r\nSpeechLimit=120\r\n"
                              "SpeechAutoClose=1\r\n"),
                 ini.constData());
    }
};

// Both classes use Q_OBJECT inside a .cpp, so the generated moc file has to be included after
// them.
TAVENRA_TEST(DecisionLineTest)
TAVENRA_TEST(RulesDialogTest)
#include "tst_decisionline.moc"
