#include "rig.h"

#include "link/qtserialtransport.h"
#include "support/registry.h"
#include "support/simprocess.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;

namespace {

// The real serial transport, remembering when each message went out.
class TimedSerial : public link::QtSerialTransport {
public:
    void write(const QByteArray &bytes) override
    {
        sent << qMakePair(clock.elapsed(), bytes);
        link::QtSerialTransport::write(bytes);
    }
    QElapsedTimer clock;
    QList<QPair<qint64, QByteArray>> sent;
};

// The voting subsystem and its windows on a serial link to tavenra-sim.
struct LiveRig {
    SharedState state;
    TimedSerial serial;
    test::FakeUdpTransport udp;
    test::RecordingNotifier notifier;
    test::VotingHandler handler;
    link::Dispatcher dispatcher{state, handler, notifier};
    link::Link link{state, serial, udp, dispatcher, notifier};
    conference::MicPanel panel{state, link};
    voting::VoteProcedure vote{state, link, panel, notifier};
    voting::Results results{state, link, notifier};
    voting::SignIn signIn{state, link, panel};
    ui::VotingPage page{state, vote, results, notifier};
    ui::TForm16 form16{state};
    ui::TfrmQianDao qianDao{state};

    LiveRig(quint8 english, const QString &appDir, const QString &device)
    {
        state.UseEnglish = english;
        state.AppDir = appDir;
        handler.vote_ = &vote;
        handler.signIn_ = &signIn;
        form16.attach(vote, page);
        qianDao.attach(signIn, notifier);
        page.setSignInWindow(&qianDao);
        serial.clock.start();
        serial.open(device);
        for (int a : {3, 5, 7, 9}) {
            panel.MicOL_Creatbt(quint8(a));
            ++state.MicCount;
        }
    }
};

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void meetingVoteAndSignIn_data()
    {
        QTest::addColumn<int>("english");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("resultLine");
        QTest::addColumn<QStringList>("bars");
        QTest::newRow("chinese") << 0
                                 << QStringList{QString(), QStringLiteral("剩余时间：1"),
                                                QStringLiteral("表决时间到！")}
                                 << QStringLiteral("同意:2  不同意:1  弃权:0  不投票:1")
                                 << QStringList{
                                        QStringLiteral("同意=2"), QStringLiteral("不同意=1"),
                                        QStringLiteral("弃权=0"), QStringLiteral("不投票=1")};
        QTest::newRow("english") << 1
                                 << QStringList{QString(), QStringLiteral("Time left：1"),
                                                QStringLiteral("Voting time！")}
                                 << QStringLiteral("Yes:2  No:1  Abstain:0  Not:1")
                                 << QStringList{QStringLiteral("Yes=2"), QStringLiteral("No=1"),
                                                QStringLiteral("Abstain=0"),
                                                QStringLiteral("Not=1")};
    }
    // Units 3, 5, 7 and 9: keys 1, 2, 1 and none; 3 and 7 are present for the sign-in.
    void meetingVoteAndSignIn()
    {
        QFETCH(int, english);
        QFETCH(QStringList, statuses);
        QFETCH(QString, resultLine);
        QFETCH(QStringList, bars);
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--pty"), QStringLiteral("--units"),
                           QStringLiteral("3:C0,5:C0,7:C1,9:C0"), QStringLiteral("--keys"),
                           QStringLiteral("3:1,5:2,7:1"), QStringLiteral("--present"),
                           QStringLiteral("3,7")}));
        QTemporaryDir dir;
        test::makeDatabase(dir.path() + QStringLiteral("/mt.mdb"));
        LiveRig rig(quint8(english), dir.path() + QLatin1Char('/'), sim.ptyPath());
        const bool en = english == 1;
        rig.page.Edit4->setText(en ? QStringLiteral("Budget") : QStringLiteral("预算"));
        rig.page.Edit1->setText(en ? QStringLiteral("Yes") : QStringLiteral("同意"));
        rig.page.Edit2->setText(en ? QStringLiteral("No") : QStringLiteral("不同意"));
        rig.page.Edit3->setText(en ? QStringLiteral("Abstain") : QStringLiteral("弃权"));
        rig.page.SpinEdit3->setValue(2);
        QSignalSpy status(&rig.vote, &voting::VoteProcedure::statusLine);

        QTest::mouseClick(rig.page.Button1, Qt::LeftButton);
        QVERIFY(!sim.waitForLine(QRegularExpression(QStringLiteral("open vote$")), 3000).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rig.page.Label1->text(), statuses.at(2), 4000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.state.VoteCount1 + rig.state.VoteCount2, 3, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.state.VoteNone, 1, 3000);
        test::SimProcess::waitFor(400);  // late or repeated answers would show now

        QStringList shown;
        for (const QList<QVariant> &args : status)
            shown << args.at(0).toString();
        QCOMPARE(shown, statuses);
        QCOMPARE(sim.count(QRegularExpression(QStringLiteral("close vote$"))), 1);
        QCOMPARE(rig.page.Label2->text(), resultLine);
        QCOMPARE(rig.form16.Label2->text(), resultLine);
        QCOMPARE((QList<int>{rig.state.VoteCount1, rig.state.VoteCount2, rig.state.VoteCount3}),
                 (QList<int>{2, 1, 0}));

        // The reads: in panel order, the first 200 ms after the close, then 200 ms apart.
        qint64 closedAt = -1;
        QList<qint64> reads;
        QByteArray readUnits;
        for (const auto &[at, bytes] : rig.serial.sent) {
            if (bytes == QByteArray::fromHex("B1FF0901C2"))
                closedAt = at;
            if (bytes.size() == 5 && bytes.at(2) == 0x0A && bytes.at(3) == 0x00) {
                reads << at;
                readUnits.append(bytes.at(1));
            }
        }
        QCOMPARE(readUnits, QByteArray::fromHex("03050709"));
        QVERIFY(closedAt >= 0);
        QVERIFY2(reads[0] - closedAt >= 150 && reads[0] - closedAt <= 350,
                 qPrintable(QString::number(reads[0] - closedAt)));
        for (int i = 1; i < reads.size(); ++i)
            QVERIFY2(reads[i] - reads[i - 1] >= 150 && reads[i] - reads[i - 1] <= 300,
                     qPrintable(QString::number(reads[i] - reads[i - 1])));

        // Both views, both charts.
        rig.page.N25Click();
        for (const ui::VoteView *v : {&rig.page.view(), &rig.form16.view()})
            QCOMPARE(test::barTexts(v->Series2), bars);
        rig.page.N24Click();
        QCOMPARE(rig.form16.view().Series1->slices().at(0)->value(), 2.0);
        QCOMPARE(rig.page.view().Series1->slices().at(3)->value(), 1.0);

        // The result goes to the units.
        QTest::mouseClick(rig.page.Button7, Qt::LeftButton);
        QVERIFY(!sim.waitForLine(QRegularExpression(QStringLiteral("announce result 2 1 0 not 1$")),
                                 3000)
                     .isEmpty());
        QTest::mouseClick(rig.page.Button8, Qt::LeftButton);
        QVERIFY(!sim.waitForLine(QRegularExpression(QStringLiteral("stop announcing$")), 3000)
                     .isEmpty());

        // Sign-in: the two present units sign in.
        QTest::mouseClick(rig.page.Button24, Qt::LeftButton);
        QTest::mouseClick(rig.qianDao.Button1, Qt::LeftButton);
        QVERIFY(!sim.waitForLine(
                        QRegularExpression(QStringLiteral("open sign-in, 2 units sign in$")), 3000)
                     .isEmpty());
        QTest::mouseClick(rig.qianDao.Button2, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.state.SignInCount, 2, 5000);
        QCOMPARE(rig.signIn.SignedInList(), QStringLiteral("3,7"));
        QCOMPARE(rig.qianDao.Label2->text(),
                 en ? QStringLiteral("Attendance：2     No attendance；2")
                    : QStringLiteral("签到：2     未签到；2"));
        QCOMPARE(rig.qianDao.DBGrid1->model()->rowCount(), 2);
        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
        rig.qianDao.hide();
    }
};

TAVENRA_TEST(EndToEndTest)

#include "tst_endtoend.moc"
