#include "app/busytime.h"
#include "app/console.h"
#include "support/consolerig.h"
#include "support/registry.h"
#include "support/virtualtime.h"
#include "ui/logindialog.h"
#include "ui/mainwindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace tavenra;

namespace {

// The shape of the cursor the application shows now, or -1 for none of its own.
int shownCursor()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? int(c->shape()) : -1;
}

test::ConsoleRig::Options withoutDevice(bool english)
{
    test::ConsoleRig::Options options;
    options.startSim = false;
    options.virtualTime = true;
    options.sysIni =
        english ? "[Language]\r\nsetlanguage=1\r\n" : "[Language]\r\nsetlanguage=0\r\n";
    return options;
}

}  // namespace

// What the operator sees while the console cannot take input, and Qt's own texts.
class FeedbackTest : public QObject {
    Q_OBJECT
private slots:
    // A plain pause keeps its length and shows the busy cursor for exactly that long; a Delay,
    // which goes on handling input, does not.
    void plainPauseShowsTheBusyCursor()
    {
        test::VirtualTime time;
        app::BusyTime busy(time);
        int during = -2;
        time.duringNextWait = [&] { during = shownCursor(); };
        busy.pause(800);
        QCOMPARE(during, int(Qt::WaitCursor));
        QCOMPARE(shownCursor(), -1);
        time.duringNextWait = [&] { during = shownCursor(); };
        busy.delay(500);
        QCOMPARE(during, -1);
        QCOMPARE(time.waits.size(), 2);
        QCOMPARE(time.waits.at(0).kind, QStringLiteral("pause"));
        QCOMPARE(time.waits.at(0).ms, 800);
        QCOMPARE(time.waits.at(1).kind, QStringLiteral("delay"));
        QCOMPARE(time.now(), 1300);
    }

    // The console's own pauses go through it: the splash wait at start shows the busy cursor.
    // While the quit sequence runs, the status bar says the console is closing.
    void startAndQuitShowTheyAreBusy_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("closing");
        QTest::newRow("chinese") << false << QStringLiteral("正在关闭，请稍候......");
        QTest::newRow("english") << true << QStringLiteral("System is closing,waiting...");
    }
    void startAndQuitShowTheyAreBusy()
    {
        QFETCH(bool, english);
        QFETCH(QString, closing);
        test::ConsoleRig rig(withoutDevice(english));
        QVERIFY(rig.valid());
        int atSplash = -2;
        rig.time.duringNextWait = [&] { atSplash = shownCursor(); };
        rig.start();
        QCOMPARE(rig.time.waits.at(0).ms, 3000);
        QCOMPARE(atSplash, int(Qt::WaitCursor));
        QCOMPARE(shownCursor(), -1);
        QTRY_VERIFY_WITH_TIMEOUT(rig.console->loginDialog()->isVisible(), 2000);
        rig.console->loginDialog()->hide();

        ui::MainWindow *main = rig.console->mainWindow();
        QStringList panels;
        QList<int> cursors;
        const auto look = [&] {
            panels << main->linkStatus();
            cursors << shownCursor();
        };
        rig.time.waits.clear();
        rig.time.duringNextWait = [&] {
            look();
            rig.time.duringNextWait = [&] {
                look();
                rig.time.duringNextWait = look;
            };
        };
        main->close();
        // The three 300 ms pauses of the quit sequence kept their length.
        QCOMPARE(rig.time.waits.size(), 3);
        for (const test::VirtualTime::Wait &w : rig.time.waits) {
            QCOMPARE(w.kind, QStringLiteral("pause"));
            QCOMPARE(w.ms, 300);
        }
        QCOMPARE(panels, QStringList(3, closing));
        QCOMPARE(cursors, QList<int>(3, int(Qt::WaitCursor)));
        QCOMPARE(shownCursor(), -1);
    }

    // Qt's standard buttons speak the language of the console.
    void standardButtonsInTheConsolesLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("chinese") << false << QStringLiteral("确定") << QStringLiteral("取消");
        QTest::newRow("english") << true << QStringLiteral("OK") << QStringLiteral("Cancel");
    }
    void standardButtonsInTheConsolesLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        {
            test::ConsoleRig rig(withoutDevice(english));
            QVERIFY(rig.valid());
            QMessageBox box(QMessageBox::Information, QStringLiteral("Tavenra"),
                            QStringLiteral("x"), QMessageBox::Ok | QMessageBox::Cancel);
            QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), ok);
            QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
        }
        // The console gone, its translations go with it.
        QMessageBox box(QMessageBox::Information, QStringLiteral("Tavenra"), QStringLiteral("x"),
                        QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')),
                 QStringLiteral("OK"));
    }
};

TAVENRA_TEST(FeedbackTest)
#include "tst_feedback.moc"
