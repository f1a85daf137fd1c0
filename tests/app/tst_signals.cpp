#include "app/signals.h"
#include "support/registry.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <thread>

using namespace tavenra;

// The handler of the quit signals, inside this test's own process.
class QuitSignalHandlerTest : public QObject {
    Q_OBJECT
private slots:
    // Signals come faster than the loop reads their wake-ups: the handler never waits for
    // room in the channel (a full channel already holds a wake-up), and the code it
    // interrupted finds errno as it left it, also when the handler's write found the channel
    // full. The loop then runs the shutdown, and later signals still reach it.
    void handlerNeverBlocksAndKeepsErrno()
    {
        int calls = 0;
        app::installQuitSignals([&calls] { ++calls; });

        constexpr int Signals = 20000;  // far more one-byte wake-ups than the channel holds
        std::atomic<int> errnoChanged{0};
        std::promise<void> finished;
        std::future<void> done = finished.get_future();
        // The loop does not run meanwhile, so nothing empties the channel.
        std::thread raiser([&] {
            for (int i = 0; i < Signals; ++i) {
                errno = EDOM;
                ::raise(SIGTERM);  // handled on this thread, before raise returns
                if (errno != EDOM)
                    ++errnoChanged;
            }
            finished.set_value();
        });
        if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            raiser.detach();  // held in the handler's write: the channel blocks
            QFAIL("the signal handler waited for room in its channel");
        }
        raiser.join();
        QCOMPARE(errnoChanged.load(), 0);
        QCOMPARE(calls, 0);  // never inside the handler

        QTRY_VERIFY_WITH_TIMEOUT(calls >= 1, 5000);
        const int after = calls;
        ::raise(SIGINT);
        QTRY_COMPARE_WITH_TIMEOUT(calls, after + 1, 5000);
    }
};

TAVENRA_TEST(QuitSignalHandlerTest)
#include "tst_signals.moc"
