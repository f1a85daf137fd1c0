/*
 * Runs the console and a Python browser script in step over the script's pipes. The script prints
 * a line starting with "ready", the test then changes the console's state and writes back one line
 * of JSON, mostly the texts to expect. The steps share one meeting and build on each other: the
 * vote projected in the second is covered by the speakers in the third and hidden in the fourth,
 * so their order is fixed. The script's exit code and the console's error list close the test.
 */
#include "conference/seatplan.h"
#include "display/roomdisplay.h"
#include "support/consolerig.h"
#include "support/controls.h"
#include "support/freeport.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "ui/logindialog.h"
#include "ui/projectionwindow.h"
#include "ui/votingpage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

using namespace tavenra;

namespace {

// Goes both into Sys.ini and into the address the browser opens, so the two agree until the last
// step draws a new key.
constexpr const char *Key = "k7qmz3wd4c2xv6hy5tbnrfpgja";

}  // namespace

// The room display's page in a real browser (headless Chromium) against the real console and
// the simulator: a microphone opens and the page shows it with its participant, in the list
// and on the seat plan; a vote runs and is projected, and the projection view shows what the
// projection window shows, the plan who has answered; the speakers board on the projection
// covers the chart on the page too; hidden, the projection view shows nothing of the vote or
// the list, and the sign-in count once a sign-in has run; a new key closes the page.
// Screenshots of both views in both languages at a phone's, a tablet's and a 1080p TV's size go
// to /tmp/shots-display.
class DisplayBrowserTest : public QObject {
    Q_OBJECT
private slots:
    void thePageFollowsTheMeeting()
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        QVERIFY2(!chromium.isEmpty(), "chromium is not installed (scripts/setup.sh installs it)");
        const quint16 port = test::freePort();
        test::ConsoleRig::Options options;
        // The keys decide the vote below: units 3 and 5 press 1, unit 7 presses 2, which gives two
        // votes for the first choice and one for the second.
        options.simArguments = {QStringLiteral("--units"), QStringLiteral("3:C0,5:C0,7:C1"),
                                QStringLiteral("--keys"), QStringLiteral("3:1,5:1,7:2")};
        options.sysIni = "[Language]\r\nsetlanguage=0\r\n[Online]\r\nMicOL=0,3,5,7\r\n"
                         "[System]\r\nTitl=2026 \xC4\xEA\xB6\xC8\xBB\xE1\xD2\xE9\r\n"
                         "[Rules]\r\nDecide=1\r\n[Display]\r\nOn=1\r\nPort=" +
                         QByteArray::number(port) + "\r\nKey=" + Key + "\r\n";
        test::ConsoleRig rig(options);
        QVERIFY(rig.valid());
        // The seat plan and the participant's name are put in place before rig.start(), so the
        // console has them from its start.
        QFile seats(rig.appDir() + QStringLiteral("Seats.json"));
        QVERIFY(seats.open(QIODevice::WriteOnly));
        seats.write(conference::seatPlanJson(
            {{{3, QPoint(0, 0)}, {5, QPoint(104, 0)}, {7, QPoint(208, 0)}}, QString()}));
        // Closing writes out what QFile still buffers; the console could otherwise find an
        // incomplete plan.
        seats.close();
        test::sqlite(rig.dir.path(),
                     QStringLiteral("update mt1 set 姓名='张三' where 话筒地址=3;"));
        rig.start();
        QCOMPARE(rig.core().link().state().DeviceConnected, -1);
        display::RoomDisplay &display = rig.console->roomDisplay();
        QVERIFY(!display.listening());  // not before the login
        // Emitting the dialog's signal stands in for an operator logging in; the display starts to
        // listen on it.
        emit rig.console->loginDialog()->loggedIn();
        QVERIFY(display.listening());

