/*
 * Exercises the voting page and the projection window together on a VotingWindows fixture. The
 * first class covers the page alone: captions, the vote texts stored in Sys.ini and the duration
 * box. The second follows a vote from the start through the countdown and the answers to the
 * charts and result lines of both views. Time is the rig's own clock, moved by hand, so countdowns
 * need no real waiting. Units are set before a start and answers given after it; take() is called
 * in between to drop frames already dealt with, so that a later comparison sees one frame only.
 */
#include "support/controls.h"
#include "support/files.h"
#include "voting_ui/windows.h"

#include "settings/sysini.h"
#include "support/registry.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

using namespace tavenra;
using test::VotingWindows;

namespace {

}  // namespace

// The voting page itself: its captions, the start-up steps and the vote texts it stores.
class VotingPageTest : public QObject {
    Q_OBJECT
private slots:
    void captions_data()
    {
        QTest::addColumn<bool>("english");
        // The texts are compared by position: two labels, two buttons, one label, then the group
        // box title, in the order the test reads them.
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("chinese") << false << QStringList{QStringLiteral("表决大会"),
                                                         QStringLiteral("选择时间  单位:秒"),
                                                         QStringLiteral("下发表决结果"),
                                                         QStringLiteral("停止下发结果"),
                                                         QStringLiteral("投影字体："),
                                                         QStringLiteral("数据显示方式")};
        QTest::newRow("english") << true
                                 << QStringList{QStringLiteral("Voting"),
                                                QStringLiteral("Time (second)"),
                                                QStringLiteral("Voting result announcement"),
                                                QStringLiteral("Stop voting result announcement"),
                                                QStringLiteral("Character of project"),
                                                QStringLiteral("Statistics indicating")};
    }
    void captions()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        VotingWindows w(VotingWindows::inEnglish(english));
        ui::VotingPage &p = *w.page;
        QCOMPARE((QStringList{test::control<QLabel>(&p, "Label5")->text(),
                              test::control<QLabel>(&p, "Label6")->text(),
                              test::control<QPushButton>(&p, "Button7")->text(),
                              test::control<QPushButton>(&p, "Button8")->text(),
                              test::control<QLabel>(&p, "Label20")->text(),
                              test::control<QGroupBox>(&p, "GroupBox5")->title()}),
                 texts);
        // These limits are what the typed duration is later brought into, and 30 is the value the
        // duration tests start from.
        auto *durationBox = test::control<QSpinBox>(&p, "SpinEdit3");
        QCOMPARE(durationBox->value(), 30);
        QCOMPARE(durationBox->minimum(), 2);
        QCOMPARE(durationBox->maximum(), 300);
        // RadioButton1 selects the pies, so a new page starts in pie mode; the tests of the second
        // class rely on that.
        QVERIFY(test::control<QRadioButton>(&p, "RadioButton1")->isChecked());
        // Other code finds these widgets by object name, and a renamed one is found only at run
        // time as a null pointer. The name doubles as the failure message, so the missing widget
        // is reported directly.
        for (const char *name :
             {"Edit1",    "Edit2",        "Edit3",        "Edit4",     "SpinEdit3",
              "Button1",  "Button3",      "Button7",      "Button8",   "Button20",
              "Button24", "RadioButton1", "RadioButton2", "TrackBar1", "Label1",
              "Label2",   "Label3",       "Label4",       "Chart1",    "Chart2"})
            QVERIFY2(p.findChild<QWidget *>(QLatin1String(name)), name);
    }

    void startUpSteps()
    {
        VotingWindows w;
        auto *statusLine = test::control<QLabel>(w.page.get(), "Label1");
        auto *resultLine = test::control<QLabel>(w.page.get(), "Label2");
        // Both lines get some text first; they could be empty from the start, and then
        // clearLines() would prove nothing.
        statusLine->setText(QStringLiteral("x"));
        resultLine->setText(QStringLiteral("y"));
        w.page->setMeetingTitle(QStringLiteral("第十届年会"));
        w.page->clearLines();
        // The title was set before clearLines(), so this also shows that clearing leaves the title
        // alone.
        QCOMPARE(test::control<QLabel>(w.page.get(), "Label3")->text(),
                 QStringLiteral("第十届年会"));
        QVERIFY(statusLine->text().isEmpty());
        QVERIFY(resultLine->text().isEmpty());
    }

    void voteTextsAreFilledAndWrittenThroughOnChange_data()
    {
        QTest::addColumn<bool>("english");
        // The order is title, then options 1 to 3, so defaults[2] is the text of option 2, which
        // the test types into.
        QTest::addColumn<QStringList>("defaults");
        QTest::newRow("chinese") << false
                                 << QStringList{QStringLiteral("表决内容"), QStringLiteral("赞成"),
                                                QStringLiteral("反对"), QStringLiteral("弃权")};
        QTest::newRow("english") << true
                                 << QStringList{QStringLiteral("VoteTitle"),
                                                QStringLiteral("VoteContent1"),
                                                QStringLiteral("VoteContent2"),
                                                QStringLiteral("VoteContent3")};
    }
    void voteTextsAreFilledAndWrittenThroughOnChange()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, defaults);
        VotingWindows w(VotingWindows::inEnglish(english));
        // The bytes are taken before the fill, so that any write made by loadVoteTexts() shows as
        // a difference, even one that stores equal values in another layout.
        const QByteArray before = test::readFile(w.rig->sysIni().path());
        w.page->loadVoteTexts();
        auto *titleEdit = test::control<QLineEdit>(w.page.get(), "Edit4");
        auto *option2Edit = test::control<QLineEdit>(w.page.get(), "Edit2");
        QCOMPARE((QStringList{
                     titleEdit->text(), test::control<QLineEdit>(w.page.get(), "Edit1")->text(),
                     option2Edit->text(), test::control<QLineEdit>(w.page.get(), "Edit3")->text()}),
                 defaults);
        // Filling is no change: the defaults are shown, not stored.
        QCOMPARE(test::readFile(w.rig->sysIni().path()), before);

        // A second reader on the same folder, made before the edits. It must still return the new
        // texts, which shows that they reached the file and not just the rig's own settings
        // object.
        settings::SysIni reread(w.rig.appDir(), w.rig->language());
        // After setText the cursor stands at the end, so the keys are appended: "反对" becomes "反对x
        // y", and the blank in the middle has to survive storing.
        QTest::keyClicks(option2Edit, QStringLiteral("x y"));
        QCOMPARE(reread.voteContent(2), defaults[2] + QStringLiteral("x y"));
        // setText emits textChanged but not textEdited, so storing must not depend on textEdited
        // alone.
        titleEdit->setText(QStringLiteral("新 标题"));
        QCOMPARE(reread.voteTitle(), QStringLiteral("新 标题"));
        QVERIFY(w.rig.notifier.errors.isEmpty());
    }

    // A start writes nothing back: a Sys.ini comes out of it byte for byte as it went in,
    // characters GBK cannot hold and bytes no code page has included.
    void startLeavesSysIniAsItWas_data()
    {
        QTest::addColumn<QByteArray>("ini");
        // Without a [Vote] section the fields show defaults, and these must not be added to the
        // file.
        QTest::newRow("no vote texts") << QByteArray("[Language]\r\nsetlanguage=0\r\n");
        // Bare line feeds here, CR LF in the other rows: a rewrite that settled on one line ending
        // would change at least one of the files.
        QTest::newRow("ASCII, LF") << QByteArray(
            "[Language]\nsetlanguage=1\n[Vote]\nVoteTitle=Budget\nVoteContent1=Yes\n");
        QTest::newRow("GBK") << QByteArray("[Language]\r\nsetlanguage=0\r\n[Vote]\r\n"
                                           "VoteTitle=\xB1\xED\xBE\xF6\r\n"
                                           "VoteContent1=\xD4\xDE\xB3\xC9\r\n");
        // The last value also has a blank on each side of its stray byte, so trimming while
        // reading must not find its way back into the file.
        QTest::newRow("four-byte characters and stray bytes")
            << QByteArray("[Language]\r\nsetlanguage=0\r\n[Vote]\r\n"
                          "VoteTitle=\x94\x39\xFC\x36\xB1\xED\r\n"
                          "VoteContent1=\xFF\x80\r\nVoteContent2=\x95\x32\x82\x36\r\n"
                          "VoteContent3= \xB1 \r\n");
    }
    void startLeavesSysIniAsItWas()
    {
        QFETCH(QByteArray, ini);
        test::CoreRig::Options options;
        options.sysIni = ini;
        VotingWindows w(options);
        const QString path = w.rig->sysIni().path();
        // Makes sure the fixture itself wrote the bytes unchanged; without this, a later
        // difference could not be blamed on the start.
        QCOMPARE(test::readFile(path), ini);
        // The start-up as the console runs it: Core's part, then the fields are filled.
        QVERIFY(w.rig->startUp());
        w.page->loadVoteTexts();
        QCOMPARE(test::readFile(path), ini);
        // The field is compared with what the settings object reads and not with a literal, as
        // this has to hold for bytes that have no proper text too.
        QCOMPARE(test::control<QLineEdit>(w.page.get(), "Edit4")->text(),
                 w.rig->sysIni().voteTitle());
        QCOMPARE(test::control<QLineEdit>(w.page.get(), "Edit1")->text(),
                 w.rig->sysIni().voteContent(1));
    }

    // The vote texts are single lines of Sys.ini: a line break that reaches a field, typed,
    // pasted or set, becomes a blank there, so the file never gains a line from it (a title
    // of "T", newline, "[Data]", newline, "Pass=x" would otherwise set the login password).
    void lineBreaksInVoteTextsBecomeBlanks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("pasted");
        // Four fields, each once by setText and once by paste, give eight rows, because the two
        // ways enter the line edit through different functions.
        for (const char *field : {"Edit4", "Edit1", "Edit2", "Edit3"}) {
            QTest::addRow("%s set", field) << QString::fromLatin1(field) << false;
            QTest::addRow("%s pasted", field) << QString::fromLatin1(field) << true;
        }
    }
    void lineBreaksInVoteTextsBecomeBlanks()
    {
        QFETCH(QString, field);
        QFETCH(bool, pasted);
        test::CoreRig::Options options;
        // The file already holds a [Data] section with a password, so both a second section and a
        // changed password can be noticed afterwards.
        options.sysIni = "[Vote]\r\nVoteTitle=t\r\n[Data]\r\nPass=secret\r\n";
        VotingWindows w(options);
        w.page->loadVoteTexts();
        auto *edit = w.page->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        // Holds all three kinds of line break: CR LF, LF alone and CR alone.
        const QString text = QStringLiteral("T\r\n[Data]\nPass=x\r");
        if (pasted) {
            // The loaded text is removed first, since paste() inserts at the cursor and would
            // otherwise add to it.
            edit->clear();
            QApplication::clipboard()->setText(text);
            edit->paste();
        } else {
            edit->setText(text);
        }
        // CR LF counts as one break and gives one blank, not two: "T\r\n[Data]" becomes "T
        // [Data]". The CR at the end leaves a trailing blank, which is kept.
        QCOMPARE(edit->text(), QStringLiteral("T [Data] Pass=x "));
        QVERIFY(w.rig.notifier.errors.isEmpty());
        const QByteArray written = test::readFile(w.rig->sysIni().path());
        // The "=" in front and the line end behind pin the whole value, trailing blank included,
        // whichever of the four keys it was stored under.
        QVERIFY2(written.contains("=T [Data] Pass=x \r\n"), written.constData());
        // Only the real section header is followed directly by a line end; in the stored title or
        // option a blank follows "[Data]", so it does not count.
        QCOMPARE(written.count("[Data]\r\n"), 1);
        QCOMPARE(w.rig->sysIni().password(), QStringLiteral("secret"));
    }

    // A start-up that stopped before filling the fields (no database) still stores typing.
    void typingIsStoredWithoutTheStartUpFill()
    {
        VotingWindows w;
        // loadVoteTexts() is not called here on purpose: the field has to be tied to Sys.ini as
        // soon as the page exists.
        test::control<QLineEdit>(w.page.get(), "Edit1")->setText(QStringLiteral("同意"));
        settings::SysIni reread(w.rig.appDir(), w.rig->language());
        QCOMPARE(reread.voteContent(1), QStringLiteral("同意"));
    }

    void emptiedDurationCountsAsTwoSeconds()
    {
        VotingWindows w;
        // Clears the line edit inside the spin box, so the text is empty while no new value has
        // been set through the box.
        test::control<QSpinBox>(w.page.get(), "SpinEdit3")->findChild<QLineEdit *>()->clear();
        w.page->startVote();
        QCOMPARE(w.rig->vote().VoteSeconds(), 2);
        // Drops the start frame, so that the comparison at the end sees the closing frame alone.
        w.rig.take();
        // advance() takes a step, not a target. Subtracting now() brings the clock to 1999 ms
        // however much of it the start has used, and one more millisecond then reaches the end at
        // 2000.
        w.rig.time.advance(2000 - w.rig.time.now() - 1);
        QVERIFY(w.rig->vote().countingDown());
        w.rig.time.advance(1);
        QCOMPARE(w.rig.take(), QByteArray::fromHex("B1FF0901C2"));
    }

    // What is typed is what the vote takes, brought into 2..300, even while the box still
    // shows it as unfinished ("1" is below the range; the box alone would keep 30).
    void typedDurationIsTakenWithinTheRange_data()
    {
        // An empty text and a text below the range both give 2. The other rows stand on the limits
        // or between them and come through unchanged.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("seconds");
        QTest::newRow("below the range") << QStringLiteral("1") << 2;
        QTest::newRow("emptied") << QString() << 2;
        QTest::newRow("the lowest") << QStringLiteral("2") << 2;
        QTest::newRow("within") << QStringLiteral("7") << 7;
        QTest::newRow("the highest") << QStringLiteral("300") << 300;
    }
    void typedDurationIsTakenWithinTheRange()
    {
        QFETCH(QString, typed);
        QFETCH(int, seconds);
        VotingWindows w;
        QSpinBox *box = test::control<QSpinBox>(w.page.get(), "SpinEdit3");
        QCOMPARE(box->value(), 30);
        box->show();
        box->setFocus();
        // Selecting all and deleting empties the box, so "7" does not join the 30 that was there.
        // For the emptied row keyClicks sends nothing and the box stays blank.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, typed);
        // The unfinished text must still be in the box, even a "1" that is out of range; otherwise
        // the start would be given a value already corrected.
        QCOMPARE(box->cleanText(), typed);
        QTest::mouseClick(test::control<QPushButton>(w.page.get(), "Button1"), Qt::LeftButton);
        QCOMPARE(w.rig->vote().VoteSeconds(), seconds);
        // The box is brought into line with the vote: "1" typed gives 2 here as well.
        QCOMPARE(box->value(), seconds);
        // The countdown ends after exactly that many seconds.
        w.rig.take();
        // For 7 seconds this stops the clock at 6999 ms, where the countdown must still run; the
        // next millisecond ends it and sends the closing frame.
        w.rig.time.advance(qint64(seconds) * 1000 - w.rig.time.now() - 1);
        QVERIFY(w.rig->vote().countingDown());
        w.rig.time.advance(1);
        QCOMPARE(w.rig.take(), QByteArray::fromHex("B1FF0901C2"));
        box->hide();
    }

    // As a person does it, in the active window: a click into the box, the typing, then a
    // click on the start button, whose press takes the focus from the box before the start
    // reads it. The vote runs for what was typed, brought into 2..300.
    void typedDurationSurvivesTheClickOnStart_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("seconds");
        QTest::newRow("below the range") << QStringLiteral("1") << 2;
        QTest::newRow("emptied") << QString() << 2;
        QTest::newRow("within") << QStringLiteral("7") << 7;
        QTest::newRow("the highest") << QStringLiteral("300") << 300;
    }
    void typedDurationSurvivesTheClickOnStart()
    {
        QFETCH(QString, typed);
        QFETCH(int, seconds);
        VotingWindows w;
        w.page->resize(1000, 640);
        w.page->show();
        w.page->activateWindow();
        // Keyboard focus is only given in an active window, so the clicks below would not move it
        // before this has succeeded.
        QVERIFY(QTest::qWaitForWindowActive(w.page.get()));
        QSpinBox *box = test::control<QSpinBox>(w.page.get(), "SpinEdit3");
        QLineEdit *edit = box->findChild<QLineEdit *>();
        QTest::mouseClick(edit, Qt::LeftButton);
        // The click went to the inner line edit, yet the box is asked: a spin box is the focus
        // proxy of its line edit and holds the focus for it.
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QCOMPARE(box->text(), typed);

        auto *startButton = test::control<QPushButton>(w.page.get(), "Button1");
        QTest::mouseClick(startButton, Qt::LeftButton);
        // Shows that the click really took the focus from the box, the step at which a spin box
        // corrects unfinished text by itself. Without it this case would only repeat
        // typedDurationIsTakenWithinTheRange.
        QVERIFY(startButton->hasFocus());
        QCOMPARE(w.rig->vote().VoteSeconds(), seconds);
        QCOMPARE(box->value(), seconds);
        // One second into the vote the line shows one less than the duration taken: "1" typed runs
        // as 2 and shows 1, 300 shows 299.
        w.rig.time.advance(1000 - w.rig.time.now());
        QCOMPARE(test::control<QLabel>(w.page.get(), "Label1")->text(),
                 QStringLiteral("剩余时间：%1").arg(seconds - 1));
    }

    void signInButtonOpensTheWindowWithoutBlocking()
    {
        VotingWindows w;
        QTest::mouseClick(test::control<QPushButton>(w.page.get(), "Button24"), Qt::LeftButton);
        // Reaching this line at all shows that the click returned while the window was open; a
        // window run with its own event loop would have held it here.
        QVERIFY(w.signInWindow->isVisible());
        QVERIFY(!w.signInWindow->isModal());
        w.signInWindow->hide();
    }
};

