#include "app/micol.h"
#include "conference/micpanel.h"
#include "conference/unitcheck.h"
#include "link/dispatcher.h"
#include "link/link.h"
#include "link/qtserialtransport.h"
#include "participants/participantdb.h"
#include "support/fakes.h"
#include "support/mtdb.h"
#include "support/registry.h"
#include "support/simprocess.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;

namespace {

QByteArray bytes(const char *hex) { return QByteArray::fromHex(hex); }

QByteArray queries(int first, int count)
{
    QByteArray all;
    for (int a = first; a < first + count; ++a) {
        const char q[] = {char(0xB1), char(a), 0x0E, 0x00, char(0xC2)};
        all.append(q, 5);
    }
    return all;
}

// The check on a fake serial port, with replies going through the dispatcher as they do in
// the console, and the delivered database in a program folder of its own.
template <typename Serial>
struct Fixture : link::ReceiveHandler {
    QTemporaryDir dir;
    SharedState state;
    Serial serial;
    test::FakeUdpTransport udp;
    test::RecordingNotifier notifier;
    link::Dispatcher dispatcher{state, *this, notifier};
    link::Link link{state, serial, udp, dispatcher, notifier};
    conference::MicPanel panel{state, link};
    participants::ParticipantDb db{state};
    conference::UnitCheck check{state, link, panel, db, notifier};
    QSignalSpy captions{&check, &conference::UnitCheck::button4CaptionChanged};
    QSignalSpy progress{&check, &conference::UnitCheck::progressChanged};

    explicit Fixture(quint8 english = 0, bool withDatabase = true)
    {
        state.UseEnglish = english;
        state.AppDir = dir.path() + QLatin1Char('/');
        if (withDatabase && test::createDeliveredDatabase(dir.path()))
            db.open();
    }
    void discoveryReply(quint8 unit, quint8 status, quint8 kind) override
    {
        check.discoveryReply(unit, status, kind);
    }
    QString sql(const QString &statements) { return test::sqlite(dir.path(), statements); }
    QString lastCaption() const
    {
        return captions.isEmpty() ? QString() : captions.last().at(0).toString();
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            check.tick();
    }
};

struct CheckFixture : Fixture<test::FakeSerialTransport> {
    explicit CheckFixture(quint8 english = 0, bool withDatabase = true)
        : Fixture(english, withDatabase)
    {
        serial.open(QStringLiteral("/dev/fake"));
    }
    void reply(const char *hex) { serial.feedReceived(bytes(hex)); }
};

std::vector<quint8> units(std::initializer_list<int> list)
{
    std::vector<quint8> v;
    for (int a : list)
        v.push_back(quint8(a));
    return v;
}

}  // namespace

class UnitCheckTest : public QObject {
    Q_OBJECT
private slots:
    void checkAsksEveryAddressAndTakesTheAnswers_data()
    {
        QTest::addColumn<quint8>("english");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("idle");
        QTest::addColumn<QString>("identities");  // address|identity of the rows of 3 and 5
        QTest::newRow("Chinese: every row of a unit")
            << quint8(0) << QStringLiteral("停止检测") << QStringLiteral("话筒检测")
            << QStringLiteral("3|主席 5|代表 3|主席");
        QTest::newRow("English: the first row of a unit")
            << quint8(1) << QStringLiteral("Stop") << QStringLiteral("Checking of microphone")
            << QStringLiteral("3|Chairman 5|Delegate 3|old");
    }
    void checkAsksEveryAddressAndTakesTheAnswers()
    {
        QFETCH(quint8, english);
        QFETCH(QString, stop);
        QFETCH(QString, idle);
        QFETCH(QString, identities);
        CheckFixture f(english);
        const QString table = english ? QStringLiteral("mt2") : QStringLiteral("mt1");
        const QString address = english ? QStringLiteral("MICaddress") : QStringLiteral("话筒地址");
        const QString identity = english ? QStringLiteral("Identity") : QStringLiteral("身份");
        QCOMPARE(f.sql(QStringLiteral("insert into %1(%2, %3) values(3, 'old');")
                           .arg(table, address, identity)),
                 QString());

        f.check.startOrStop();
        QCOMPARE(f.state.CheckMode, 3);
        QCOMPARE(f.lastCaption(), stop);
        QVERIFY(f.check.checkTimer().isActive());
        QCOMPARE(f.check.checkTimer().interval(), 150);
        QCOMPARE(f.check.checkTimer().timerType(), Qt::PreciseTimer);
        QCOMPARE(f.check.CheckIndex(), 0);

        f.ticks(4);
        f.reply("B2030E01C1");  // status 1: UnitState 2
        f.ticks(2);
        f.reply("B2050E00C0");
        f.ticks(250);
        QCOMPARE(f.serial.writtenData(), queries(0, 256));
        QCOMPARE(f.check.progress(), 256);
        QCOMPARE(f.progress.last().at(0).toInt(), 256);
        // Still running until the next tick.
        QCOMPARE(f.state.CheckMode, 3);
        QCOMPARE(f.lastCaption(), stop);

        f.check.tick();
        QCOMPARE(f.state.CheckMode, 0);
        QCOMPARE(f.lastCaption(), idle);
        QVERIFY(!f.check.checkTimer().isActive());
        QCOMPARE(f.serial.writtenData().size(), 256 * 5);
        QCOMPARE(f.panel.addresses(), units({3, 5}));
        QCOMPARE(f.state.MicCount, 2);
        QCOMPARE(f.state.MicOLList, QStringLiteral("3,5,"));
        QCOMPARE(f.state.MicOLSaved, QStringLiteral("3,5,"));
        QCOMPARE(f.state.UnitState[3], quint8(2));
        QCOMPARE(f.state.UnitKind[3], quint8(0xC1));
        QCOMPARE(app::micOLText(f.state.UnitState), QStringLiteral("0,3,5"));
        QCOMPARE(
            f.sql(QStringLiteral("select %2 || '|' || %3 from %1 where %2 in (3,5) order by rowid;")
                      .arg(table, address, identity))
                .split(QLatin1Char('\n'))
                .join(QLatin1Char(' ')),
            identities);
        QCOMPARE(f.db.model()->rowCount(), 3);
        QVERIFY(f.notifier.errors.isEmpty());
    }

