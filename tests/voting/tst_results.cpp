#include "rig.h"

#include "settings/sysini.h"
#include "support/registry.h"
#include "ui/fonts.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tavenra;
using test::Rig;

namespace {

QString appDirOf(const QTemporaryDir &dir) { return dir.path() + QLatin1Char('/'); }

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

class PictureTest : public QObject {
    Q_OBJECT
private slots:
    void savesTheWindowAsBmpAndOverwrites()
    {
        QTemporaryDir dir;
        Rig rig(0, appDirOf(dir));
        rig.page->resize(1072, 650);
        rig.page->Edit4->setText(QStringLiteral(" 年度预算 "));
        QTest::mouseClick(rig.page->Button3, Qt::LeftButton);
        QCOMPARE(rig.notifier.infos, QStringList{QStringLiteral("当前表决内容保存成功！")});
        QVERIFY(rig.notifier.errors.isEmpty());

        const QString folder = appDirOf(dir) + QStringLiteral("表决保存");
        const QString file = folder + QStringLiteral("/年度预算.bmp");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(2), QByteArray("BM"));
        f.close();
        QImage first(file, "BMP");
        QCOMPARE(first.size(), rig.page->window()->size());

        rig.page->resize(800, 600);
        rig.page->N29Click();
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("年度预算.bmp")});
        QCOMPARE(QImage(file, "BMP").size(), QSize(800, 600));
    }

    void englishFolderAndMessage()
    {
        QTemporaryDir dir;
        Rig rig(1, appDirOf(dir));
        rig.page->Edit4->setText(QStringLiteral("Budget"));
        rig.page->N29Click();
        QVERIFY(QFile::exists(appDirOf(dir) + QStringLiteral("VoteSave/Budget.bmp")));
        QCOMPARE(rig.notifier.infos, QStringList{QStringLiteral("Vote Save OK !")});
    }

    void unsafeTitlesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::newRow("empty") << QString() << QStringLiteral(".bmp");
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral(".bmp");
        QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral(".bmp");
        QTest::newRow("parent") << QStringLiteral("..") << QStringLiteral(".bmp");
        QTest::newRow("dots") << QStringLiteral(" ... ") << QStringLiteral(".bmp");
        QTest::newRow("climb") << QStringLiteral("../../etc/x")
                               << QStringLiteral(".._.._etc_x.bmp");
        QTest::newRow("backslash") << QStringLiteral("..\\up") << QStringLiteral(".._up.bmp");
        QTest::newRow("reserved") << QStringLiteral("a:b*c?d\"e<f>g|h")
                                  << QStringLiteral("a_b_c_d_e_f_g_h.bmp");
        QTest::newRow("control") << QStringLiteral("a\tb\x01") << QStringLiteral("a_b_.bmp");
        QTest::newRow("dotted name") << QStringLiteral("v1.2") << QStringLiteral("v1.2.bmp");
    }
    void unsafeTitlesStayInTheFolder()
    {
        QFETCH(QString, title);
        QFETCH(QString, file);
        QTemporaryDir dir;
        Rig rig(0, appDirOf(dir));
        rig.page->Edit4->setText(title);
        rig.page->N29Click();
        QVERIFY2(rig.notifier.errors.isEmpty(), qPrintable(rig.notifier.errors.join('\n')));
        QCOMPARE(filesIn(appDirOf(dir) + QStringLiteral("表决保存")), QStringList{file});
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("表决保存")});
    }

    // A picture that cannot be written leaves the earlier one whole and says so.
    void failedSaveKeepsTheEarlierPicture()
    {
        QTemporaryDir dir;
        Rig rig(0, appDirOf(dir));
        rig.page->Edit4->setText(QStringLiteral("x"));
        rig.page->N29Click();
        const QString file = appDirOf(dir) + QStringLiteral("表决保存/x.bmp");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        rig.notifier.clear();

        QVERIFY_THROWS_EXCEPTION(tavenra::Error,
                                 rig.results.savePicture(QImage(), QStringLiteral("x")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(rig.notifier.infos.isEmpty());
        QCOMPARE(filesIn(appDirOf(dir) + QStringLiteral("表决保存")),
                 QStringList{QStringLiteral("x.bmp")});
    }

    void folderThatCannotBeMadeIsReported()
    {
        QTemporaryDir dir;
        Rig rig(0, appDirOf(dir));
        QFile blocker(appDirOf(dir) + QStringLiteral("表决保存"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        rig.page->N29Click();
        QCOMPARE(rig.notifier.errors.size(), 1);
        QVERIFY(rig.notifier.errors.first().contains(QStringLiteral("表决保存")));
        QVERIFY(rig.notifier.infos.isEmpty());
    }
};

class ProjectionTest : public QObject {
    Q_OBJECT
private slots:
    void windowAtCreation()
    {
        Rig rig;
        ui::TForm16 &w = *rig.form16;
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.windowTitle(), QStringLiteral("表决内容"));
        QCOMPARE(w.size(), QSize(1199, 725));
        QCOMPARE(w.Label5->text(), QStringLiteral("表决大会"));
        QVERIFY(w.Label1->text().isEmpty());
        QVERIFY(w.Label2->text().isEmpty());
        for (QLabel *l : {w.Label1, w.Label2, w.Label4, w.Label5}) {
            QCOMPARE(l->alignment(), Qt::AlignCenter);
            QVERIFY(!l->autoFillBackground());
        }
        QCOMPARE(w.Label5->font().pixelSize(), 29);
        QVERIFY(w.Label5->font().bold());
        QCOMPARE(w.Label5->font().families(), ui::kaiFont(12).families());
        QCOMPARE(w.Label4->font().pixelSize(), 24);
        // Pie mode once: four points of value 0, empty option labels.
        QCOMPARE(test::pieTexts(w.view().Series1),
                 (QStringList{QStringLiteral("0=0"), QStringLiteral("0=0"), QStringLiteral("0=0"),
                              QStringLiteral("不投票: 0=0")}));
        QCOMPARE(w.view().Chart1->chart()->title(), QStringLiteral("表决结果统计"));
        QVERIFY(!w.view().Chart2->isVisibleTo(&w));
        QVERIFY(w.Timer3->isActive());
        QCOMPARE(w.Timer3->interval(), 1000);
    }

    void projectButtonToggles()
    {
        Rig rig;
        QVERIFY(!rig.form16->isVisible());
        QTest::mouseClick(rig.page->Button20, Qt::LeftButton);
        QCOMPARE(rig.form16->ProjectionShown, 1);
        QVERIFY(rig.form16->isVisible());
        QVERIFY(rig.form16->windowState() & Qt::WindowMaximized);
        // Escape and a close request leave it up: only the button hides it.
        QTest::keyClick(rig.form16.get(), Qt::Key_Escape);
        rig.form16->close();
        QVERIFY(rig.form16->isVisible());
        QTest::mouseClick(rig.page->Button20, Qt::LeftButton);
        QCOMPARE(rig.form16->ProjectionShown, 0);
        QVERIFY(!rig.form16->isVisible());
        // Hidden, it is still drawn into.
        rig.addUnits({1});
        rig.page->Button1Click();
        rig.answer(1, 2);
        QCOMPARE(rig.form16->Label2->text(), QStringLiteral(":0  :1  :0  不投票:0"));
    }

    void titleSizeFollowsTheSlider()
    {
        Rig rig;
        QCOMPARE(rig.page->TrackBar1->minimum(), 15);
        QCOMPARE(rig.page->TrackBar1->maximum(), 50);
        QCOMPARE(rig.page->TrackBar1->value(), 22);
        QCOMPARE(rig.form16->Label5->font().pixelSize(), 29);
        rig.page->TrackBar1->setValue(40);
        QCOMPARE(rig.form16->Label5->font().pointSize(), 40);
    }

    void speechModeTextGoesToLabel1()
    {
        Rig rig;
        rig.form16->setLabel1Text(QStringLiteral("选择限制发言人数"));
        QCOMPARE(rig.form16->Label1->text(), QStringLiteral("选择限制发言人数"));
    }

    void clockInBothViews()
    {
        Rig rig;
        rig.form16->Timer3Timer();
        const QRegularExpression format(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d:\\d\\d)?$"));
        QVERIFY(format.match(rig.form16->Label4->text()).hasMatch());
        QCOMPARE(rig.page->Label4->text(), rig.form16->Label4->text());
    }
};

class VotingPageTest : public QObject {
    Q_OBJECT
private slots:
    void captions_data()
    {
        QTest::addColumn<int>("english");
        QTest::addColumn<QStringList>(
            "texts");  // Label5, Label6, Button7, Button8, Label20, GroupBox5
        QTest::newRow("chinese") << 0 << QStringList{QStringLiteral("表决大会"),
                                                     QStringLiteral("选择时间  单位:秒"),
                                                     QStringLiteral("下发表决结果"),
                                                     QStringLiteral("停止下发结果"),
                                                     QStringLiteral("投影字体："),
                                                     QStringLiteral("数据显示方式")};
        QTest::newRow("english") << 1
                                 << QStringList{QStringLiteral("Voting"),
                                                QStringLiteral("Time (second)"),
                                                QStringLiteral("Voting result announcement"),
                                                QStringLiteral("Stop voting result announcement"),
                                                QStringLiteral("Character of project"),
                                                QStringLiteral("Statistics indicating")};
    }
    void captions()
    {
        QFETCH(int, english);
        QFETCH(QStringList, texts);
        Rig rig{quint8(english)};
        ui::VotingPage &p = *rig.page;
        QCOMPARE((QStringList{p.Label5->text(), p.Label6->text(), p.Button7->text(),
                              p.Button8->text(), p.Label20->text(), p.GroupBox5->title()}),
                 texts);
        QCOMPARE(p.SpinEdit3->value(), 30);
        QVERIFY(p.RadioButton1->isChecked());
        for (const char *name :
             {"Edit1",    "Edit2",        "Edit3",        "Edit4",     "SpinEdit3",
              "Button1",  "Button3",      "Button7",      "Button8",   "Button20",
              "Button24", "RadioButton1", "RadioButton2", "TrackBar1", "Label1",
              "Label2",   "Label3",       "Label4",       "Chart1",    "Chart2"})
            QVERIFY2(p.findChild<QWidget *>(QLatin1String(name)), name);
    }

    void startUpSteps()
    {
        Rig rig;
        rig.page->Label1->setText(QStringLiteral("x"));
        rig.page->Label2->setText(QStringLiteral("y"));
        rig.page->setMeetingTitle(QStringLiteral("第十届年会"));
        rig.page->clearLines();
        QCOMPARE(rig.page->Label3->text(), QStringLiteral("第十届年会"));
        QVERIFY(rig.page->Label1->text().isEmpty());
        QVERIFY(rig.page->Label2->text().isEmpty());
    }

    void voteTextsAreStoredAndWrittenThrough_data()
    {
        QTest::addColumn<int>("english");
        QTest::addColumn<QStringList>("defaults");
        QTest::newRow("chinese") << 0
                                 << QStringList{QStringLiteral("表决内容"), QStringLiteral("赞成"),
                                                QStringLiteral("反对"), QStringLiteral("弃权")};
        QTest::newRow("english") << 1
                                 << QStringList{QStringLiteral("VoteTitle"),
                                                QStringLiteral("VoteContent1"),
                                                QStringLiteral("VoteContent2"),
                                                QStringLiteral("VoteContent3")};
    }
    void voteTextsAreStoredAndWrittenThrough()
    {
        QFETCH(int, english);
        QFETCH(QStringList, defaults);
        QTemporaryDir dir;
        Rig rig(quint8(english), appDirOf(dir));
        settings::SysIni ini(appDirOf(dir), rig.state);
        rig.page->setSettings(ini);
        rig.page->loadVoteTexts();
        QCOMPARE((QStringList{rig.page->Edit4->text(), rig.page->Edit1->text(),
                              rig.page->Edit2->text(), rig.page->Edit3->text()}),
                 defaults);

        // The defaults are in the file now: another language's defaults do not show through.
        SharedState other;
        other.UseEnglish = english ? 0 : 1;
        settings::SysIni reread(appDirOf(dir), other);
        QCOMPARE((QStringList{reread.voteTitle(), reread.voteContent(1), reread.voteContent(2),
                              reread.voteContent(3)}),
                 defaults);

        QTest::keyClicks(rig.page->Edit2, QStringLiteral("x y"));
        QCOMPARE(reread.voteContent(2), defaults[2] + QStringLiteral("x y"));
        rig.page->Edit4->setText(QStringLiteral("新 标题"));
        QCOMPARE(reread.voteTitle(), QStringLiteral("新 标题"));
        QVERIFY(rig.notifier.errors.isEmpty());
    }

    void emptiedDurationCountsAsTwoSeconds()
    {
        Rig rig;
        rig.page->SpinEdit3->findChild<QLineEdit *>()->clear();
        rig.page->Button1Click();
        QCOMPARE(rig.vote.VoteSeconds, 2);
        rig.vote.Timer2.stop();
    }

    // A start-up that stopped before filling the fields (no database) still stores typing.
    void typingIsStoredWithoutTheStartUpFill()
    {
        QTemporaryDir dir;
        Rig rig(0, appDirOf(dir));
        settings::SysIni ini(appDirOf(dir), rig.state);
        rig.page->setSettings(ini);
        rig.page->Edit1->setText(QStringLiteral("同意"));
        QCOMPARE(ini.voteContent(1), QStringLiteral("同意"));
    }

    void signInButtonOpensTheWindowWithoutBlocking()
    {
        Rig rig;
        QTest::mouseClick(rig.page->Button24, Qt::LeftButton);
        QVERIFY(rig.qianDao->isVisible());
        QVERIFY(!rig.qianDao->isModal());
        rig.qianDao->hide();
    }
};

TAVENRA_TEST(PictureTest)
TAVENRA_TEST(ProjectionTest)
TAVENRA_TEST(VotingPageTest)

#include "tst_results.moc"
