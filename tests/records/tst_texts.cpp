// The texts of the records: times as the console writes them, lengths of speeches, and what
// an event says, in both languages.
#include "records/texts.h"
#include "support/registry.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace tavenra;

// Each check is a pair of slots: Qt Test calls the one ending in _data to fill a table, then runs
// its partner once per row, where QFETCH takes the cells by column name. Only details needs a
// Texts built for one language; the other texts are called without an instance.
class RecordTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Whatever the zone, the text is the local time the system gives, across a change of
    // the clocks too.
    void timesAreLocal_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai");
        QTest::newRow("Berlin, clocks forward and back") << QByteArray("Europe/Berlin");
        QTest::newRow("Kathmandu (+05:45)") << QByteArray("Asia/Kathmandu");
        QTest::newRow("UTC") << QByteArray("UTC");
    }
    void timesAreLocal()
    {
        QFETCH(QByteArray, zone);
        // TZ belongs to the whole process, so the old value is kept to be put back for the tests
        // that follow.
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        // The C library keeps the zone it has read, so it must be told to look at TZ again.
        tzset();
        // Every 7 minutes and 13 seconds over two days around each change of the clocks in
        // Berlin in 2026, and around midnight.
        const qint64 starts[] = {
            QDateTime(QDate(2026, 3, 28), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch(),
            QDateTime(QDate(2026, 10, 24), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch()};
        // The starts are fixed in UTC, so all four zones are tried at the same instants. The first
        // one reads 13:00:00 in Berlin and 17:45:00 in Kathmandu.
        for (const qint64 start : starts) {
            // 433 seconds divide neither an hour nor a day, so the samples fall on changing
            // minutes and seconds. The 48 hours give 400 samples; Berlin's clocks change at 01:00
            // UTC, 13 hours into the range.
            for (qint64 ms = start; ms < start + 48 * 3600 * 1000; ms += 433000) {
                const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
                QCOMPARE(records::Texts::dateTime(ms),
                         local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                QCOMPARE(records::Texts::timeOfDay(ms), local.toString(QStringLiteral("HH:mm:ss")));
            }
        }
        if (before.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        tzset();
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0:00";
        QTest::newRow("under half a second") << qint64(499) << "0:00";
        QTest::newRow("half a second rounds up") << qint64(500) << "0:01";
        QTest::newRow("a minute and five") << qint64(65000) << "1:05";
        // The hours field appears from 3600 seconds on; below that the minutes stand first,
        // without padding, as in 1:05.
        QTest::newRow("just under an hour") << qint64(3599000) << "59:59";
        QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
        // This is 93661000 ms: the hours run on past 24 instead of wrapping to 2:01:01.
        QTest::newRow("a long day") << qint64(26 * 3600000 + 61000) << "26:01:01";
        QTest::newRow("a clock set back") << qint64(-4000) << "0:00";
    }
    void durations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(records::Texts::duration(ms), text);
    }

    void details_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("value1");
        QTest::addColumn<qint64>("value2");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("text");
        // The kind travels as an int, so the table needs no metatype for records::Kind, and
        // details() casts it back. A -1 for v1 or v2 means that the event carries no such value.
        const auto row = [](const char *name, bool english, records::Kind kind, qint64 v1,
                            qint64 v2, const char *detail, const char *text) {
            QTest::newRow(name) << english << int(kind) << v1 << v2 << QString::fromUtf8(detail)
                                << QString::fromUtf8(text);
        };
        // For a speech mode, value1 picks the mode (0 free, 1 fifo, 2 limit) and value2 is the
        // number of speakers, which the free mode leaves out.
        row("fifo zh", false, records::Kind::SpeechModeSet, 1, 4, "", "先进先出模式，4人");
        row("limit en", true, records::Kind::SpeechModeSet, 2, 6, "", "Limit, 6 speakers");
        row("free en", true, records::Kind::SpeechModeSet, 0, -1, "", "Free");
        row("check zh", false, records::Kind::UnitCheck, 3, -1, "1,2,7", "找到3个话筒：1、2、7");
        row("check en", true, records::Kind::UnitCheck, 2, -1, "3,7", "2 units found: 3, 7");
        row("empty check", true, records::Kind::UnitCheck, 0, -1, "", "no unit found");
        row("password refused zh", false, records::Kind::PasswordChange, 0, -1, "",
            "原密码错误，未修改");
        row("password changed en", true, records::Kind::PasswordChange, 1, -1, "", "changed");
        row("no device zh", false, records::Kind::LinkLost, -1, -1, "", "软件与设备连接失败！");
        row("port lost en", true, records::Kind::LinkLost, -1, -1, "/dev/ttyUSB0",
            "Serial link lost: /dev/ttyUSB0");
        row("regained zh", false, records::Kind::LinkRegained, -1, -1, "1.0.12",
            "连接成功，硬件程序版本：1.0.12");
        row("sign-in read en", true, records::Kind::SignInRead, 12, -1, "", "12 units read");
        // One of a kind reads in the singular.
        row("one speaker en", true, records::Kind::SpeechModeSet, 1, 1, "", "Fifo, 1 speaker");
        row("one unit found en", true, records::Kind::UnitCheck, 1, -1, "9", "1 unit found: 9");
        row("one unit read en", true, records::Kind::SignInRead, 1, -1, "", "1 unit read");
    }
    void details()
    {
        QFETCH(bool, english);
        QFETCH(int, kind);
        QFETCH(qint64, value1);
        QFETCH(qint64, value2);
        QFETCH(QString, detail);
        QFETCH(QString, text);
        records::Event e;
        e.kind = records::Kind(kind);
        // Negative cells are not copied, so the field stays as a new Event has it. Zero must pass,
        // being a real value: the refused password, or the check that found nothing.
        if (value1 >= 0)
            e.value1 = value1;
        if (value2 >= 0)
            e.value2 = value2;
        e.detail = detail;
        QCOMPARE(records::Texts(english).details(e), text);
    }
};

TAVENRA_TEST(RecordTextsTest)
#include "tst_texts.moc"