    void startEmptiesThePanel()
    {
        CheckFixture f;
        for (quint8 a : {4, 9}) {
            f.panel.MicOL_Creatbt(a);
            ++f.state.MicCount;
            f.state.UnitState[a] = 1;
        }
        f.state.MicOLList = f.state.MicOLSaved = QStringLiteral("4,9,");
        QSignalSpy cleared(&f.panel, &conference::MicPanel::cleared);
        f.check.startOrStop();
        QCOMPARE(cleared.size(), 1);
        QVERIFY(f.panel.addresses().empty());
        QCOMPARE(f.state.MicCount, 0);
        QCOMPARE(f.state.UnitState[4], quint8(0));
        QVERIFY(f.state.MicOLList.isEmpty());
        QVERIFY(f.state.MicOLSaved.isEmpty());
        QCOMPARE(f.progress.last().at(0).toInt(), 0);
    }

    void operatorStopsAfterTenTicks()
    {
        CheckFixture f;
        f.check.startOrStop();
        f.ticks(6);
        f.reply("B2040E00C2");
        f.ticks(4);
        f.check.startOrStop();
        QCOMPARE(f.state.CheckMode, 0);
        QVERIFY(!f.check.checkTimer().isActive());
        QCOMPARE(f.lastCaption(), QStringLiteral("话筒检测"));
        QCOMPARE(f.serial.writtenData(), queries(0, 10));
        QCOMPARE(f.check.progress(), 10);
        QCOMPARE(f.panel.addresses(), units({4}));
        QCOMPARE(f.state.MicOLSaved, QStringLiteral("4,"));
        QCOMPARE(f.sql(QStringLiteral("select 身份 from mt1 where 话筒地址=4;")),
                 QStringLiteral("副主席"));
        QCOMPARE(f.db.model()->rowCount(), 1);

        // Late answers are not taken.
        f.reply("B2060E00C0");
        QCOMPARE(f.panel.addresses(), units({4}));
        QCOMPARE(f.state.UnitState[6], quint8(0));
    }

    void secondAnswerOfAUnitUpdatesItOnly()
    {
        CheckFixture f;
        f.check.startOrStop();
        f.reply("B2070E00C0");
        f.reply("B2080E00C0");
        f.reply("B2070E01C1");
        QCOMPARE(f.panel.addresses(), units({7, 8}));
        QCOMPARE(f.state.MicCount, 2);
        QCOMPARE(f.state.MicOLList, QStringLiteral("7,8,"));
        QCOMPARE(f.state.UnitState[7], quint8(2));
        QCOMPARE(f.state.UnitKind[7], quint8(0xC1));
        f.check.startOrStop();
        QCOMPARE(f.state.MicCount, 2);
        QCOMPARE(f.sql(QStringLiteral("select 身份 from mt1 where 话筒地址=7;")),
                 QStringLiteral("主席"));
    }

    void unknownRoleClearsTheIdentity()
    {
        CheckFixture f;
        QCOMPARE(f.sql(QStringLiteral("update mt1 set 身份='主席' where 话筒地址=8;")), QString());
        f.check.startOrStop();
        f.reply("B2080E0055");
        f.check.startOrStop();
        QCOMPARE(f.sql(QStringLiteral("select '[' || 身份 || ']' from mt1 where 话筒地址=8;")),
                 QStringLiteral("[]"));
    }

    void statusTwoIsShownButNotStored()
    {
        CheckFixture f;
        f.check.startOrStop();
        f.reply("B2090E02C0");
        f.reply("B20A0E00C0");
        QCOMPARE(f.state.UnitState[9], quint8(3));
        QCOMPARE(f.panel.addresses(), units({9, 10}));
        QCOMPARE(app::micOLText(f.state.UnitState), QStringLiteral("0,10"));
    }