// The vote as the page and the projection window draw it, and the page's buttons.
class VoteViewsTest : public QObject {
    Q_OBJECT
private slots:
    void startFromThePageCountsDownInBothViews()
    {
        VotingWindows w;
        w.rig.units({3, 5, 7});
        // The blanks around the title and the first option are there to be trimmed: "  预算  " has
        // to appear as "预算" in both views and " 赞成 " as "赞成" in the tally.
        w.typeOptions(QStringLiteral("  预算  "), QStringLiteral(" 赞成 "), QStringLiteral("反对"),
                      QStringLiteral("弃权"));
        test::control<QSpinBox>(w.page.get(), "SpinEdit3")->setValue(2);
        QTest::mouseClick(test::control<QPushButton>(w.page.get(), "Button1"), Qt::LeftButton);
        QCOMPARE(w.rig.take(), QByteArray::fromHex("B1FF0900C2"));
        // The start makes exactly one wait, of 200 ms, which the rig records.
        QCOMPARE(w.rig.time.waits.size(), 1);
        QCOMPARE(w.rig.time.waits.at(0).ms, 200);
        QCOMPARE(w.rig->vote().tally().VoteLabel1, QStringLiteral("赞成"));
        for (QLabel *title : {test::control<QLabel>(w.page.get(), "Label5"),
                              test::control<QLabel>(w.projection.get(), "Label5")})
            QCOMPARE(title->text(), QStringLiteral("预算"));

        // Brings the clock to 1000 ms in all, halfway through the 2 seconds, so 1 is left; the
        // next 1000 ms end the vote.
        w.rig.time.advance(1000 - w.rig.time.now());
        auto *pageStatusLine = test::control<QLabel>(w.page.get(), "Label1");
        auto *projectionStatusLine = test::control<QLabel>(w.projection.get(), "Label1");
        auto *pageResultLine = test::control<QLabel>(w.page.get(), "Label2");
        for (QLabel *status : {pageStatusLine, projectionStatusLine})
            QCOMPARE(status->text(), QStringLiteral("剩余时间：1"));
        w.rig.time.advance(1000);
        for (QLabel *status : {pageStatusLine, projectionStatusLine})
            QCOMPARE(status->text(), QStringLiteral("表决时间到！"));
        QCOMPARE(w.rig.take(), QByteArray::fromHex("B1FF0901C2"));

        // No answers yet: the no-vote point holds every unit; the result line is empty.
        const QStringList expected{QStringLiteral("赞成=0"), QStringLiteral("反对=0"),
                                   QStringLiteral("弃权=0"), QStringLiteral("不投票=3")};
        QCOMPARE(test::pieTexts(test::pieSeries(w.page.get())), expected);
        QCOMPARE(test::pieTexts(test::pieSeries(w.projection.get())), expected);
        // The bars get the start's numbers too although the pies are showing, so both chart kinds
        // begin from the same state.
        QCOMPARE(test::barTexts(test::barSeries(w.projection.get())),
                 (QStringList{QStringLiteral("赞成=0"), QStringLiteral("反对=0"),
                              QStringLiteral("弃权=0"), QStringLiteral("不投票=3")}));
        QVERIFY(pageResultLine->text().isEmpty());

        // Options edited after the start wait for the next start.
        test::control<QLineEdit>(w.page.get(), "Edit1")->setText(QStringLiteral("X"));
        // An answer arriving after the time is up is still counted: one for the first option
        // leaves 2 of the 3 units without a vote. The line names the option as it was at the
        // start, not "X".
        w.answer(3, 1);
        for (QLabel *result : {pageResultLine, test::control<QLabel>(w.projection.get(), "Label2")})
            QCOMPARE(result->text(), QStringLiteral("赞成:1  反对:0  弃权:0  不投票:2"));
        w.page->startVote();
        // Just after the second start the tally already carries "X", while the page's bar set is
        // still expected under the earlier label.
        QCOMPARE(test::barSeries(w.page.get())->barSets().at(0)->label(), QStringLiteral("赞成"));
        QCOMPARE(w.rig->vote().tally().VoteLabel1, QStringLiteral("X"));
    }

