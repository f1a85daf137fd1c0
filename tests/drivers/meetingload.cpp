// A busy meeting on the console until it is killed, for the tests that kill it: the console
// without windows, as the program wires it (Core on the real clock and the real transports),
// in a program folder the test laid out, on the network link to tavenra-sim. It votes over
// and over (a named ballot, if Sys.ini says so), and while a vote is collected exports the
// minutes of the longest meeting in the file, the loop turning during the export as in the
// records window.
//
//   test_meetingload <program folder> <simulator's UDP port> <seconds to run at most>
//
// Standard output, a line each, flushed at once:
//   PHASE collecting | voted | export              as each begins
//   PHASE export half                                the export is half done
//   PHASE exported after <ms>
//   COMMITTED <highest event id> <vote answers>      after commits, read back from the file
//                                                    by a connection of its own
//   MESSAGE <text>                                   what the operator would be shown
#include "base/guard.h"
#include "core/core.h"
#include "link/qtserialtransport.h"
#include "link/qtudptransport.h"
#include "records/reader.h"
#include "reports/export.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace tavenra;

namespace {

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

class PrintingNotifier : public Notifier {
public:
    void information(const QString &text) override { say(QStringLiteral("MESSAGE ") + text); }
    void error(const QString &text) override { say(QStringLiteral("MESSAGE ") + text); }
};

// Waits while the loop turns.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: test_meetingload <folder> <udp port> <seconds>\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath() + QLatin1Char('/');
    const QString port = args[2];
    QTimer::singleShot(args[3].toInt() * 1000, &app, [] { std::_Exit(3); });

    RealTime time;
    link::QtSerialTransport serial;
    link::QtUdpTransport udp;
    PrintingNotifier notifier;
    core::CoreOptions options;
    options.appDir = folder;
    core::Core core(options, serial, udp, notifier, time);
    guarded(notifier, [&] { core.participantDb().open(); });
    std::vector<quint8> units;
    for (int unit = 1; unit <= 20; ++unit)
        units.push_back(quint8(unit));
    core.micPanel().restore(units);
    core.beginMeeting();

    // What the file holds after each commit, as another program reads it.
    QSqlDatabase side =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
    side.setDatabaseName(records::Store::fileIn(folder));
    side.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
    int reported = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int commits = core.records().commits();
        if (commits == reported || (!side.isOpen() && !side.open()))
            return;
        QSqlQuery q(side);
        if (!q.exec(QStringLiteral("select (select coalesce(max(id), 0) from events),"
                                   " (select count(*) from vote_answers)")) ||
            !q.next())
            return;
        reported = commits;
        say(QStringLiteral("COMMITTED %1 %2")
                .arg(q.value(0).toLongLong())
                .arg(q.value(1).toLongLong()));
    });
    watch.start(5);

    // The network link: the simulator's flood, if it was given one, follows the first datagram.
    core.network().connectNetwork(QStringLiteral("127.0.0.2"), port);
    wait(300);

    voting::VoteProcedure &vote = core.vote();
    const auto startVote = [&](int n) {
        vote.start(QStringLiteral("议题 %1").arg(n), QStringLiteral("同意"),
                   QStringLiteral("不同意"), QStringLiteral("弃权"), 1);
    };
    QDir().mkpath(folder + QStringLiteral("exports"));
    for (int n = 1;; ++n) {
        startVote(2 * n - 1);
        while (!vote.collecting())
            wait(10);
        say(QStringLiteral("PHASE collecting"));
        while (vote.collecting())
            wait(10);
        say(QStringLiteral("PHASE voted"));
        core.results().announce();

        // The minutes of this meeting while the next vote is collected.
        startVote(2 * n);
        say(QStringLiteral("PHASE export"));
        QElapsedTimer exporting;
        exporting.start();
        guarded(notifier, [&] {
            const records::Reader reader(core.records().database(), false);
            // The longest meeting so far, to be well inside the export when killed.
            records::Meeting longest;
            for (const records::Meeting &m : reader.meetings())
                longest = m.events > longest.events ? m : longest;
            reports::exportReport(reader, longest.id, reports::Report::Minutes,
                                  reports::Format::Pdf,
                                  folder + QStringLiteral("exports/minutes.pdf"), false,
                                  [half = false](qint64 done, qint64 total) mutable {
                                      if (!half && done * 2 >= total) {
                                          half = true;
                                          say(QStringLiteral("PHASE export half"));
                                      }
                                      QCoreApplication::processEvents();
                                      return true;
                                  });
        });
        say(QStringLiteral("PHASE exported after %1 ms").arg(exporting.elapsed()));
        while (vote.collecting() || vote.countingDown())
            wait(10);
    }
}