    // The database fails at the end of the check: the check stays open, answers are still
    // taken, and Button4 stops it.
    // A network link whose port does not work: the first tick's send fails, the failure is
    // shown once and the check ends, instead of a message for each of 256 addresses.
    void aLinkThatCannotSendEndsTheCheckOnce()
    {
        CheckFixture f;
        f.state.NetMode = 1;
        f.state.RemoteHost = QStringLiteral("127.0.0.2");
        f.state.RemotePort = QStringLiteral("not a port");
        f.check.start();
        QVERIFY(f.check.checkTimer().isActive());
        QTest::qWait(3 * conference::UnitCheck::Interval + 50);
        QCOMPARE(f.notifier.errors.size(), 1);
        QVERIFY(!f.check.checkTimer().isActive());
        QCOMPARE(f.state.CheckMode, 0);
        QCOMPARE(f.lastCaption(), QStringLiteral("话筒检测"));
    }

    void failureAtTheEndKeepsTheCheckOpen()
    {
        CheckFixture f(0, false);
        f.check.startOrStop();
        f.reply("B2020E00C0");
        f.ticks(257);
        QCOMPARE(f.notifier.errors.size(), 1);
        QVERIFY2(f.notifier.errors.at(0).contains(f.db.fileName()),
                 qPrintable(f.notifier.errors.at(0)));
        QCOMPARE(f.state.CheckMode, 3);
        QCOMPARE(f.lastCaption(), QStringLiteral("停止检测"));
        QCOMPARE(f.check.button4Caption(), QStringLiteral("停止检测"));
        QVERIFY(!f.check.checkTimer().isActive());
        QCOMPARE(f.state.MicOLSaved, QStringLiteral("2,"));

        f.reply("B2030E00C0");
        QCOMPARE(f.panel.addresses(), units({2, 3}));
        f.check.startOrStop();
        QCOMPARE(f.state.CheckMode, 0);
        QCOMPARE(f.lastCaption(), QStringLiteral("话筒检测"));
        QCOMPARE(f.notifier.errors.size(), 2);
        QCOMPARE(f.serial.writtenData(), queries(0, 256));
    }

    void startUpOpensTheDatabaseForTheRestoredUnits_data()
    {
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<QString>("restored");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("rows");
        QTest::newRow("units 3 and 5") << true << QStringLiteral("3,5,") << true << 2;
        QTest::newRow("no unit") << true << QString() << true << 0;
        QTest::newRow("no database") << false << QStringLiteral("3,") << false << 0;
    }
    void startUpOpensTheDatabaseForTheRestoredUnits()
    {
        QFETCH(bool, withDatabase);
        QFETCH(QString, restored);
        QFETCH(bool, opened);
        QFETCH(int, rows);
        CheckFixture f(0, false);
        if (withDatabase)
            QVERIFY(test::createDeliveredDatabase(f.dir.path()));
        f.state.MicOLList = restored;
        f.state.UnitKind[3] = 0xC1;
        QCOMPARE(f.check.restoreAtStartUp(), opened);
        QCOMPARE(f.state.MicOLSaved, restored);
        QCOMPARE(f.db.isOpen(), opened);
        QCOMPARE(f.db.model()->rowCount(), rows);
        QCOMPARE(f.notifier.errors.size(), opened ? 0 : 1);
        if (!opened)
            QVERIFY(f.notifier.errors.at(0).contains(f.db.fileName()));
        else  // nothing was processed: the restored units keep their rows as they are
            QCOMPARE(f.sql(QStringLiteral("select count(*) from mt1 where 身份<>'';")),
                     QStringLiteral("0"));
    }

    // The whole check in real time against the simulated central unit (about 39 s).
    void checkAgainstTheSimulator()
    {
        test::SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--pty"), QStringLiteral("--units"),
                           QStringLiteral("1:C1,2:C2,3-4:C0,6:C0:2")}));
        Fixture<link::QtSerialTransport> f;
        QVERIFY(f.db.isOpen());
        f.serial.open(sim.ptyPath());
        f.check.startOrStop();
        QTRY_COMPARE_WITH_TIMEOUT(f.state.CheckMode, 0, 45000);
        QCOMPARE(sim.count(QRegularExpression(QStringLiteral("^DIRECT B1 .. 0E 00 C2 "))), 256);
        QCOMPARE(f.panel.addresses(), units({1, 2, 3, 4, 6}));
        QCOMPARE(f.state.MicOLList, QStringLiteral("1,2,3,4,6,"));
        QCOMPARE(app::micOLText(f.state.UnitState), QStringLiteral("0,1,2,3,4"));
        QCOMPARE(f.sql(QStringLiteral(
                     "select group_concat(身份, ',') from mt1 where 话筒地址 between 0 and 7 "
                     "order by rowid;")),
                 QStringLiteral(",主席,副主席,代表,代表,,代表,"));
        QCOMPARE(f.db.model()->rowCount(), 5);
        QCOMPARE(f.check.progress(), 256);
        QVERIFY(f.notifier.errors.isEmpty());
    }
};

TAVENRA_TEST(UnitCheckTest)
#include "tst_unitcheck.moc"