    void resultLineInBothViews_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("expected");
        // Two answers for option 1 and one for option 2 from six units leave 3 without a vote.
        QTest::newRow("chinese") << false << QStringLiteral("赞成:2  反对:1  弃权:0  不投票:3");
        QTest::newRow("english") << true
                                 << QStringLiteral(
                                        "VoteContent1:2  VoteContent2:1  VoteContent3:0  Not:3");
    }
    void resultLineInBothViews()
    {
        QFETCH(bool, english);
        QFETCH(QString, expected);
        VotingWindows w(VotingWindows::inEnglish(english));
        w.rig.units({1, 2, 3, 4, 5, 6});
        // Has to come before the start, which takes the option texts from the fields; later
        // changes wait for the next start.
        w.page->loadVoteTexts();  // the defaults of the language
        w.page->startVote();
        w.answer(1, 1);
        w.answer(2, 1);
        w.answer(3, 2);
        // Answer 0 is no vote, so unit 4 is counted together with the silent units 5 and 6.
        w.answer(4, 0);
        QCOMPARE(test::control<QLabel>(w.page.get(), "Label2")->text(), expected);
        QCOMPARE(test::control<QLabel>(w.projection.get(), "Label2")->text(), expected);
        // Pie mode: the pies follow, the bars keep the start's zeros.
        QCOMPARE(test::pieSeries(w.projection.get())->slices().at(0)->value(), 2.0);
        // The fourth slice, index 3, is the no-vote share; the first three follow the options.
        QCOMPARE(test::pieSeries(w.projection.get())->slices().at(3)->value(), 3.0);
        QCOMPARE(test::barSeries(w.page.get())->barSets().at(0)->at(0), 0.0);
    }

    void modeSwitchKeepsTheNumbers()
    {
        VotingWindows w;
        w.rig.units({1, 2, 3, 4});
        w.typeOptions(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"),
                      QStringLiteral("C"));
        w.page->startVote();
        w.answer(1, 1);
        w.answer(2, 2);
        w.answer(3, 2);
        // Units 1, 2 and 3 have answered, one for A and two for B, and unit 4 has not. Bars and
        // pies expect equal texts, as both draw the same tally.
        const QStringList bars{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=0"),
                               QStringLiteral("不投票=1")};
        const QStringList pies{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=0"),
                               QStringLiteral("不投票=1")};

        // The bars still hold the zeros of the start at this point, so the switch itself has to
        // redraw them from the tally.
        test::control<QRadioButton>(w.page.get(), "RadioButton2")->click();
        for (const QWidget *v : w.voteViews()) {
            // isVisibleTo asks whether the chart would show if its parent did. These windows are
            // never shown, so isVisible would be false for both charts.
            QVERIFY(test::barChart(v)->isVisibleTo(test::barChart(v)->parentWidget()));
            QVERIFY(!test::pieChart(v)->isVisibleTo(test::pieChart(v)->parentWidget()));
            QCOMPARE(test::barTexts(test::barSeries(v)), bars);
            QCOMPARE(test::barChart(v)->chart()->title(), QStringLiteral("表决结果统计"));
        }
        // In bar mode an answer redraws the bars only.
        w.answer(4, 3);
        QCOMPARE(test::barTexts(test::barSeries(w.projection.get())).at(2), QStringLiteral("C=1"));
        // The pies are hidden now and keep C=0 with one unit missing, although the tally has moved
        // on to C=1.
        QCOMPARE(test::pieTexts(test::pieSeries(w.projection.get())), pies);

        // Switching back has to catch up with the answer given in bar mode: C becomes 1 and no
        // unit is left without a vote.
        test::control<QRadioButton>(w.page.get(), "RadioButton1")->click();
        for (const QWidget *v : w.voteViews()) {
            QVERIFY(test::pieChart(v)->isVisibleTo(test::pieChart(v)->parentWidget()));
            QVERIFY(!test::barChart(v)->isVisibleTo(test::barChart(v)->parentWidget()));
            QCOMPARE(test::pieTexts(test::pieSeries(v)),
                     (QStringList{QStringLiteral("A=1"), QStringLiteral("B=2"),
                                  QStringLiteral("C=1"), QStringLiteral("不投票=0")}));
        }
    }

    void announceButtons()
    {
        VotingWindows w;
        w.rig.units({1, 2, 3, 4, 5, 6});
        w.page->startVote();
        w.answer(1, 1);
        w.answer(2, 1);
        w.answer(3, 2);
        // Removes what the start has sent, so the next take() returns the announcement alone.
        w.rig.take();
        QTest::mouseClick(test::control<QPushButton>(w.page.get(), "Button7"), Qt::LeftButton);
        // After the fourth byte, 02, come the counts one byte each: 2 for option 1, 1 for option
        // 2, 0 for option 3, and 3 units without a vote.
        QCOMPARE(w.rig.take(), QByteArray::fromHex("B1FF090202010003C2"));
        QTest::mouseClick(test::control<QPushButton>(w.page.get(), "Button8"), Qt::LeftButton);
        QCOMPARE(w.rig.take(), QByteArray::fromHex("B1FF0903C2"));
    }

    // Every one of 256 units answers while both windows are shown and paint between answers;
    // both views end with the tallies, in each chart mode.
    void fullPanelWithBothViewsShown()
    {
        // Kept alive for the whole test. Declared before the windows, it is also destroyed after
        // them.
        const test::QuietRelayout quiet;
        VotingWindows w;
        std::vector<quint8> all;
        // The counter is an int because a quint8 wraps from 255 to 0 and would never reach 256;
        // the value is narrowed only when stored.
        for (int a = 0; a < 256; ++a)
            all.push_back(quint8(a));
        w.rig->micPanel().restore(all);
        w.page->resize(1072, 650);
        w.page->show();
        w.projection->resize(1199, 725);
        w.projection->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.projection.get()));
        w.page->startVote();
        QCoreApplication::processEvents();

        // The first round runs in pie mode, the second in bar mode, so each chart kind is the one
        // being redrawn for 256 answers.
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                w.page->showBar();
            for (int a = 0; a < 256; ++a) {
                // Answers go round 0, 1, 2, 3, so each value gets 64 of the 256 units. In the
                // second round each unit gives the next answer: unit 0 goes from 0 to 1, unit 3
                // from 3 to 0.
                w.answer(a, (a + round) % 4);
                // Lets both windows paint after each answer; without it the paint events would
                // pile up and be merged into a few.
                QCoreApplication::processEvents();
            }
            const TallyState &t = w.rig->vote().tally();
            // A changed answer must move its unit from one count to another. If the second round
            // merely added, the sum would exceed 256.
            QCOMPARE(t.VoteCount1 + t.VoteCount2 + t.VoteCount3 + t.VoteNone, 256);
            QCOMPARE(t.VoteCount1, 64);
            QCOMPARE(t.VoteNone, 64);
        }
        // No option texts were loaded or typed, so the first three labels are empty and only the
        // no-vote label has a name.
        const QStringList expected{QStringLiteral("=64"), QStringLiteral("=64"),
                                   QStringLiteral("=64"), QStringLiteral("不投票=64")};
        for (const QWidget *v : w.voteViews())
            QCOMPARE(test::barTexts(test::barSeries(v)), expected);
        // The pies were last drawn in the first round; after this call they must show the tally of
        // the second.
        w.page->showPie();
        for (const QWidget *v : w.voteViews())
            QCOMPARE(test::pieTexts(test::pieSeries(v)),
                     (QStringList{QStringLiteral("=64"), QStringLiteral("=64"),
                                  QStringLiteral("=64"), QStringLiteral("不投票=64")}));
        QVERIFY(w.rig.notifier.errors.isEmpty());
        w.page->hide();
        w.projection->hide();
    }
};

// Both classes are declared in this source file, so the moc output included below has to come
// after them.
TAVENRA_TEST(VotingPageTest)
TAVENRA_TEST(VoteViewsTest)

#include "tst_votingpage.moc"