        QProcess browser;
        // Standard output carries the step lines, so the script's error messages go straight to
        // the test's own error output.
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList lines;
        connect(&browser, &QProcess::readyReadStandardOutput, this, [&] {
            // One signal may bring several lines or part of one: the loop takes the whole lines
            // and leaves a partial one for the next signal. Trimming drops the line end, so
            // waitFor can compare exact texts.
            while (browser.canReadLine())
                lines << QString::fromUtf8(browser.readLine()).trimmed();
        });
        browser.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(TAVENRA_TESTS_DIR "/e2e/display_browser.py"),
             QStringLiteral("http://127.0.0.1:%1/?key=%2").arg(port).arg(QLatin1String(Key)),
             QStringLiteral("/tmp/shots-display")});
        // A failing QVERIFY returns from the slot at once; the guard ends the browser script on
        // that path too.
        const auto stop = qScopeGuard([&] {
            if (browser.state() != QProcess::NotRunning) {
                browser.kill();
                browser.waitForFinished(5000);
            }
        });
        // Ends early when the script reports "failed" or exits, instead of sitting out the 60 s;
        // the last test then tells success from those cases. Lines are kept for the whole run, so
        // each step needs a text of its own.
        const auto waitFor = [&](const QString &line) {
            return QTest::qWaitFor(
                       [&] {
                           return lines.contains(line) ||
                                  lines.contains(QStringLiteral("failed")) ||
                                  browser.state() == QProcess::NotRunning;
                       },
                       60000) &&
                   lines.contains(line);
        };
        // Compact JSON contains no line break, so the newline added here marks the end of one
        // message. An empty object just lets the script go on.
        const auto tell = [&](const QJsonObject &o) {
            browser.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        };

        QVERIFY2(waitFor(QStringLiteral("ready microphone")), qPrintable(lines.join('\n')));
        rig.core().micPanel().toggleMic(3);
        tell({{QStringLiteral("unit"), 3}, {QStringLiteral("name"), QStringLiteral("张三")}});

        QVERIFY2(waitFor(QStringLiteral("ready vote")), qPrintable(lines.join('\n')));
        ui::VotingPage &page = *rig.console->votingPage();
        ui::ProjectionWindow &projection = *rig.console->projection();
        test::control<QLineEdit>(&page, "Edit4")->setText(QStringLiteral("预算案"));
        test::control<QLineEdit>(&page, "Edit1")->setText(QStringLiteral("赞成"));
        test::control<QLineEdit>(&page, "Edit2")->setText(QStringLiteral("反对"));
        test::control<QLineEdit>(&page, "Edit3")->setText(QStringLiteral("弃权"));
        test::control<QSpinBox>(&page, "SpinEdit3")->setValue(2);
        // This button switches the projection: the click here turns it on, the same click in the
        // hidden step turns it off.
        QTest::mouseClick(test::control<QPushButton>(&page, "Button20"), Qt::LeftButton);
        QVERIFY(projection.projecting());
        QTest::mouseClick(test::control<QPushButton>(&page, "Button1"), Qt::LeftButton);
        auto *decision = test::control<QLabel>(&projection, "DecisionLine");
        // The decision appears with the result, so waiting for it keeps the labels read below from
        // being those of a vote still running.
        QTRY_VERIFY_WITH_TIMEOUT(!decision->text().isEmpty(), 10000);
        QJsonArray points;
        for (const voting::Point &p : rig.core().vote().tallyPoints())
            points.append(QStringLiteral("%1: %2").arg(p.label).arg(p.value));
        // The expected texts are read from the projection window itself, so the page is held to
        // what the window shows. The console runs in one language, so the English result is
        // written out: 2 + 1 + 0 + 0 accounts for the three units.
        tell({{QStringLiteral("title"), test::control<QLabel>(&projection, "Label5")->text()},
              {QStringLiteral("result"), test::control<QLabel>(&projection, "Label2")->text()},
              {QStringLiteral("status"), test::control<QLabel>(&projection, "Label1")->text()},
              {QStringLiteral("decision"), decision->text()},
              {QStringLiteral("points"), points},
              {QStringLiteral("resultEnglish"), QStringLiteral("赞成:2  反对:1  弃权:0  Not:0")}});

        QVERIFY2(waitFor(QStringLiteral("ready speakers")), qPrintable(lines.join('\n')));
        conference::SpeakerList &list = rig.core().speakerList();
        // Unit 5 asks first, but the reply of unit 7 passes it. After next(), 7 has the floor and
        // 5 is the one still waiting, as the message to the script says.
        list.request(5, conference::SpeakerList::Kind::Speak);
        list.request(7, conference::SpeakerList::Kind::Reply);
        list.next();  // 7, a reply, goes first
        rig.core().projection().showSpeakers(true);
        QVERIFY(projection.speakersShown());
        tell({{QStringLiteral("speaker"), QStringLiteral("7号")},
              {QStringLiteral("speakerEnglish"), QStringLiteral("Unit 7")},
              {QStringLiteral("next"), QJsonArray{QStringLiteral("5号")}}});

        QVERIFY2(waitFor(QStringLiteral("ready hidden")), qPrintable(lines.join('\n')));
        QTest::mouseClick(test::control<QPushButton>(&page, "Button20"), Qt::LeftButton);
        QVERIFY(!projection.projecting());
        tell({});

        QVERIFY2(waitFor(QStringLiteral("ready sign-in")), qPrintable(lines.join('\n')));
        voting::SignIn &signIn = rig.core().signIn();
        signIn.start();
        // Keeps the sign-in open for a moment before it is stopped; the count may still be
        // incomplete at stop(), hence the wait for 3 that follows.
        QTest::qWait(300);
        signIn.stop();
        QTRY_COMPARE_WITH_TIMEOUT(signIn.state().SignInCount, 3, 10000);
        tell({{QStringLiteral("count"), QStringLiteral("签到：3　未签到：0")}});

        QVERIFY2(waitFor(QStringLiteral("ready new key")), qPrintable(lines.join('\n')));
        // The new key is drawn before the script is told to go on, so its check cannot run while
        // the old key still holds.
        rig.core().displaySettings().drawNewKey();
        tell({});

        QVERIFY2(waitFor(QStringLiteral("done")), qPrintable(lines.join('\n')));
        QVERIFY(browser.waitForFinished(20000));
        // Checked besides the "done" line, so that a script failing after printing it still fails
        // the test.
        QCOMPARE(browser.exitCode(), 0);
        // Read at the end, so an error shown to the operator in any of the steps counts.
        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
    }
};

TAVENRA_TEST(DisplayBrowserTest)
#include "tst_display_browser.moc"
