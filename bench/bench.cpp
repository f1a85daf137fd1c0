// Figures of this machine beside their goals: throughput of the receive path, the costly
// steps of the console with 256 units, start-up, memory, and the accuracy of the protocol's
// pacing on the real clock. Run by hand; the table at the end marks a figure that misses.
#include "app/console.h"
#include "app/wiring.h"
#include "base/error.h"
#include "flood.h"
#include "goals.h"
#include "link/qtudptransport.h"
#include "participants/participantlist.h"
#include "participants/password.h"
#include "records/reader.h"
#include "records/recorder.h"
#include "records/sealkey.h"
#include "reports/export.h"
#include "support/consolerig.h"
#include "support/controls.h"
#include "support/corerig.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "support/simprocess.h"
#include "ui/conferencepage.h"
#include "ui/logindialog.h"
#include "ui/mainwindow.h"
#include "ui/projectionwindow.h"
#include "ui/recordswindow.h"
#include "ui/seatitem.h"
#include "ui/seatplanview.h"
#include "ui/speakerswindow.h"
#include "ui/votingpage.h"
#include "voting/vote.h"

#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace tavenra;
using bench::median;
using bench::report;
using bench::residentKiB;
using conference::SpeakingTime;

namespace {

// CPU time of this process, or of this thread, in seconds: what the console itself spends,
// whatever else the machine runs.
double cpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    // Whole seconds and nanoseconds are added as one double: 2 s and 500000000 ns give 2.5. The
    // origin of a CPU clock means nothing by itself, so callers subtract two readings, and both
    // must come from the same clock.
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The same in milliseconds, for the whole process (every thread).
double processCpuMs() { return cpuSeconds() * 1e3; }

// Blocks as the central unit sends them, in the mix of a busy meeting.
QList<QByteArray> mixedBlocks(int n)
{
    // The constant seed makes each call with the same n return the same blocks, so figures from
    // two runs of the benchmark compare the same work.
    QRandomGenerator dice(3);
    QList<QByteArray> blocks;
    for (int i = 0; i < n; ++i) {
        const char a = char(dice.bounded(256));
        // Of each six blocks three are FD EF reports, one is a B2 answer, and two are constant BE
        // and FE blocks. For n = 100000 that gives 50001, 16667, 16666 and 16666.
        switch (i % 6) {
        case 0:
        case 1:
        case 2:
            // The length 2 is given because the literal holds raw bytes. bounded() excludes its
            // limit, so the last byte is 0 to 3 here, and 1 to 3 in the B2 answer below.
            blocks << QByteArray("\xFD\xEF", 2) + a + char(dice.bounded(4));
            break;
        case 3:
            blocks << QByteArray(1, char(0xB2)) + a + char(0x0A) + char(1 + dice.bounded(3));
            break;
        case 4:
            blocks << QByteArray::fromHex("BE0302010001020300");
            break;
        default:
            blocks << QByteArray::fromHex("FE180C0A0101010104040000FF");
        }
    }
    return blocks;
}

// Times when windows of the start-up are shown.
class ShowWatch : public QObject {
public:
    // The owner starts this clock before the windows can appear; all three times below are
    // milliseconds on it. A value of -1 means not seen yet, which the start-up test relies on when
    // it waits for loginShown >= 0.
    QElapsedTimer clock;
    qint64 splashShown = -1, splashGone = -1, loginShown = -1;

protected:
    // Installed on the application, this sees the events of every object, so it asks for the class
    // by name and keeps just the first Show of each window. It returns false, so that each event
    // still reaches its receiver.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (object->inherits("tavenra::ui::Splash") && splashShown < 0) {
                splashShown = clock.elapsed();
                // The splash counts as gone when it is destroyed, not when it is hidden. Naming
                // this object as the context drops the connection if the watch goes first, so the
                // lambda cannot write into a dead watch.
                connect(object, &QObject::destroyed, this,
                        [this] { splashGone = clock.elapsed(); });
            } else if (object->inherits("tavenra::ui::LoginDialog") && loginShown < 0) {
                loginShown = clock.elapsed();
            }
        }
        return false;
    }
};

// Counts the paints of the widgets it watches: an answer is drawn once every view it changed
// has painted.
class PaintWatch : public QObject {
public:
    // The watched widgets are held as raw pointers and used again in the destructor, so they must
    // outlive the watch. Name each widget once: painted_ takes a widget one time only, and a list
    // with a duplicate could never reach its full count.
    explicit PaintWatch(QList<QWidget *> watched) : watched_(std::move(watched))
    {
        for (QWidget *w : watched_)
            w->installEventFilter(this);
    }
    ~PaintWatch() override
    {
        for (QWidget *w : watched_)
            w->removeEventFilter(this);
    }
    // Call this before each measured action; paints noted earlier would otherwise make
    // allPainted() true at once.
    void reset() { painted_.clear(); }
    bool allPainted() const { return painted_.size() == qsizetype(watched_.size()); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The filter runs just before the widget handles its paint event. A caller that checks
        // allPainted() after processEvents() returns still measures the finished paint, because
        // the event has been delivered in full by then. Further paints of the same widget are not
        // counted.
        if (event->type() == QEvent::Paint && !painted_.contains(object))
            painted_ << object;
        return false;
    }

private:
    QList<QWidget *> watched_;
    // Used for comparison only; these pointers are not dereferenced.
    QList<QObject *> painted_;
};

// How late a precise 10 ms timer fires while something else keeps the loop busy.
class LagWatch : public QObject {
public:
    // Each tick measures the time since the one before: a tick 37 ms after its predecessor gives a
    // lag of 27. The first tick only starts the clock, so let the loop turn for a moment before
    // the load begins. A delay is noted at the tick that follows it, so the loop must also turn
    // once afterwards.
    LagWatch()
    {
        // A coarse timer may be off by about five percent of its interval; the precise type keeps
        // that out of the lag.
        ticker_.setTimerType(Qt::PreciseTimer);
        connect(&ticker_, &QTimer::timeout, this, [this] {
            if (since_.isValid())
                worst = qMax(worst, since_.elapsed() - 10);
            since_.start();
        });
        ticker_.start(10);
    }
    // Starting at 0 and only ever raised, so a tick that comes early, say after 9 ms, does not
    // lower it.
    qint64 worst = 0;

private:
    QTimer ticker_;
    QElapsedTimer since_;
};

// Simulator arguments for the tests that run the whole console; the address range 0-255 covers the
// 256 units whose panels, checks and votes they measure.
test::ConsoleRig::Options units256()
{
    test::ConsoleRig::Options options;
    options.simArguments = {QStringLiteral("--units"), QStringLiteral("0-255:C0")};
    return options;
}

}  // namespace

