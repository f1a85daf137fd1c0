#include "rig.h"

#include "support/registry.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;
using test::Rig;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

QStringList gridRows(QTableView *grid)
{
    QStringList rows;
    QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

class SignInTest : public QObject {
    Q_OBJECT
private slots:
    void windowAtCreation_data()
    {
        QTest::addColumn<int>("english");
        QTest::addColumn<QStringList>("texts");  // caption, heading, start, stop, chart title
        QTest::addColumn<QStringList>("pie");
        QTest::newRow("chinese") << 0
                                 << QStringList{QStringLiteral("签到界面"),
                                                QStringLiteral("签到统计"),
                                                QStringLiteral("开始签到"),
                                                QStringLiteral("停止签到"),
                                                QStringLiteral("签到结果统计")}
                                 << QStringList{QStringLiteral("已签到: 0=0"),
                                                QStringLiteral("未签到: 0=0")};
        QTest::newRow("english") << 1
                                 << QStringList{QStringLiteral("Signing"),
                                                QStringLiteral("Signing statistics"),
                                                QStringLiteral("Signing begin"),
                                                QStringLiteral("Signing stop"),
                                                QStringLiteral("Signing statistics")}
                                 << QStringList{QStringLiteral("Signed result: 0=0"),
                                                QStringLiteral("Not sign: 0=0")};
    }
    void windowAtCreation()
    {
        QFETCH(int, english);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, pie);
        Rig rig{quint8(english)};
        ui::TfrmQianDao &w = *rig.qianDao;
        QCOMPARE((QStringList{w.windowTitle(), w.Label5->text(), w.Button1->text(),
                              w.Button2->text(), w.Chart1->chart()->title()}),
                 texts);
        QCOMPARE(test::pieTexts(w.Series1), pie);
        QVERIFY(w.Label2->text().isEmpty());
        QCOMPARE(w.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void startShowsTheCountAndOpens()
    {
        Rig rig;
        rig.addUnits({3, 7, 12, 20, 21});
        rig.state.SignInActive = 1;
        rig.state.SignInCount = 9;
        QTest::mouseClick(rig.qianDao->Button1, Qt::LeftButton);
        QCOMPARE(rig.take(), hex("B1FF0904C2"));
        QCOMPARE(rig.qianDao->Label5->text(), QStringLiteral("开始签到"));
        QCOMPARE(rig.qianDao->Label2->text(), QStringLiteral("签到：0     未签到；5"));
        QCOMPARE(rig.qianDao->Chart1->chart()->title(), QStringLiteral("签到结果"));
        QCOMPARE(test::pieTexts(rig.qianDao->Series1),
                 (QStringList{QStringLiteral("已签到: 0=0"), QStringLiteral("未签到: 0=0")}));
        QCOMPARE(rig.state.SignInActive, 0);
        QCOMPARE(rig.state.SignInCount, 0);
        QVERIFY(!rig.signIn.Timer8.isActive());
    }

    void stopWithoutStartDoesNothing()
    {
        Rig rig;
        rig.addUnits({3});
        QTest::mouseClick(rig.qianDao->Button2, Qt::LeftButton);
        QVERIFY(rig.take().isEmpty());
        QVERIFY(!rig.signIn.Timer8.isActive());
        QCOMPARE(rig.state.SignInActive, 0);
    }

    void stopClosesAndReadsThePanelInOrder()
    {
        Rig rig;
        rig.addUnits({12, 3, 7});
        rig.qianDao->Button1Click();
        rig.take();
        rig.qianDao->Button2Click();
        QCOMPARE(rig.take(), hex("B1FF0905C2"));
        QCOMPARE(rig.qianDao->Label5->text(), QStringLiteral("签到结束"));
        QCOMPARE(rig.state.SignInActive, 1);
        QVERIFY(rig.signIn.Timer8.isActive());
        QCOMPARE(rig.signIn.Timer8.interval(), 200);
        QCOMPARE(rig.signIn.Timer8.timerType(), Qt::PreciseTimer);
        for (int i = 0; i < 3; ++i)
            rig.signIn.Timer8Timer();
        QVERIFY(!rig.signIn.Timer8.isActive());
        QCOMPARE(rig.take(), hex("B10C0A10C3B1030A10C3B1070A10C3"));
        // A second stop without a new start does nothing.
        rig.qianDao->Button2Click();
        QVERIFY(rig.take().isEmpty());
    }

    void signedInUnitsAreCountedOnceAndListed_data()
    {
        QTest::addColumn<int>("english");
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<QStringList>("pie");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("chinese")
            << 0 << QStringLiteral("签到：3     未签到；2")
            << QStringList{QStringLiteral("签到: 3=3"), QStringLiteral("未签到: 2=2")}
            << QStringLiteral("select 话筒地址,姓名,身份 From mt1 where 话筒地址 in (3,7,12)")
            << QStringList{QStringLiteral("3|张三|代表"), QStringLiteral("7|李四|主席")};
        QTest::newRow("english")
            << 1 << QStringLiteral("Attendance：3     No attendance；2")
            << QStringList{QStringLiteral("Attendance: 3=3"), QStringLiteral("No attendance: 2=2")}
            << QStringLiteral(
                   "select MICaddress,Name,Identity From mt2 where MICaddress in (3,7,12)")
            << QStringList{QStringLiteral("3|Zhang|Delegate"), QStringLiteral("7|Li|Chairman")};
    }
    void signedInUnitsAreCountedOnceAndListed()
    {
        QFETCH(int, english);
        QFETCH(QString, countLine);
        QFETCH(QStringList, pie);
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        QTemporaryDir programDir;
        QTemporaryDir elsewhere;
        test::makeDatabase(programDir.path() + QStringLiteral("/mt.mdb"));
        // The console started from another folder still finds the database beside it.
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        Rig rig(quint8(english), programDir.path() + QLatin1Char('/'));
        rig.addUnits({3, 5, 7, 12, 20});
        rig.qianDao->Button1Click();
        rig.qianDao->Button2Click();
        rig.answer(3, 1);
        rig.answer(7, 1);
        rig.answer(7, 1);  // the same unit again
        rig.answer(12, 1);
        rig.answer(3, 1);
        QDir::setCurrent(cwd);

        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
        QCOMPARE(rig.state.SignInCount, 3);
        QCOMPARE(rig.signIn.SignedInList(), QStringLiteral("3,7,12"));
        QCOMPARE(rig.signIn.queryText(), query);
        QCOMPARE(rig.qianDao->Label2->text(), countLine);
        QCOMPARE(test::pieTexts(rig.qianDao->Series1), pie);
        QCOMPARE(gridRows(rig.qianDao->DBGrid1), rows);
        QCOMPARE(rig.qianDao->DBGrid1->columnWidth(0), 50);
        QCOMPARE(rig.qianDao->DBGrid1->columnWidth(1), 70);
        QCOMPARE(rig.qianDao->DBGrid1->columnWidth(2), 70);
        QCOMPARE(rig.state.VoteCount1, 0);
        // The database was opened read-only and left as it was.
        QVERIFY(!QFile::exists(elsewhere.path() + QStringLiteral("/mt.mdb")));
    }

    // A missing database is reported like any failure of a received block, after the count
    // and the pie are updated; nothing is created in its place.
    void missingDatabaseIsReported()
    {
        QTemporaryDir programDir;
        Rig rig(0, programDir.path() + QLatin1Char('/'));
        rig.addUnits({4, 6});
        rig.signIn.Button1Click();
        rig.signIn.Button2Click();
        rig.link.CommImcsReceiveData(hex("B2040A01"));
        QCOMPARE(rig.notifier.errors.size(), 1);
        QVERIFY(rig.notifier.errors.first().contains(QStringLiteral("mt.mdb")));
        QCOMPARE(rig.qianDao->Label2->text(), QStringLiteral("签到：1     未签到；1"));
        QVERIFY(!QFile::exists(programDir.path() + QStringLiteral("/mt.mdb")));
        QCOMPARE(rig.signIn.SignedInList(), QStringLiteral("4"));
    }
};

TAVENRA_TEST(SignInTest)

#include "tst_signin.moc"
