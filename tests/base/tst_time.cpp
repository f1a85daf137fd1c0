#include "base/time.h"
#include "support/registry.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace tavenra;

// The real clock: a timer keeps its period (a coarse timer may fire up to 5 % early), a
// delay handles events while it waits, a plain pause handles none.
class RealTimeTest : public QObject {
    Q_OBJECT
private slots:
    void timerNeverFiresEarly()
    {
        RealTime time;
        QElapsedTimer clock;
        QList<qint64> at;
        auto timer = time.makeTimer(40, false, [&] { at << clock.elapsed(); });
        clock.start();
        timer->start();
        QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 8, 5000);
        timer->stop();
        for (int i = 0; i < 8; ++i)
            QVERIFY2(at[i] >= 40 * (i + 1), qPrintable(QString::number(at[i])));
        QVERIFY(!timer->isActive());
        QCOMPARE(timer->interval(), 40);
    }

    // A tick that comes late (the loop was busy) does not bring the next one closer: ticks
    // pace messages, and two sent too close together are answered as one block.
    void lateTickKeepsAWholePeriodToTheNext()
    {
        RealTime time;
        QElapsedTimer clock;
        QList<qint64> at;
        auto timer = time.makeTimer(100, false, [&] {
            at << clock.elapsed();
            if (at.size() == 1)
                QThread::msleep(170);  // the loop is held past the second tick's time
        });
        clock.start();
        timer->start();
        QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 4, 5000);
        timer->stop();
        // (99: the clock reads whole milliseconds, and the tick is recorded just after it
        // fires.)
        for (int i = 1; i < 4; ++i)
            QVERIFY2(at[i] - at[i - 1] >= 99, qPrintable(QString::number(at[i] - at[i - 1])));
    }

    void delayHandlesEventsPauseDoesNot()
    {
        RealTime time;
        bool handled = false;
        QTimer::singleShot(0, this, [&] { handled = true; });
        QElapsedTimer clock;
        clock.start();
        time.pause(60);
        QVERIFY(clock.elapsed() >= 60);
        QVERIFY(!handled);
        time.delay(60);
        QVERIFY(clock.elapsed() >= 120);
        QVERIFY(handled);
    }
};

TAVENRA_TEST(RealTimeTest)
#include "tst_time.moc"
