#include "rig.h"

#include "support/registry.h"
#include "support/speed.h"

#include <QChartView>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;
using test::Rig;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

void typeOptions(Rig &rig, const QString &title, const QString &o1, const QString &o2,
                 const QString &o3)
{
    rig.page->Edit4->setText(title);
    rig.page->Edit1->setText(o1);
    rig.page->Edit2->setText(o2);
    rig.page->Edit3->setText(o3);
}

}  // namespace

class VoteTest : public QObject {
    Q_OBJECT
private slots:
    void startSendsOpenAndPausesThenCountsDown()
    {
        Rig rig;
        rig.addUnits({3, 5, 7});
        typeOptions(rig, QStringLiteral("  预算  "), QStringLiteral(" 赞成 "),
                    QStringLiteral("反对"), QStringLiteral("弃权"));
        rig.page->SpinEdit3->setValue(2);
        QCOMPARE(rig.page->SpinEdit3->minimum(), 2);
        QCOMPARE(rig.page->SpinEdit3->maximum(), 300);

        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(rig.page->Button1, Qt::LeftButton);
        QVERIFY(clock.elapsed() >= 195);
        QCOMPARE(rig.take(), hex("B1FF0900C2"));
        QCOMPARE(rig.state.VoteLabel1, QStringLiteral("赞成"));
        QVERIFY(rig.vote.Timer2.isActive());
        QVERIFY(!rig.vote.Timer7.isActive());
        for (QLabel *title : {rig.page->Label5, rig.form16->Label5})
            QCOMPARE(title->text(), QStringLiteral("预算"));

        rig.vote.Timer2Timer();
        for (QLabel *status : {rig.page->Label1, rig.form16->Label1})
            QCOMPARE(status->text(), QStringLiteral("剩余时间：1"));
        QVERIFY(rig.take().isEmpty());

        rig.vote.Timer2Timer();
        for (QLabel *status : {rig.page->Label1, rig.form16->Label1})
            QCOMPARE(status->text(), QStringLiteral("表决时间到！"));
        QCOMPARE(rig.take(), hex("B1FF0901C2"));
        QVERIFY(!rig.vote.Timer2.isActive());
        QVERIFY(rig.vote.Timer7.isActive());
        // A stray tick after the end sends nothing more.
        rig.vote.Timer2Timer();
        QVERIFY(rig.take().isEmpty());

        // No answers yet: the no-vote point holds every unit; the result line is empty.
        const QStringList expected{QStringLiteral("赞成: 0=0"), QStringLiteral("反对: 0=0"),
                                   QStringLiteral("弃权: 0=0"), QStringLiteral("不投票: 3=3")};
        QCOMPARE(test::pieTexts(rig.page->view().Series1), expected);
        QCOMPARE(test::pieTexts(rig.form16->view().Series1), expected);
        QCOMPARE(test::barTexts(rig.form16->view().Series2),
                 (QStringList{QStringLiteral("赞成=0"), QStringLiteral("反对=0"),
                              QStringLiteral("弃权=0"), QStringLiteral("不投票=3")}));
        QVERIFY(rig.page->Label2->text().isEmpty());
    }

    void englishCountdownTexts()
    {
        Rig rig(1);
        rig.vote.start(QString(), QString(), QString(), QString(), 3);
        rig.vote.Timer2Timer();
        QCOMPARE(rig.page->Label1->text(), QStringLiteral("Time left：2"));
        rig.vote.Timer2Timer();
        rig.vote.Timer2Timer();
        QCOMPARE(rig.form16->Label1->text(), QStringLiteral("Voting time！"));
    }

