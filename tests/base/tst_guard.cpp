/*
 * Throws from slots and timer handlers wrapped by connectGuarded and guardedHandler, and checks
 * that the failure ends as text in a RecordingNotifier, or nowhere when the notifier is null.
 * Emitter supplies the signals; the slot and its failure callback have run by the time emit
 * returns, so results are compared at once. The timer case runs on VirtualTime, where advance
 * delivers the ticks without real waiting.
 */
#include "base/error.h"
#include "base/guard.h"
#include "support/fakes.h"
#include "support/registry.h"
#include "support/virtualtime.h"

#include <QTest>

#include <stdexcept>

using namespace tavenra;

namespace {

// Something that emits, with and without arguments.
class Emitter : public QObject {
    Q_OBJECT
signals:
    void fired();
    void carried(int value, const QString &text);
};

}  // namespace

// No exception crosses Qt: every kind of guarded connection takes a throwing slot, reports or
// drops the failure as it was asked to, and goes on working.
class GuardTest : public QObject {
    Q_OBJECT
private slots:
    void whatIsThrownIsReported_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("console error") << 0 << QStringLiteral("无法写入文件 Sys.ini");
        QTest::newRow("standard exception") << 1 << QStringLiteral("bad thing");
        QTest::newRow("anything else") << 2 << QStringLiteral("Unknown error");
    }
    void whatIsThrownIsReported()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        test::RecordingNotifier notifier;
        Emitter emitter;
        int failures = 0;
        connectGuarded(
            &emitter, &Emitter::fired, this, &notifier,
            [&] {
                if (kind == 0)
                    throw Error(QStringLiteral("无法写入文件 Sys.ini"));
                if (kind == 1)
                    throw std::runtime_error("bad thing");
                // An int carries no message and does not derive from std::exception, so a fixed
                // text has to stand in for it.
                throw 42;
            },
            [&] { ++failures; });
        emit emitter.fired();
        // The second emission shows that the first throw did not break the connection, hence two
        // messages and two failure calls.
        emit emitter.fired();
        QCOMPARE(notifier.errors, (QStringList{message, message}));
        QCOMPARE(failures, 2);
    }

    void argumentsReachTheSlot()
    {
        test::RecordingNotifier notifier;
        Emitter emitter;
        QString got;
        connectGuarded(&emitter, &Emitter::carried, this, &notifier,
                       [&](int value, const QString &text) {
                           // Stored before the throw, so the negative value also reaches the slot
                           // in full; 7 and "x" give "x7".
                           got = text + QString::number(value);
                           if (value < 0)
                               throw Error(QStringLiteral("negative"));
                       });
        emit emitter.carried(7, QStringLiteral("x"));
        QCOMPARE(got, QStringLiteral("x7"));
        QVERIFY(notifier.errors.isEmpty());
        emit emitter.carried(-1, QStringLiteral("y"));
        QCOMPARE(notifier.errors, QStringList{QStringLiteral("negative")});
    }

    // A received datagram's failure is dropped without a word.
    void silentConnectionDropsTheFailure()
    {
        Emitter emitter;
        int calls = 0;
        // With a null notifier the call count is the only evidence: an exception escaping the
        // first emit would end the test before the second.
        connectGuarded(&emitter, &Emitter::fired, this, nullptr, [&] {
            ++calls;
            throw Error(QStringLiteral("dropped"));
        });
        emit emitter.fired();
        emit emitter.fired();
        QCOMPARE(calls, 2);
    }

    // A timer's handler: a failure is reported and may stop the timer; the silent kind goes
    // on with the next tick.
    void timerHandlers()
    {
        test::VirtualTime time;
        test::RecordingNotifier notifier;
        int ticks = 0;
        // Declared ahead of its assignment because the failure callback captures it by reference.
        // The pointer is filled by the time a tick can run that callback, since the timer starts
        // later.
        std::unique_ptr<Timer> stopping;
        stopping = time.makeTimer(100, false,
                                  guardedHandler(
                                      &notifier,
                                      [&] {
                                          ++ticks;
                                          throw Error(QStringLiteral("send failed"));
                                      },
                                      [&] { stopping->stop(); }));
        int silentTicks = 0;
        auto silent = time.makeTimer(100, false, guardedHandler(nullptr, [&] {
                                         ++silentTicks;
                                         throw Error(QStringLiteral("read failed"));
                                     }));
        stopping->start();
        silent->start();
        // Ticks fall at 100, 200, 300, 400 and 500 ms, the last one included. The first timer
        // throws at 100 and is stopped by its callback, so it counts 1; the silent one throws each
        // time and still counts 5.
        time.advance(500);
        QCOMPARE(ticks, 1);
        QVERIFY(!stopping->isActive());
        QCOMPARE(notifier.errors, QStringList{QStringLiteral("send failed")});
        QCOMPARE(silentTicks, 5);
        QVERIFY(silent->isActive());
    }
};

TAVENRA_TEST(GuardTest)
#include "tst_guard.moc"
