// The console killed (SIGKILL) at chosen moments of a running meeting against the simulator:
// in a burst of status reports, in a vote's collection, in an export of the minutes. After
// every kill records.db opens, passes SQLite's integrity check and holds every event of every
// turn committed before the kill, and the next console goes on in the same file.
//
// The suite kills a handful of times. TAVENRA_KILLS=<n> kills n times more at random moments
// (TAVENRA_KILLS_SEED picks them), for a figure that a few kills cannot give; a run of more
// than about 70 kills needs QtTest's watchdog set longer (QTEST_FUNCTION_TIMEOUT, in ms).
#include "base/time.h"
#include "records/store.h"
#include "support/fakes.h"
#include "support/mtdb.h"
#include "support/recordsdb.h"
#include "support/registry.h"
#include "support/simprocess.h"
#include "support/udp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <csignal>

using namespace tavenra;

namespace {

using test::freeUdpPort;

// When the console is killed: so many ms after a burst, a collection or an export began.
struct Moment {
    QString kind;  // "burst", "collecting", "export" or "export half"
    int afterMs = 0;
    QString text() const { return QStringLiteral("%1 +%2 ms").arg(kind).arg(afterMs); }
};

// What a killed console had said.
struct Killed {
    qint64 events = 0;       // the highest event id committed
    qint64 answers = 0;      // the vote answers committed
    bool phaseOver = false;  // the moment's phase had ended before the kill
    QStringList messages;
};

// A program folder in which consoles are started and killed, one after the other.
class KillBench {
public:
    bool setUp()
    {
        QFile ini(dir.filePath(QStringLiteral("Sys.ini")));
        return test::copyDeliveredDatabase(dir.path()) && ini.open(QIODevice::WriteOnly) &&
               ini.write("[Language]\r\nsetlanguage=0\r\n[Rules]\r\nBallot=1\r\n") > 0;
    }
    QString file() const { return dir.filePath(QStringLiteral("records.db")); }

    Killed killAt(const Moment &moment)
    {
        Killed k;
        const quint16 port = freeUdpPort();
        test::SimProcess sim;
        QStringList simArguments{QStringLiteral("--udp"),       QString::number(port),
                                 QStringLiteral("--units"),     QStringLiteral("1-20:C0"),
                                 QStringLiteral("--vote-seed"), QString::number(++runs_)};
        if (moment.kind == QLatin1String("burst"))
            simArguments << QStringLiteral("--flood") << QStringLiteral("30000");
        if (!sim.start(simArguments)) {
            k.messages << QStringLiteral("the simulator did not start");
            return k;
        }
        QProcess console;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        console.setProcessEnvironment(env);
        console.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        console.start(QStringLiteral(TAVENRA_MEETINGLOAD_PATH),
                      {dir.path(), QString::number(port), QStringLiteral("120")});
        if (!console.waitForStarted(10000)) {
            k.messages << QStringLiteral("the console did not start");
            return k;
        }
        QStringList lines;
        QByteArray partial;
        const auto collect = [&] {
            partial += console.readAllStandardOutput();
            int nl;
            while ((nl = int(partial.indexOf('\n'))) >= 0) {
                lines << QString::fromUtf8(partial.left(nl));
                partial.remove(0, nl + 1);
            }
        };
        const auto turn = [&] {
            console.waitForReadyRead(5);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            collect();
        };
        const QString begins = moment.kind == QLatin1String("burst")
                                   ? QStringLiteral("^FLOOD start")
                                   : QStringLiteral("^PHASE ") + moment.kind + QLatin1Char('$');
        const QString ends = moment.kind == QLatin1String("burst") ? QStringLiteral("^FLOOD last")
                             : moment.kind.startsWith(QLatin1String("export"))
                                 ? QStringLiteral("^PHASE exported")
                                 : QStringLiteral("^PHASE voted$");
        const QRegularExpression began(begins);
        const QRegularExpression ended(ends);
        const auto seen = [&](const QRegularExpression &re) {
            const QStringList &where = moment.kind == QLatin1String("burst") ? sim.lines() : lines;
            return std::any_of(where.begin(), where.end(),
                               [&](const QString &l) { return re.match(l).hasMatch(); });
        };
        QElapsedTimer clock;
        clock.start();
        while (!seen(began) && clock.elapsed() < 60000 && console.state() == QProcess::Running)
            turn();
        if (!seen(began))
            k.messages << QStringLiteral("the moment never came: ") + moment.text();
        clock.restart();
        while (clock.elapsed() < moment.afterMs)
            turn();
        collect();
        k.phaseOver = seen(ended);
        ::kill(pid_t(console.processId()), SIGKILL);
        console.waitForFinished(10000);
        collect();
        const QRegularExpression committed(QStringLiteral("^COMMITTED (\\d+) (\\d+)$"));
        for (const QString &line : lines) {
            const QRegularExpressionMatch m = committed.match(line);
            if (m.hasMatch()) {
                k.events = m.captured(1).toLongLong();
                k.answers = m.captured(2).toLongLong();
            } else if (line.startsWith(QLatin1String("MESSAGE ")) &&
                       line.contains(QStringLiteral("会议记录"))) {
                k.messages << line;
            }
        }
        return k;
    }