    void collectionReadsThePanelInOrder()
    {
        Rig rig;
        rig.addUnits({9, 2, 200});
        rig.vote.start(QString(), QString(), QString(), QString(), 2);
        rig.vote.Timer2Timer();
        rig.vote.Timer2Timer();
        rig.take();
        QByteArray reads;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(rig.vote.Timer7.isActive());
            rig.vote.Timer7Timer();
        }
        QVERIFY(!rig.vote.Timer7.isActive());
        QCOMPARE(rig.take(), hex("B1090A00C3B1020A00C3B1C80A00C3"));
        QCOMPARE(rig.vote.Timer7.interval(), 200);
        QCOMPARE(rig.vote.Timer7.timerType(), Qt::PreciseTimer);
        QCOMPARE(rig.vote.Timer2.interval(), 1000);
    }

    void emptyPanelEndsTheCollectionAtOnce()
    {
        Rig rig;
        rig.vote.start(QString(), QString(), QString(), QString(), 2);
        rig.vote.Timer2Timer();
        rig.vote.Timer2Timer();
        rig.take();
        rig.vote.Timer7Timer();
        QVERIFY(!rig.vote.Timer7.isActive());
        QVERIFY(rig.take().isEmpty());
    }

    void resultLine_data()
    {
        QTest::addColumn<int>("english");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chinese") << 0 << QStringLiteral("赞成:2  反对:1  弃权:0  不投票:3");
        QTest::newRow("english") << 1
                                 << QStringLiteral(
                                        "VoteContent1:2  VoteContent2:1  VoteContent3:0  Not:3");
    }
    void resultLine()
    {
        QFETCH(int, english);
        QFETCH(QString, expected);
        Rig rig{quint8(english)};
        rig.addUnits({1, 2, 3, 4, 5, 6});
        if (english)
            typeOptions(rig, QStringLiteral("VoteTitle"), QStringLiteral("VoteContent1"),
                        QStringLiteral("VoteContent2"), QStringLiteral("VoteContent3"));
        else
            typeOptions(rig, QStringLiteral("表决内容"), QStringLiteral("赞成"),
                        QStringLiteral("反对"), QStringLiteral("弃权"));
        rig.page->Button1Click();
        rig.answer(1, 1);
        rig.answer(2, 1);
        rig.answer(3, 2);
        rig.answer(4, 0);
        QCOMPARE(rig.page->Label2->text(), expected);
        QCOMPARE(rig.form16->Label2->text(), expected);
        QCOMPARE(rig.state.VoteNone, 3);
        // Pie mode: the pies follow, the bars keep the start's zeros.
        QCOMPARE(rig.form16->view().Series1->slices().at(0)->value(), 2.0);
        QCOMPARE(rig.form16->view().Series1->slices().at(3)->value(), 3.0);
        QCOMPARE(rig.page->view().Series2->barSets().at(0)->at(0), 0.0);
    }

    // Each unit counts once: a second answer replaces its first.
    void repeatedAnswerReplacesTheUnitsKey_data()
    {
        QTest::addColumn<QList<int>>("answers");  // unit, key pairs
        QTest::addColumn<QList<int>>("tallies");  // 1, 2, 3, none
        QTest::newRow("same key twice") << QList<int>{5, 1, 5, 1} << QList<int>{1, 0, 0, 2};
        QTest::newRow("changed mind") << QList<int>{5, 1, 5, 2} << QList<int>{0, 1, 0, 2};
        QTest::newRow("key then none") << QList<int>{5, 3, 5, 0} << QList<int>{0, 0, 0, 3};
        QTest::newRow("none then key") << QList<int>{5, 0, 5, 3} << QList<int>{0, 0, 1, 2};
        QTest::newRow("flood from one unit")
            << QList<int>{5, 1, 5, 1, 5, 1, 5, 1, 5, 2, 5, 2, 5, 1, 9, 2} << QList<int>{1, 1, 0, 1};
    }
    void repeatedAnswerReplacesTheUnitsKey()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QList<int>, tallies);
        Rig rig;
        rig.addUnits({5, 9, 11});
        rig.page->Button1Click();
        for (int i = 0; i + 1 < answers.size(); i += 2)
            rig.answer(answers[i], answers[i + 1]);
        QCOMPARE((QList<int>{rig.state.VoteCount1, rig.state.VoteCount2, rig.state.VoteCount3,
                             rig.state.VoteNone}),
                 tallies);
    }

    void aNewStartForgetsWhoAnswered()
    {
        Rig rig;
        rig.addUnits({5, 9});
        rig.page->Button1Click();
        rig.answer(5, 1);
        rig.page->Button1Click();
        QCOMPARE(rig.state.VoteCount1, 0);
        rig.answer(5, 1);
        QCOMPARE(rig.state.VoteCount1, 1);
        QCOMPARE(rig.state.VoteNone, 1);
    }

    void keyOneDuringSignInIsASignIn()
    {
        QTemporaryDir dir;
        Rig rig(0, dir.path() + QLatin1Char('/'));
        rig.addUnits({9, 10});
        rig.page->Button1Click();
        rig.answer(10, 3);
        const QString line = rig.page->Label2->text();
        rig.signIn.Button1Click();
        rig.signIn.Button2Click();
        QCOMPARE(rig.state.SignInActive, 1);

        // No database in the folder: the sign-in is counted, the grid's failure reported.
        QVERIFY_THROWS_EXCEPTION(tavenra::Error, rig.answer(9, 1));
        QCOMPARE(rig.state.SignInCount, 1);
        QCOMPARE(rig.state.VoteCount1, 0);
        QCOMPARE(rig.page->Label2->text(), line);

        rig.answer(9, 2);
        QCOMPARE(rig.state.VoteCount2, 1);
        QCOMPARE(rig.state.SignInCount, 1);
        QCOMPARE(rig.page->Label2->text(), QStringLiteral(":0  :1  :1  不投票:0"));

        // A vote start ends the counting of sign-ins.
        rig.page->Button1Click();
        QCOMPARE(rig.state.SignInActive, 0);
        rig.answer(9, 1);
        QCOMPARE(rig.state.VoteCount1, 1);
        QCOMPARE(rig.state.SignInCount, 1);
    }

    void optionsEditedAfterStartWaitForTheNextStart()
    {
        Rig rig;
        rig.addUnits({1});
        typeOptions(rig, QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"),
                    QStringLiteral("C"));
        rig.page->Button1Click();
        // The charts start under the previous (empty) labels.
        QCOMPARE(rig.page->view().Series2->barSets().at(0)->label(), QString());
        rig.page->Edit1->setText(QStringLiteral("X"));
        rig.answer(1, 1);
        QCOMPARE(rig.page->Label2->text(), QStringLiteral("A:1  B:0  C:0  不投票:0"));
        rig.page->Button1Click();
        QCOMPARE(rig.page->view().Series2->barSets().at(0)->label(), QStringLiteral("A"));
        QCOMPARE(rig.state.VoteLabel1, QStringLiteral("X"));
    }

    void modeSwitchKeepsTheNumbers()
    {
        Rig rig;
        rig.addUnits({1, 2, 3, 4});
        typeOptions(rig, QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"),
                    QStringLiteral("C"));
        rig.page->Button1Click();
        rig.answer(1, 1);
        rig.answer(2, 2);
        rig.answer(3, 2);
        const QStringList bars{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=0"),
                               QStringLiteral("不投票=1")};
        const QStringList pies{QStringLiteral("A: 1=1"), QStringLiteral("B: 2=2"),
                               QStringLiteral("C: 0=0"), QStringLiteral("不投票: 1=1")};

        rig.page->RadioButton2->click();
        for (const ui::VoteView *v : {&rig.page->view(), &rig.form16->view()}) {
            QVERIFY(v->Chart2->isVisibleTo(v->Chart2->parentWidget()));
            QVERIFY(!v->Chart1->isVisibleTo(v->Chart1->parentWidget()));
            QCOMPARE(test::barTexts(v->Series2), bars);
            QCOMPARE(v->Chart2->chart()->title(), QStringLiteral("表决结果统计"));
        }
        // In bar mode an answer redraws the bars only.
        rig.answer(4, 3);
        QCOMPARE(test::barTexts(rig.form16->view().Series2).at(2), QStringLiteral("C=1"));
        QCOMPARE(test::pieTexts(rig.form16->view().Series1), pies);

        rig.page->RadioButton1->click();
        for (const ui::VoteView *v : {&rig.page->view(), &rig.form16->view()}) {
            QVERIFY(v->Chart1->isVisibleTo(v->Chart1->parentWidget()));
            QVERIFY(!v->Chart2->isVisibleTo(v->Chart2->parentWidget()));
            QCOMPARE(test::pieTexts(v->Series1),
                     (QStringList{QStringLiteral("A: 1=1"), QStringLiteral("B: 2=2"),
                                  QStringLiteral("C: 1=1"), QStringLiteral("不投票: 0=0")}));
        }
    }

    void announce_data()
    {
        QTest::addColumn<QList<int>>("tallies");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("example") << QList<int>{2, 1, 0, 3} << hex("B1FF0902020100 03C2");
        QTest::newRow("low 8 bits") << QList<int>{300, 255, 256, -1} << hex("B1FF09022CFF00FFC2");
    }
    void announce()
    {
        QFETCH(QList<int>, tallies);
        QFETCH(QByteArray, bytes);
        Rig rig;
        rig.state.VoteCount1 = tallies[0];
        rig.state.VoteCount2 = tallies[1];
        rig.state.VoteCount3 = tallies[2];
        rig.state.VoteNone = tallies[3];
        QTest::mouseClick(rig.page->Button7, Qt::LeftButton);
        QCOMPARE(rig.take(), bytes);
        QTest::mouseClick(rig.page->Button8, Qt::LeftButton);
        QCOMPARE(rig.take(), hex("B1FF0903C2"));
    }

    // Every answer with 256 units on the panel and both views drawn, timed.
    void answerWith256UnitsIsFast()
    {
        // The offscreen platform warns on every relayout of a shown window.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                if (!text.contains(QLatin1String("propagateSizeHints")))
                    previous(type, context, text);
            });
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
        Rig rig;
        for (int a = 0; a < 256; ++a) {
            rig.panel.MicOL_Creatbt(quint8(a));
            ++rig.state.MicCount;
        }
        rig.page->resize(1072, 650);
        rig.page->show();
        rig.form16->resize(1199, 725);
        rig.form16->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.form16.get()));
        rig.page->Button1Click();
        QCoreApplication::processEvents();

        const auto measure = [&](int round) {
            QList<qint64> ns;
            QElapsedTimer clock;
            for (int a = 0; a < 256; ++a) {
                clock.start();
                rig.answer(a, (a + round) % 4);
                ns << clock.nsecsElapsed();
                // Let the charts paint between answers, as the event loop does.
                QCoreApplication::processEvents();
            }
            std::sort(ns.begin(), ns.end());
            return ns;
        };
        const QList<qint64> pie = measure(0);
        rig.page->N25Click();
        const QList<qint64> bar = measure(1);
        const auto ms = [](qint64 n) { return double(n) / 1e6; };
        qInfo("one answer, pie mode: median %.3f ms, 95th %.3f ms, max %.3f ms", ms(pie[128]),
              ms(pie[243]), ms(pie.last()));
        qInfo("one answer, bar mode: median %.3f ms, 95th %.3f ms, max %.3f ms", ms(bar[128]),
              ms(bar[243]), ms(bar.last()));
        QVERIFY2(!test::speedBoundsChecked || (ms(pie[128]) < 2.0 && ms(bar[128]) < 2.0),
                 "an answer takes 2 ms or more");
        QCOMPARE(rig.state.VoteCount1 + rig.state.VoteCount2 + rig.state.VoteCount3 +
                     rig.state.VoteNone,
                 256);
    }
};

TAVENRA_TEST(VoteTest)

#include "tst_vote.moc"