// Each private slot is one measurement, run by Qt Test, which builds its own rig and passes its
// figures to report(). A QVERIFY or QCOMPARE that fails leaves the slot at once, so the figures
// after it do not reach the table. Times are read before the checks and reports that follow them,
// to keep those out of the figure.
class Bench : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, after the last measurement, when the figures have been gathered.
    // The flush pushes the table out even when stdout is redirected and therefore buffered.
    void cleanupTestCase()
    {
        std::printf("\n%s\n", qPrintable(bench::table()));
        std::fflush(stdout);
    }

    void receivePathThroughput()
    {
        test::CoreRig rig;
        // The counter is an int, because a quint8 would wrap from 255 to 0 and the loop would not
        // end. The same list is built in the other tests that need a full panel.
        std::vector<quint8> all(256);
        for (int a = 0; a < 256; ++a)
            all[size_t(a)] = quint8(a);
        // All 256 addresses are put on the panel first, since mixedBlocks() draws its addresses
        // from the whole range of a byte.
        rig->micPanel().restore(all);
        // Made before the clock starts, so that drawing and allocating the blocks is not counted
        // as receiving them.
        const QList<QByteArray> blocks = mixedBlocks(100000);
        QElapsedTimer clock;
        clock.start();
        for (const QByteArray &block : blocks)
            rig.receive(block);
        const qint64 ns = clock.nsecsElapsed();
        // A rate from nanoseconds: 100000 blocks in 80 ms are 100000 * 1e9 / 8e7 = 1.25 million a
        // second, against a goal of one million.
        report(QStringLiteral("receive path, mixed blocks through Core"),
               blocks.size() * 1e9 / double(ns), QStringLiteral("blocks/s"), 1e6, false);

        const QByteArray payload = QByteArray::fromHex("180B01010101040400");
        clock.restart();
        for (int i = 0; i < 100000; ++i)
            rig->link().sendFrame(payload);
        report(QStringLiteral("framing, sendFrame to the serial transport"),
               100000 * 1e9 / double(clock.nsecsElapsed()), QStringLiteral("frames/s"), 1e6, false);
    }

    void checkListOf256Units()
    {
        test::CoreRig rig;
        rig->participantDb().open();
        rig->unitCheck().start();
        // Every third address answers C1 and the rest C0: 86 units (0, 3, up to 255) against 170.
        // The list to be processed is thus complete and mixed before the first run.
        for (int a = 0; a < 256; ++a)
            rig->micPanel().unitAnswered(quint8(a), 0, a % 3 ? 0xC0 : 0xC1);
        std::vector<double> ms;
        // Seven runs, so that one run slowed by the disk does not move the median. The processed
        // list is forgotten before each clock starts, which keeps that step out of the figure and
        // lets each run begin alike.
        for (int run = 0; run < 7; ++run) {
            rig->participantDb().forgetProcessedList();
            QElapsedTimer clock;
            clock.start();
            rig->participantDb().processOnlineList();
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        report(QStringLiteral("online list processed for 256 units (one transaction), median"),
               median(ms), QStringLiteral("ms"), 100);
    }

    // A stored online list of 40 000 items (damaged or crafted): the start-up restores each
    // unit once.
    void restoreOfAHugeOnlineList()
    {
        // One leading 0 and 40000 more items. As 7 and 256 share no factor, each stretch of 256
        // items names every address once, beginning 3, 10, 17, so the list is almost wholly
        // repeats.
        QByteArray micOL = "0";
        for (int i = 0; i < 40000; ++i)
            micOL += ',' + QByteArray::number((i * 7 + 3) % 256);
        test::CoreRig::Options options;
        options.serialOpen = false;
        options.sysIni = "[Online]\r\nMicOL=" + micOL + "\r\n";
        test::CoreRig rig(options);
        QElapsedTimer clock;
        clock.start();
        // The start-up runs inside the check and inside the timed span. If it returns false the
        // test ends here with no figure.
        QVERIFY(rig->startUp());
        report(QStringLiteral("start-up with a 40 000-item MicOL (clock virtual, database real)"),
               clock.nsecsElapsed() / 1e6, QStringLiteral("ms"), 500);
        // 40001 items must leave 256 buttons: an address that comes again adds no second one.
        QCOMPARE(rig->micPanel().buttonCount(), 256);
    }

    // The login's derivations: a check of the form new hashes take, the window's loop while
    // an earlier form is checked and replaced, and the costs at the caps a stored value may
    // ask for (each meant to be about a second here).
    void loginCheck()
    {
        // The time from handing over the entry until the login reports its result. The wait ends
        // at a signal emitted after it has begun, so it depends on the answer arriving through the
        // event loop. After 60 s it gives up and the time so far is returned, which stands out in
        // the table.
        const auto timeOneCheck = [](participants::Login &login, const QString &entry) {
            QSignalSpy done(&login, &participants::Login::checked);
            QElapsedTimer clock;
            clock.start();
            login.check(entry);
            done.wait(60000);
            return clock.nsecsElapsed() / 1e6;
        };
        {
            // The hash is worked out and put in the settings before the rig is made, so the costly
            // derivation for storing it is not part of any figure.
            const QString hash = participants::hashPassword(QStringLiteral("pw"));
            test::CoreRig::Options options;
            options.sysIni = "[Data]\r\nPass=" + hash.toLatin1() + "\r\n";
            test::CoreRig rig(options);
            std::vector<double> ms;
            // Nine checks, five with a wrong entry (even i) and four with the right one. Both have
            // to derive a hash before they can be told apart, so one median serves for both.
            for (int i = 0; i < 9; ++i)
                ms.push_back(timeOneCheck(rig->login(),
                                          i % 2 ? QStringLiteral("pw") : QStringLiteral("wrong")));
            report(QStringLiteral("login check, Argon2id m=19 MiB t=2 p=1, median"), median(ms),
                   QStringLiteral("ms"), 200);
        }
        {
            // What froze the window before: PBKDF2 at 600000 rounds, matched and replaced.
            const QString hash =
                participants::hashPasswordPbkdf2(QStringLiteral("pw"), QByteArray(16, 'x'), 600000);
            // Made with a constant salt of 16 bytes and the older form's rounds, so that the login
            // finds a stored value that it has to check and then replace.
            test::CoreRig::Options options;
            options.sysIni = "[Data]\r\nPass=" + hash.toLatin1() + "\r\n";
            test::CoreRig rig(options);
            LagWatch lag;
            // Gives the lag ticker time for its first ticks. With no earlier tick to measure from,
            // a loop blocked straight away would go unnoticed.
            QTest::qWait(50);
            // Measured once, not as a median: a match replaces the stored form, so a second check
            // on this rig would time Argon2id instead.
            const double ms = timeOneCheck(rig->login(), QStringLiteral("pw"));
            report(QStringLiteral("login with PBKDF2 600000 rounds, replaced by Argon2id"), ms,
                   QStringLiteral("ms"));
            report(QStringLiteral("worst event-loop lag during that login"), double(lag.worst),
                   QStringLiteral("ms"), 100);
        }
        // The processor time of the check: what the machine needs for it, whatever else the
        // shared machine runs meanwhile.
        const auto timeMatch = [](const QString &stored) {
            // The thread's own clock is enough because passwordMatches() is called directly here,
            // not through the login. Work done on another thread would not be counted.
            const auto cpuMs = [] {
                timespec t;
                ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
                return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
            };
            const double start = cpuMs();
            // The result is dropped; only the cost matters. The entry does not need to match,
            // since a derived hash must be complete before it can be compared.
            participants::passwordMatches(QStringLiteral("x"), stored);
            return cpuMs() - start;
        };
        // Constant parts for the Argon2id strings built below. They only have to give those
        // strings an accepted form; no entry is expected to match them.
        const QString salt = QStringLiteral("c29tZXNhbHRzb21lc2FsdA");
        const QString hash = QStringLiteral("nf65EOgLrQMR/uIPnA4rEsF5h7TKyQwu9U1bMCHGi/4");
        report(QStringLiteral("check at the PBKDF2 cap, %1 rounds, processor time")
                   .arg(participants::MaxPbkdf2Iterations),
               timeMatch(participants::hashPasswordPbkdf2(QStringLiteral("pw"), "0123456789abcdef",
                                                          participants::MaxPbkdf2Iterations)),
               QStringLiteral("ms"));
        const quint32 maxMemory = participants::MaxArgon2MemoryKiB;
        // Work is memory times passes, so the cap can be reached in two ways: the most memory with
        // few passes, or the memory of new hashes with many. Both are timed because equal work
        // need not take equal time. The integer division rounds down, which keeps each product at
        // or below the cap.
        const quint32 passesAtNewMemory =
            quint32(participants::MaxArgon2Work / participants::NewHashCost.memoryKiB);
        for (const auto &[m, t] :
             {std::pair{maxMemory, quint32(participants::MaxArgon2Work / maxMemory)},
              std::pair{participants::NewHashCost.memoryKiB, passesAtNewMemory}}) {
            const QString stored =
                QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$%3$%4").arg(m).arg(t).arg(salt, hash);
            // Checked before timing, because a string that is not taken as Argon2id could be
            // turned down without any derivation, and its short time would look like a good
            // figure.
            QVERIFY(participants::storedForm(stored) == participants::StoredForm::Argon2id);
            // The memory parameter is in KiB, as Argon2 strings give it; dividing by 1024 turns it
            // into MiB for the label.
            report(QStringLiteral("check at the Argon2id cap, m=%1 MiB t=%2, processor time")
                       .arg(m / 1024)
                       .arg(t),
                   timeMatch(stored), QStringLiteral("ms"));
        }
    }

    // A participant list of 256 rows, all six columns: read, checked and written in one
    // transaction, as the import runs it.
    void listImportOf256Rows()
    {
        test::CoreRig rig;
        rig->participantDb().open();
        std::vector<double> ms;
        for (int run = 0; run < 7; ++run) {
            // The list begins with a UTF-8 byte order mark and ends its lines with CR LF. The run
            // number goes into the name and the remark, so each import brings values that differ
            // from those of the run before. The remark is quoted because it holds a comma.
            QByteArray csv("\xEF\xBB\xBF话筒地址,姓名,身份,单位,职务,备注\r\n");
            for (int a = 0; a < 256; ++a)
                csv += QStringLiteral("%1,代表 %1 号 %2,代表,第 %1 代表团,团员,\"备注, %2\"\r\n")
                           .arg(a)
                           .arg(run)
                           .toUtf8();
            QElapsedTimer clock;
            clock.start();
            // Reading and importing are timed together, from bytes in memory, so no file access is
            // part of this figure.
            const participants::ParticipantList list =
                participants::readParticipantList(csv, rig->language());
            rig->participantDb().importList(list, QStringLiteral("mt1"));
            ms.push_back(clock.nsecsElapsed() / 1e6);
            // Asserted after the time is taken. It makes sure that the 256 rows were an acceptable
            // list and that the figure is not that of a refusal.
            QVERIFY(list.importable());
        }
        report(QStringLiteral("import of a 256-row list (read, check, one transaction), median"),
               median(ms), QStringLiteral("ms"), 100);
    }

    // What is no list: a file over the limit is refused after reading just past it; a file at
    // the limit of nothing but faulty rows is read and checked for the preview.
    void listFilesAtTheLimit()
    {
        QTemporaryDir dir;
        const LanguageState language;
        const QString large = dir.filePath(QStringLiteral("large.csv"));
        const QString full = dir.filePath(QStringLiteral("full.csv"));
        {
            // The braces matter: both files are closed, and their buffers written out, when they
            // go out of scope, before the first read below.
            QFile out(large);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(2 * participants::MaxListBytes, '\n'));
            QFile list(full);
            QVERIFY(list.open(QIODevice::WriteOnly));
            QByteArray csv("话筒地址,姓名\n");
            // A row is 5 bytes, and one is added only while 6 still fit, so the file ends 1 to 5
            // bytes short of the limit and is never over it. Address 300 lies outside 0 to 255 and
            // the name is empty, so each row is faulty.
            while (csv.size() + 6 <= participants::MaxListBytes)
                csv += "300,\n";
            list.write(csv);
        }
        std::vector<double> refused;
        std::vector<double> checked;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer clock;
            clock.start();
            try {
                // Must throw. If it returns, QFAIL ends the test. The time taken includes throwing
                // and catching the error.
                participants::readParticipantListFile(large, language);
                QFAIL("a file over the limit was taken");
            } catch (const Error &) {
            }
            refused.push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            const participants::ParticipantList list =
                participants::readParticipantListFile(full, language);
            checked.push_back(clock.nsecsElapsed() / 1e6);
            // The file is within the limit, so reading it does not throw; its faults show in the
            // list, which must not be importable.
            QVERIFY(!list.importable());
        }
        report(QStringLiteral("a 2 MiB file refused as a list, median"), median(refused),
               QStringLiteral("ms"), 100);
        report(QStringLiteral("a 1 MiB list of faulty rows read and checked, median"),
               median(checked), QStringLiteral("ms"), 1000);
    }

    // 256 open microphones on the conference page on screen: one tick of the speaking time,
    // the buttons' times and colours updated and painted.
    void speakingTimeTickOf256()
    {
        test::CoreRig::Options options;
        // A limit of 120 s, which the tick loop below uses again as 120; change both together.
        options.sysIni = "[Rules]\r\nSpeechLimit=120\r\n";
        test::CoreRig rig(options);
        // The page is given the rig's own directory, so the picture is copied there before the
        // page is made.
        QDir().mkpath(rig.appDir() + QStringLiteral("BMP"));
        QFile::copy(QStringLiteral(TAVENRA_APPDIR "/BMP/1.bmp"),
                    rig.appDir() + QStringLiteral("BMP/1.bmp"));
        ui::ConferencePage page(rig->language(), rig->AppDir(), rig->micPanel(),
                                rig->speakingTime(), rig.notifier);
        page.resize(1057, 625);
        page.show();
        // A window that is not exposed gets no paint events, and the ticks would then be timed
        // without their painting.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        std::vector<quint8> all(256);
        for (int a = 0; a < 256; ++a)
            all[size_t(a)] = quint8(a);
        rig->micPanel().restore(all);
        // Opens each microphone by a report with status 1. The virtual clock stands still
        // meanwhile, so all 256 speaking times begin together, and the loop turn after it takes
        // the first paint out of the ticks.
        for (int a = 0; a < 256; ++a)
            rig.receive(QByteArray::fromHex("FDEF") + char(a) + char(1));
        QCoreApplication::processEvents();
        QCOMPARE(int(rig->speakingTime().speakers().size()), 256);

        // The ticks that reach the warning (96 s) and the limit (120 s) restyle every button.
        std::vector<double> ms;
        double turning = 0;
        QElapsedTimer clock;
        // 150 ticks carry the speakers past the warning and the limit, as the check of the level
        // after the loop confirms. The median shows an ordinary tick; the few that restyle the
        // buttons would vanish in it, so their maximum is kept apart.
        for (int t = 0; t < 150; ++t) {
            clock.restart();
            rig.time.advance(SpeakingTime::TickMs);
            QCoreApplication::processEvents();
            ms.push_back(clock.nsecsElapsed() / 1e6);
            // Unit 255 speaks for all, since they were opened at the same virtual time. The
            // warning falls at 120 - 24 = 96 s.
            const int seconds = rig->speakingTime().seconds(255);
            if (seconds == 120 - SpeakingTime::warningSecondsOf(120) || seconds == 120)
                turning = qMax(turning, ms.back());
        }
        QCOMPARE(rig->speakingTime().level(255), SpeakingTime::Level::Over);
        report(QStringLiteral("speaking time, one tick, 256 open microphones on screen, median"),
               median(ms), QStringLiteral("ms"), 2);
        report(QStringLiteral("speaking time, the tick that turns 256 buttons amber or red"),
               turning, QStringLiteral("ms"), 2);
    }

    // The seat plan of 256 seats, all placed and named, over a photograph of the room: the
    // plan view opened from the buttons (the scene made, the names read, the picture decoded,
    // painted), and bursts of 256 status reports, every microphone changing, until painted.
    void seatPlanOf256()
    {
        // Five runs with a fresh rig give five openings and, at 20 bursts each, 100 burst times. A
        // fresh rig means that the names are read and the picture decoded anew for each opening.
        std::vector<double> opened;
        std::vector<double> bursts;
        for (int run = 0; run < 5; ++run) {
            test::CoreRig rig;
            rig->participantDb().open();
            {
                // The scope ends the use of the query and the connection handle before the plan is
                // built. One transaction around the 256 updates costs one commit instead of 256.
                QSqlDatabase db =
                    QSqlDatabase::database(participants::ParticipantDb::ConnectionName);
                db.transaction();
                QSqlQuery name(db);
                name.prepare(QStringLiteral("update mt1 set 姓名 = ? where 话筒地址 = ?"));
                for (int a = 0; a < 256; ++a) {
                    // Values are bound by position: the name for the first question mark, the
                    // address for the second.
                    name.addBindValue(QStringLiteral("代表%1号").arg(a));
                    name.addBindValue(a);
                    name.exec();
                }
                db.commit();
            }
            // A 1920 × 1080 photograph's worth of JPEG.
            QImage room(1920, 1080, QImage::Format_RGB32);
            // The same seed gives the same picture in each run. The 400 coloured rectangles give
            // it detail; a plain area would compress to very little and be decoded too cheaply.
            QRandomGenerator dice(7);
            QPainter painter(&room);
            for (int i = 0; i < 400; ++i)
                painter.fillRect(QRect(dice.bounded(1920), dice.bounded(1080),
                                       40 + dice.bounded(300), 20 + dice.bounded(200)),
                                 QColor::fromRgb(dice.generate()));
            painter.end();
            QVERIFY(room.save(rig.file(QStringLiteral("room.jpg")), "JPEG", 85));
            std::vector<quint8> units(256);
            std::vector<int> addresses(256);
            for (int a = 0; a < 256; ++a) {
                units[size_t(a)] = quint8(a);
                addresses[size_t(a)] = a;
            }
            rig->micPanel().restore(units);
            conference::SeatPlan plan;
            plan.seats = conference::inRows(addresses, {0, 0}, 16);
            plan.background = QStringLiteral("room.jpg");
            rig->seatPlans().change(plan);

            ui::ConferencePage page(rig->language(), rig->AppDir(), rig->micPanel(),
                                    rig->speakingTime(), rig.notifier);
            // The page is the parent and deletes the view, so the raw pointer stays valid until
            // the end of this run.
            auto *view = new ui::SeatPlanView(app::seatPlanSources(rig.core(), rig.notifier),
                                              rig->seatPlans(), &page);
            app::wireSeatPlan(rig.core(), rig.notifier, page, *view);
            page.resize(1057, 625);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // Lets the paints of the first showing finish, so that none of them is taken for the
            // opening of the plan.
            QTest::qWait(50);
            // A graphics view paints on its viewport, so that is the widget to watch; the view
            // itself would not get the paint events.
            PaintWatch painted(
                {test::control<QGraphicsView>(&page, "SeatPlanGraphics")->viewport()});
            QElapsedTimer clock;
            clock.start();
            test::control<QPushButton>(&page, "SeatPlanButton")->click();
            // Turns the loop until the plan has painted. The limit of 5 s keeps a plan that does
            // not paint from hanging the run; the time would then appear as 5000 ms or more.
            while (!painted.allPainted() && clock.elapsed() < 5000)
                QCoreApplication::processEvents();
            opened.push_back(clock.nsecsElapsed() / 1e6);
            // The last seat's name and the background show that the opening really read the names
            // and loaded the picture.
            QCOMPARE(view->scene().seat(255)->look().name, QStringLiteral("代表255号"));
            QVERIFY(view->scene().hasBackground());

            QTest::qWait(50);
            for (int burst = 0; burst < 20; ++burst) {
                painted.reset();
                clock.restart();
                // Even bursts send status 1 and odd ones 0, so each burst turns every microphone
                // over; sending the same status twice would leave nothing to draw. All 256 reports
                // are received before the loop turns, so their updates can be painted together.
                for (int a = 0; a < 256; ++a)
                    rig.receive(QByteArray::fromHex("FDEF") + char(a) + char(1 - burst % 2));
                while (!painted.allPainted() && clock.elapsed() < 5000)
                    QCoreApplication::processEvents();
                bursts.push_back(clock.nsecsElapsed() / 1e6);
                // Seat 128 stands for the burst: open after an even one, closed after an odd one.
                QCOMPARE(view->scene().seat(128)->look().open, burst % 2 == 0);
            }
        }
        report(
            QStringLiteral("seat plan, 256 seats and a picture: the plan view opened and painted, "
                           "median"),
            median(opened), QStringLiteral("ms"), 100);
        report(QStringLiteral("seat plan, 256 status reports (every microphone changing) until "
                              "painted, median"),
               median(bursts), QStringLiteral("ms"), 16);
        report(QStringLiteral("  the same, slowest of %1").arg(bursts.size()),
               *std::max_element(bursts.begin(), bursts.end()), QStringLiteral("ms"), 16);
    }

    // The whole console against the simulator with 256 units: start-up, idle memory, the
    // 256-button panel, the loop under a burst of reports, and vote answers in both views.
    void consoleStartUpAndPanel()
    {
        test::ConsoleRig rig(units256());
        QVERIFY(rig.valid());
        ShowWatch watch;
        // In place before the start, or the showing of the splash could be missed.
        qApp->installEventFilter(&watch);
        watch.clock.start();
        rig.start();
        QTRY_VERIFY_WITH_TIMEOUT(watch.loginShown >= 0, 5000);
        // An application filter runs for each event, so it is taken off before the later
        // measurements.
        qApp->removeEventFilter(&watch);
        report(QStringLiteral("start-up: console created to splash shown"),
               double(watch.splashShown), QStringLiteral("ms"), 300);
        // With the splash shown at 200 ms and gone at 4900, the figure is 300: only what goes
        // beyond the 4400 ms is counted.
        report(QStringLiteral("start-up: splash shown to search end, beyond the 4400 ms ordered"),
               double(watch.splashGone - watch.splashShown - 4400), QStringLiteral("ms"), 600);
        report(QStringLiteral("start-up: search end to login dialog"),
               double(watch.loginShown - watch.splashGone), QStringLiteral("ms"), 600);
        rig.console->loginDialog()->hide();
        // A second of turning the loop lets the work of the start-up settle before memory is read.
        QTest::qWait(1000);
        report(QStringLiteral("idle memory (RSS) after login"), residentKiB() / 1024.0,
               QStringLiteral("MB"), 120);

        core::Core &core = rig.core();
        std::vector<quint8> all(256);
        for (int a = 0; a < 256; ++a)
            all[size_t(a)] = quint8(a);
        QElapsedTimer clock;
        clock.start();
        core.micPanel().restore(all);
        QCoreApplication::processEvents();
        report(QStringLiteral("creating a 256-button panel"), clock.nsecsElapsed() / 1e6,
               QStringLiteral("ms"), 300);
        QCOMPARE(rig.console->conferencePage()->findChildren<ui::MicButton *>().size(), 256);

        {
            // 1000 status reports posted at once, as a busy chain may send them.
            LagWatch lag;
            QTest::qWait(50);
            // Each timer holds its own copy of a block and fires from the event loop, so the
            // reports compete with painting and the lag ticker as real input would. As 256 is
            // even, a unit gets the same status each time: unit 3 gets 1 at i = 3, 259, 515 and
            // 771.
            for (int i = 0; i < 1000; ++i) {
                const QByteArray block = QByteArray::fromHex("FDEF") + char(i % 256) + char(i % 2);
                QTimer::singleShot(0, &core, [&core, block] { core.link().receiveSerial(block); });
            }
            QTest::qWait(400);
            report(QStringLiteral("worst event-loop lag, 1000 status reports at once"),
                   double(lag.worst), QStringLiteral("ms"), 100);
        }

        // One vote answer with 256 units, the chosen chart redrawn in both views on screen:
        // the voting page in front and the projection window shown. An answer counts until
        // the chart of each view has painted it (the paint comes a turn or two of the loop
        // after the answer), so both modes are measured alike.
        test::control<QTabWidget>(rig.console->mainWindow(), "PageControl1")->setVisible(true);
        // The voting page must be in front: a chart on a hidden tab is not painted, and each
        // answer would wait out its limit of a second.
        test::control<QTabWidget>(rig.console->mainWindow(), "PageControl1")->setCurrentIndex(3);
        // This call toggles. It is made here to show the projection and again after the
        // measurement to hide it.
        rig.console->projection()->showOrHide();
        QTest::qWait(200);
        const QWidget *page = rig.console->votingPage();
        const QWidget *projected = rig.console->projection();
        // Both windows name their charts alike, Chart1 for the pie and Chart2 for the bars, so the
        // window given decides which one is found.
        const auto chart = [](const QWidget *window, const char *name) {
            return test::control<QChartView>(window, name)->viewport();
        };
        for (const bool pie : {true, false}) {
            if (pie)
                core.vote().pieMode();
            else
                core.vote().barMode();
            // The change of chart paints too; waiting here, before the watch is made, keeps those
            // paints out of the first answer.
            QTest::qWait(200);
            PaintWatch painted(
                pie ? QList<QWidget *>{chart(page, "Chart1"), chart(projected, "Chart1")}
                    : QList<QWidget *>{chart(page, "Chart2"), chart(projected, "Chart2")});
            std::vector<double> ms;
            std::vector<double> handled;
            std::vector<double> cpu;
            int unpainted = 0;
            // 200 answers from 256 units, so no unit answers twice within a mode. In the second
            // mode the same units answer again with the key moved on by one: unit 4 gives 1 + 4 %
            // 3 = 2 for the pie and 1 + 5 % 3 = 3 for the bars.
            for (int i = 0; i < 200; ++i) {
                painted.reset();
                const double cpuBefore = processCpuMs();
                clock.restart();
                // Every answer changes a vote: the same unit answering the same key again
                // changes nothing, and nothing would be drawn.
                core.link().receiveSerial(QByteArray::fromHex("B2") + char(i % 256) + char(0x0A) +
                                          char(1 + (i + (pie ? 0 : 1)) % 3));
                // Taken before the loop turns, so this is the handling of the answer alone; the
                // time after the wait adds the painting.
                handled.push_back(clock.nsecsElapsed() / 1e6);
                while (!painted.allPainted() && clock.elapsed() < 1000)
                    QCoreApplication::processEvents();
                ms.push_back(clock.nsecsElapsed() / 1e6);
                cpu.push_back(processCpuMs() - cpuBefore);
                unpainted += painted.allPainted() ? 0 : 1;
            }
            // An answer that did not paint within a second would put its limit among the times, so
            // a single one fails the test before any figure is reported.
            QCOMPARE(unpainted, 0);
            report(
                pie ? QStringLiteral("one vote answer, 256 units, both views painted, pie, median")
                    : QStringLiteral("one vote answer, 256 units, both views painted, bar, median"),
                median(ms), QStringLiteral("ms"), 0.5);
            report(pie ? QStringLiteral("the same, processor time of all threads, pie, median")
                       : QStringLiteral("the same, processor time of all threads, bar, median"),
                   median(cpu), QStringLiteral("ms"), 0);
            // Of which the answer itself, until the charts have taken it (the rest is paint).
            report(pie ? QStringLiteral("of which the answer handled, pie, median")
                       : QStringLiteral("of which the answer handled, bar, median"),
                   median(handled), QStringLiteral("ms"), 0, false);
        }
        rig.console->projection()->showOrHide();
        rig.console->mainWindow()->close();
    }

    // The check of all 256 addresses, paced by its timer, answered by the simulator.
    void checkPacing()
    {
        test::ConsoleRig rig(units256());
        QVERIFY(rig.valid());
        rig.start();
        rig.console->loginDialog()->hide();
        core::Core &core = rig.core();
        QElapsedTimer clock;
        clock.start();
        core.unitCheck().start();
        // Mode 3 is the state in which the check runs, and leaving it ends the loop. The loop
        // polls without sleeping, so the check's timer is served promptly. The limit of 60 s
        // stands well above the nominal 38.55 s.
        while (core.unitCheck().CheckMode() == 3 && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = clock.nsecsElapsed() / 1e6;
        // The deviation in percent of the nominal time: 38900 ms is 350 ms over, about 0.9 percent
        // and within the goal of 1. A check that ends early gives a negative figure.
        report(QStringLiteral("full check of 256 addresses, beyond 38550 ms nominal"),
               (ms - 38550) * 100 / 38550, QStringLiteral("%"), 1);
        report(QStringLiteral("units found by the full check"),
               double(core.micPanel().state().MicCount), QStringLiteral("of 256"), 256, false);
        rig.console->mainWindow()->close();
    }

    // The collection walk of 256 units, 200 ms apart.
    void voteCollectionPacing()
    {
        test::ConsoleRig rig(units256());
        QVERIFY(rig.valid());
        rig.start();
        rig.console->loginDialog()->hide();
        core::Core &core = rig.core();
        std::vector<quint8> all(256);
        for (int a = 0; a < 256; ++a)
            all[size_t(a)] = quint8(a);
        core.micPanel().restore(all);
        core.vote().start(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("b"),
                          QStringLiteral("c"), 2);
        // Collecting does not begin with the start of the vote, so the test waits for it before
        // starting the clock; the figure then holds the walk alone.
        QTRY_VERIFY_WITH_TIMEOUT(core.vote().collecting(), 5000);
        QElapsedTimer clock;
        clock.start();
        while (core.vote().collecting() && clock.elapsed() < 70000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = clock.nsecsElapsed() / 1e6;
        // 256 units at 200 ms make 51200 ms, so one percent is 512 ms. A walk still going at the
        // limit of 70 s would show about 37 percent.
        report(QStringLiteral("vote collection of 256 units, beyond 51200 ms nominal"),
               (ms - 51200) * 100 / 51200, QStringLiteral("%"), 1);
        rig.console->mainWindow()->close();
    }

    // 100000 mixed datagrams over loopback into the windowless console, three times before
    // the login (nothing recorded) and three times during a meeting (every microphone
    // recorded). Each figure is the worst of its three runs.
    void floodOverUdp()
    {
        for (const bool meeting : {false, true}) {
            // These keep the worst of three runs and start anew for each mode. Times, lag and
            // growth are maxima that begin at 0; commits is a minimum, with -1 for no run yet.
            double seconds = 0;
            qint64 lag = 0;
            double growth = 0;
            qint64 commits = -1;
            double chaining = 0;  // ms of processor time per recorded event
            for (int run = 0; run < 3; ++run) {
                // The order of these declarations matters. The core is given references to the
                // transports, the notifier and the clock, so it comes after them and is destroyed
                // before them.
                QTemporaryDir dir;
                RealTime time;
                test::FakeSerialTransport serial;
                link::QtUdpTransport udp;
                test::RecordingNotifier notifier;
                core::Core core(core::CoreOptions{dir.path() + QLatin1Char('/'), {}}, serial, udp,
                                notifier, time);
                if (meeting)
                    core.beginMeeting();
                int received = 0;
                // Counts the blocks beside the core's own handling. The slot runs directly within
                // the signal, in this thread, so the plain int needs no lock.
                connect(&udp, &link::Transport::blockReceived, this,
                        [&](const QByteArray &) { ++received; });
                QUdpSocket probe;
                // Port 0 lets the system choose a free one. The probe is closed before the
                // simulator and the console are given that number, because it was bound without
                // sharing.
                probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress);
                const quint16 port = probe.localPort();
                probe.close();
                test::SimProcess sim;
                QVERIFY(sim.start({QStringLiteral("--udp"), QString::number(port),
                                   QStringLiteral("--flood"), QStringLiteral("100000")}));
                LagWatch watch;
                // Read after the core and the simulator are up, so that the growth is that of the
                // flood and not of the set-up.
                const qint64 before = residentKiB();
                QElapsedTimer clock;
                clock.start();
                core.network().connectNetwork(QStringLiteral("127.0.0.2"), QString::number(port));
                // Waits for one block more than the 100000 of the flood. UDP does not promise
                // delivery: if a datagram is lost the count is not reached, the loop runs to its
                // 120 s, and the time misses its goal of 30.
                while (received < 100001 && clock.elapsed() < 120000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QCoreApplication::processEvents();  // the last turn's records are committed
                seconds = qMax(seconds, clock.nsecsElapsed() / 1e9);
                lag = qMax(lag, watch.worst);
                // In percent of the memory before: from 50000 to 52000 KiB is 4.
                growth = qMax(growth, (residentKiB() - before) * 100.0 / double(before));
                const qint64 c = core.records().commits();
                commits = commits < 0 ? c : qMin(commits, c);
                if (meeting) {
                    // Each recorded event's link in its meeting's chain, worked out as the turn
                    // is committed (processor time of the window thread).
                    const records::Reader reader(core.records().database(), false);
                    const qint64 events = reader.eventCount(core.recorder().meeting());
                    // The time spent on chaining, in ms, shared over the events of this meeting.
                    // The divisor is at least 1, so a meeting without events does not divide by
                    // zero.
                    chaining = qMax(chaining, core.records().chainingSeconds() * 1000 /
                                                  double(qMax<qint64>(1, events)));
                }
                // One line per run as it ends, since the table shows only the worst of the three.
                std::printf("flood %s, run %d: %.2f s, worst lag %lld ms, %lld commits\n",
                            meeting ? "during a meeting" : "before the login", run + 1,
                            clock.nsecsElapsed() / 1e9, watch.worst, c);
                std::fflush(stdout);
            }
            const QString during =
                meeting ? QStringLiteral(" (meeting recorded)") : QStringLiteral("");
            report(meeting ? QStringLiteral("the same flood during a meeting, every report "
                                            "recorded, slowest of three")
                           : QStringLiteral("flood of 100000 datagrams over loopback, slowest of "
                                            "three"),
                   seconds, QStringLiteral("s"), 30);
            report(QStringLiteral("worst event-loop lag during the flood%1, worst of three")
                       .arg(during),
                   double(lag), QStringLiteral("ms"), 100);
            report(QStringLiteral("memory growth during the flood%1, most of three").arg(during),
                   growth, QStringLiteral("%"), 10);
            if (meeting) {
                report(QStringLiteral("commits of the records during the flood, fewest of three"),
                       double(commits), QStringLiteral("transactions"), 0);
                report(
                    QStringLiteral("chaining, per event recorded during the flood, most of three"),
                    chaining, QStringLiteral("ms"), 0.01);
            }
        }
    }

    // What recording adds on the receive path: the 100000 blocks of the simulator's flood
    // through the console's receive path, 32 to a turn of the event loop (each turn's
    // records one commit), before the login and during a meeting; the difference in CPU
    // time, per status report of the flood.
    void recordingOnTheReceivePath()
    {
        // The blocks are made once, before any timing, and used in all six passes, so both modes
        // receive exactly the same input.
        sim::Flood flood(100000, 1, {});
        QList<QByteArray> blocks;
        int statusReports = 0;
        for (int n = 0; n < 100000; ++n) {
            blocks << flood.block(n);
            // Only these reports divide the difference at the end, although all blocks are
            // received; the cost is given per status report.
            statusReports += blocks.last().startsWith("\xFD\xEF") ? 1 : 0;
        }
        std::vector<double> ms[2];
        for (int run = 0; run < 3; ++run) {
            // Each run measures both modes in turn, so a slow drift of the machine falls on both
            // alike. ms[0] holds the times without a meeting, ms[1] those with one.
            for (const bool meeting : {false, true}) {
                test::CoreRig rig;
                rig->participantDb().open();
                std::vector<quint8> all(256);
                for (int a = 0; a < 256; ++a)
                    all[size_t(a)] = quint8(a);
                rig->micPanel().restore(all);
                if (meeting)
                    rig->beginMeeting();
                // Clears what the set-up and the beginning of the meeting have queued, so that it
                // is not charged to the blocks.
                QCoreApplication::processEvents();
                const double before = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                for (qsizetype i = 0; i < blocks.size(); ++i) {
                    rig.receive(blocks[i]);
                    // A turn after blocks 31, 63 and so on. 100000 is 3125 times 32, so the last
                    // block also ends a turn, and the call after the loop takes what that turn may
                    // have left.
                    if (i % 32 == 31)
                        QCoreApplication::processEvents();
                }
                QCoreApplication::processEvents();
                ms[meeting ? 1 : 0].push_back((cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before) *
                                              1000);
            }
        }
        // The cost of recording is the difference of the medians. For example, 1000 ms more over
        // 50000 status reports is 0.02 ms each, under the goal of 0.05.
        report(QStringLiteral("recording, per status report of the 100000-block flood"),
               (median(ms[1]) - median(ms[0])) / double(statusReports), QStringLiteral("ms"), 0.05);
    }

    // The minutes of a four-hour meeting of 50000 events, as PDF (the export the secretary
    // waits for longest) and as CSV.
    void minutesOfALongMeeting()
    {
        test::CoreRig rig;
        rig->participantDb().open();
        records::Recorder &recorder = rig->recorder();
        // Set before the meeting begins, so that events recorded from the first report on can be
        // given names. The answers are made up from the unit number, with no database read.
        recorder.setParticipantLookup([](quint8 unit) {
            return records::Participant{QStringLiteral("代表%1号").arg(unit),
                                        QStringLiteral("代表")};
        });
        recorder.beginMeeting(QStringLiteral("第一次全体会议"), false, {}, true);
        // 50000 events in four hours: speeches opening and closing, a few votes between.
        for (int i = 0; i < 49990; ++i) {
            // Sixty units open in turn, then close in turn: i = 0 to 59 opens them, 60 to 119
            // closes them. At 288 ms a report, 49990 reports make 14397 s, just under four hours.
            // A vote starts at i = 5000, 15000 and so on, five in all.
            recorder.micReport(quint8(i % 60), (i / 60) % 2 == 0);
            rig.time.advance(288);
            if (i % 10000 == 5000)
                recorder.voteStarted(QStringLiteral("第%1项议程").arg(i / 10000),
                                     QStringLiteral("同意"), QStringLiteral("反对"),
                                     QStringLiteral("弃权"), 30, true);
        }
        // Commits what is still waiting, so that the sealing time below does not include the last
        // speeches.
        rig->records().commit();
        {
            // The end's last events, the meeting's end and its seal, in one commit.
            QElapsedTimer clock;
            clock.start();
            recorder.endMeeting();
            report(QStringLiteral("sealing a 4-hour meeting at its end"),
                   clock.nsecsElapsed() / 1e6, QStringLiteral("ms"), 0);
        }
        // The database is new and holds one meeting, so that meeting is number 1 here and in the
        // calls that follow.
        const records::Reader reader(rig->records().database(), false);
        const qint64 events = reader.eventCount(1);
        {
            const records::PublicKeyFile pub = records::readPublicKey(rig.file("tavenra.pub"));
            // The key is optional and is dereferenced below, so a file without a usable key has to
            // end the test here.
            QVERIFY(pub.key);
            QElapsedTimer clock;
            clock.start();
            const std::optional<records::Integrity> found = reader.integrity(1, &*pub.key);
            const double s = clock.nsecsElapsed() / 1e9;
            // A time counts only for a check that found the meeting intact; another result might
            // have stopped early.
            QVERIFY(found && found->state == records::Integrity::State::Intact);
            report(QStringLiteral("verify of a 4-hour meeting (%1 events)").arg(events), s,
                   QStringLiteral("s"), 1);
        }
        {
            // The records window opens on it: the list is there at once, the check runs
            // apart and the window's loop keeps turning.
            ui::RecordsWindow window(rig->language(), rig->records(), rig.notifier);
            // The ticker first fires in the loop below, so the time within show() is not part of
            // this lag; it is reported as the time of the list.
            LagWatch lag;
            QElapsedTimer clock;
            clock.start();
            window.show();
            // Read as soon as show() returns, before the loop turns. The time of the check further
            // down starts from the same clock and so includes this one.
            const double listed = clock.nsecsElapsed() / 1e6;
            while (window.checking() && clock.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double checked = clock.nsecsElapsed() / 1e6;
            // The list shown includes that meeting's events read into the window's event list.
            report(QStringLiteral("records window with that meeting: list shown"), listed,
                   QStringLiteral("ms"), 600);
            report(QStringLiteral("  its integrity shown"), checked, QStringLiteral("ms"), 2000);
            report(QStringLiteral("  worst event-loop lag meanwhile"), double(lag.worst),
                   QStringLiteral("ms"), 100);
        }
        // Declared outside the loop, so both files stay until the end of the test and are then
        // removed with the directory.
        QTemporaryDir out;
        for (const auto format : {reports::Format::Pdf, reports::Format::Csv}) {
            const QString file = out.filePath(
                format == reports::Format::Pdf ? QStringLiteral("m.pdf") : QStringLiteral("m.csv"));
            QElapsedTimer clock;
            clock.start();
            // Process time covers all threads, so an export that shared its work out would still
            // be counted in full.
            const double cpuBefore = cpuSeconds();
            QVERIFY(
                reports::exportReport(reader, 1, reports::Report::Minutes, format, file, false));
            const double s = clock.nsecsElapsed() / 1e9;
            const QString kind =
                format == reports::Format::Pdf ? QStringLiteral("PDF") : QStringLiteral("CSV");
            report(
                QStringLiteral("minutes of a 4-hour meeting (%1 events), %2").arg(events).arg(kind),
                s, QStringLiteral("s"), 2);
            // What the export itself costs, apart from what else the machine is running.
            report(QStringLiteral("  the same, CPU time of the console"), cpuSeconds() - cpuBefore,
                   QStringLiteral("s"), 2);
            if (format == reports::Format::Pdf)
                report(QStringLiteral("size of those minutes as PDF"),
                       double(QFileInfo(file).size()) / 1024 / 1024, QStringLiteral("MB"), 0);
        }
    }

    // The speakers list with 256 requests on screen, its window and the projection's board
    // shown: Next (the speaker's close, the next one's open, the list and the board) until
    // everything it changed has painted, and a request moved in the window's table.
    void speakersList()
    {
        test::CoreRig::Options options;
        options.sysIni = "[Rules]\r\nSpeechLimit=120\r\n";
        test::CoreRig rig(options);
        QDir().mkpath(rig.appDir() + QStringLiteral("BMP"));
        QFile::copy(QStringLiteral(TAVENRA_APPDIR "/BMP/1.bmp"),
                    rig.appDir() + QStringLiteral("BMP/1.bmp"));
        rig->participantDb().open();
        core::Core &core = rig.core();
        ui::ConferencePage page(core.language(), core.AppDir(), core.micPanel(),
                                core.speakingTime(), rig.notifier);
        ui::SpeakersWindow window(core.language(), core.speakerList(), core.speakingTime(),
                                  core.micPanel(), core.participantDb(), rig.notifier);
        ui::ProjectionWindow projection(core.language());
        app::wireProjection(core, projection);
        app::wireSpeakersWindows(core, rig.notifier, {page, window, projection});
        std::vector<quint8> all(256);
        for (int a = 0; a < 256; ++a)
            all[size_t(a)] = quint8(a);
        core.micPanel().restore(all);
        page.resize(1057, 625);
        page.show();
        window.showWindow();
        // The board on the projection is the projection's to show, as from the list window.
        core.projection().showSpeakers(true);
        core.projection().toggle();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitForWindowExposed(&projection));
        conference::SpeakerList &list = core.speakerList();
        // Requests in order of address, so that unit 0 is first. It is used again before the
        // moves, to fill the list up once more.
        const auto fill = [&] {
            for (int a = 0; a < 256; ++a)
                list.request(a, conference::SpeakerList::Kind::Speak);
        };
        fill();
        QTest::qWait(200);
        auto *table = test::control<QTableView>(&window, "RequestTable");
        auto *speaker = test::control<QLabel>(&projection, "BoardSpeaker");
        const auto micButton = [&page](int unit) {
            return test::control<QWidget>(&page, QStringLiteral("Mic%1").arg(unit));
        };

        std::vector<double> ms, cpu, handled;
        int unpainted = 0;
        QElapsedTimer clock;
        // 200 of the 256 requests are taken, so the list does not run empty and front() is valid
        // throughout.
        for (int i = 0; i < 200; ++i) {
            const int next = list.requests().front().unit;
            // The buttons scrolled out of the panel's view are not painted.
            QList<QWidget *> changed{table->viewport(), speaker};
            // Next closes the unit that has the floor and opens the first in the list, so both
            // buttons change. Before the first Next nobody has the floor and the number is
            // negative. A button out of view gets no paint event and would hold the loop for its
            // full second.
            for (const int unit : {next, list.floor()}) {
                if (unit >= 0 && !micButton(unit)->visibleRegion().isEmpty())
                    changed << micButton(unit);
            }
            PaintWatch painted(changed);
            // Empties what the rig has gathered, so that the count after Next covers this one
            // alone.
            rig.take();
            const double cpuBefore = processCpuMs();
            clock.restart();
            list.next();
            handled.push_back(clock.nsecsElapsed() / 1e6);
            while (!painted.allPainted() && clock.elapsed() < 1000)
                QCoreApplication::processEvents();
            ms.push_back(clock.nsecsElapsed() / 1e6);
            cpu.push_back(processCpuMs() - cpuBefore);
            unpainted += painted.allPainted() ? 0 : 1;
            // The first Next only opens a microphone and gives 5; each later one also closes the
            // last speaker's and gives 10.
            QCOMPARE(rig.take().size(), i == 0 ? 5 : 10);
            // A second of virtual time for the speaker, passed after the figures are taken.
            rig.time.advance(1000);
        }
        QCOMPARE(unpainted, 0);
        report(QStringLiteral("speakers list: Next, 256 requests, list, board and buttons painted, "
                              "median"),
               median(ms), QStringLiteral("ms"), 1);
        report(QStringLiteral("  the same, processor time of all threads, median"), median(cpu),
               QStringLiteral("ms"), 0);
        report(QStringLiteral("  of which Next itself, until the windows have taken it, median"),
               median(handled), QStringLiteral("ms"), 0);

        // 56 units are still waiting and ask again along with the 200 already called. The size of
        // 256 shows that a second request from a waiting unit adds no entry.
        fill();
        QTest::qWait(100);
        QCOMPARE(int(list.requests().size()), 256);
        ms.clear();
        QRandomGenerator dice(5);
        for (int i = 0; i < 100; ++i) {
            // A move changes only the table, so its viewport is all there is to wait for.
            PaintWatch painted({table->viewport()});
            clock.restart();
            const QModelIndex from = table->model()->index(int(dice.bounded(256)), 0);
            // The model hands over a new object that belongs to the caller, hence the unique_ptr.
            // Calling the model directly does what a drag in the view would do, without the mouse.
            std::unique_ptr<QMimeData> data(table->model()->mimeData({from}));
            // The target row may be 0 to 256; 256 means after the last row.
            table->model()->dropMimeData(data.get(), Qt::MoveAction, int(dice.bounded(257)), 0, {});
            while (!painted.allPainted() && clock.elapsed() < 1000)
                QCoreApplication::processEvents();
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        report(QStringLiteral("speakers list window, 256 requests, a request moved and painted, "
                              "median"),
               median(ms), QStringLiteral("ms"), 16);
        report(QStringLiteral("  the same, slowest of 100"),
               *std::max_element(ms.begin(), ms.end()), QStringLiteral("ms"), 16);
    }
};

// The class is declared in a .cpp with Q_OBJECT, so its meta-object code comes in through
// bench.moc, which has to be included after the class.
TAVENRA_TEST(Bench)
#include "bench.moc"