    // What a killed console leaves must be a whole records file with all it committed.
    QStringList faultsAfter(const Killed &k) const
    {
        QStringList faults = k.messages;
        const auto expect = [&](const QString &sql, const QString &value) {
            const QStringList rows = test::recordRows(file(), sql);
            if (rows != QStringList{value})
                faults << QStringLiteral("%1: %2, not %3")
                              .arg(sql, rows.join(QLatin1Char(' ')), value);
        };
        expect(QStringLiteral("pragma integrity_check"), QStringLiteral("ok"));
        expect(QStringLiteral("select count(*) from events where id <= %1").arg(k.events),
               QString::number(k.events));
        expect(QStringLiteral("select count(*) >= %1 from vote_answers").arg(k.answers),
               QStringLiteral("1"));
        expect(QStringLiteral("select count(*) from events where meeting not in (select id from"
                              " meetings)"),
               QStringLiteral("0"));
        expect(QStringLiteral("select count(*) from events where kind between 9 and 12 and ref is"
                              " not null and ref not in (select id from votes)"),
               QStringLiteral("0"));
        expect(QStringLiteral("select count(*) from vote_answers where vote not in (select id"
                              " from votes)"),
               QStringLiteral("0"));
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("records-*")}, QDir::Files);
        if (!aside.isEmpty())
            faults << QStringLiteral("set aside: ") + aside.join(QLatin1Char(' '));
        return faults;
    }

    QTemporaryDir dir;

private:
    int runs_ = 0;
};

}  // namespace

class RecordsKillTest : public QObject {
    Q_OBJECT
private slots:
    void killsAtChosenMoments()
    {
        KillBench bench;
        QVERIFY(bench.setUp());
        const QList<Moment> moments{
            {QStringLiteral("burst"), 150},       {QStringLiteral("collecting"), 300},
            {QStringLiteral("export"), 30},       {QStringLiteral("burst"), 700},
            {QStringLiteral("collecting"), 2500}, {QStringLiteral("export half"), 0},
        };
        qint64 events = 0;
        for (const Moment &moment : moments) {
            const Killed k = bench.killAt(moment);
            const QStringList faults = bench.faultsAfter(k);
            QVERIFY2(faults.isEmpty(), qPrintable(moment.text() + QStringLiteral(": ") +
                                                  faults.join(QStringLiteral("; "))));
            qInfo("killed at %s%s: %lld events, %lld answers committed", qPrintable(moment.text()),
                  k.phaseOver ? " (the phase had ended)" : "", k.events, k.answers);
            // Each console wrote something of its own, and none undid what the last left.
            QVERIFY2(k.events > events, qPrintable(moment.text()));
            events = k.events;
        }
        // The next console opens the file as it is, and goes on in it.
        RealTime time;
        test::RecordingNotifier notifier;
        const LanguageState language;
        records::Store store(bench.file(), language, notifier, time);
        store.open();
        QVERIFY2(notifier.errors.isEmpty(), qPrintable(notifier.errors.join(QLatin1Char('\n'))));
        QCOMPARE(store.fileInUse(), bench.file());
    }

    void killsAtRandomMoments()
    {
        const int kills = qEnvironmentVariableIntValue("TAVENRA_KILLS");
        if (kills <= 0)
            QSKIP("TAVENRA_KILLS=<n> kills the console n times at random moments");
        const quint32 seed = qEnvironmentVariableIsSet("TAVENRA_KILLS_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("TAVENRA_KILLS_SEED"))
                                 : QRandomGenerator::global()->generate();
        QRandomGenerator dice(seed);
        KillBench bench;
        QVERIFY(bench.setUp());
        QMap<QString, int> byKind;
        int inPhase = 0;
        QStringList failures;
        for (int i = 0; i < kills; ++i) {
            Moment moment;
            switch (dice.bounded(3)) {
            case 0:
                moment = {QStringLiteral("burst"), int(dice.bounded(2500))};
                break;
            case 1:
                moment = {QStringLiteral("collecting"), int(dice.bounded(4200))};
                break;
            default:
                moment = {QStringLiteral("export"), int(dice.bounded(500))};
                break;
            }
            const Killed k = bench.killAt(moment);
            const QStringList faults = bench.faultsAfter(k);
            ++byKind[moment.kind];
            inPhase += k.phaseOver ? 0 : 1;
            if (!faults.isEmpty())
                failures << moment.text() + QStringLiteral(": ") +
                                faults.join(QStringLiteral("; "));
        }
        qInfo("%d kills (seed %u): %d in a burst, %d in a collection, %d in an export; %d "
              "before the phase ended; records.db whole with every committed event after %d",
              kills, seed, byKind.value(QStringLiteral("burst")),
              byKind.value(QStringLiteral("collecting")), byKind.value(QStringLiteral("export")),
              inPhase, kills - int(failures.size()));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }
};

TAVENRA_TEST(RecordsKillTest)
#include "tst_recordskill.moc"
