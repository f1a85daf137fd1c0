// Sealed records: every event is chained to the one before it in its meeting, each meeting is
// sealed with the program folder's key when it ends, and a check finds and names a row changed
// afterwards. A meeting the console could not seal at its end is sealed after the fact, and
// without a usable key the records go on unsealed.
#include "records/integritytexts.h"
#include "records/reader.h"
#include "records/recorder.h"
#include "records/sealkey.h"
#include "records/store.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/heldfile.h"
#include "support/mtdb.h"
#include "support/recordsdb.h"
#include "support/registry.h"
#include "support/samplemeeting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tavenra;
using records::Integrity;

Q_DECLARE_METATYPE(records::Integrity::State)
Q_DECLARE_METATYPE(records::Integrity::Fault)

namespace {

// A meeting of a records file checked as the command line checks it: read-only, against the
// public key file given (none: the rows only).
Integrity checked(const QString &file, qint64 meeting, const QString &publicKey = {})
{
    const records::PublicKeyFile pub = records::readPublicKey(publicKey);
    const records::ReadOnlyRecords records(file, true);
    return *records.reader().integrity(meeting, pub.key ? &*pub.key : nullptr);
}

QString described(const Integrity &i) { return records::integrityDetails(records::Texts(true), i); }

mode_t modeOf(const QString &file)
{
    struct stat s {};
    return ::stat(QFile::encodeName(file).constData(), &s) == 0 ? (s.st_mode & 07777) : 0;
}

// The program folder's key pair as it stands.
records::PublicKey publicKeyIn(const test::CoreRig &rig)
{
    return *records::readPublicKey(rig.file(QLatin1String(records::SealKey::PublicFile))).key;
}

}  // namespace

class SealedRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { meeting_ = std::make_unique<test::SampleMeeting>(true); }
    void cleanupTestCase() { meeting_.reset(); }

    void untouchedMeetingIsIntact()
    {
        const QString file = meeting_->recordsFile();
        const QString pub = meeting_->rig.file(QStringLiteral("tavenra.pub"));
        const Integrity i = checked(file, 1, pub);
        QCOMPARE(i.state, Integrity::State::Intact);
        QVERIFY(i.sealChecked);
        QCOMPARE(i.sealKind, records::SealKind::AtItsEnd);
        QCOMPARE(i.head.events, qint64(17));
        QCOMPARE(test::recordRows(file, QStringLiteral("select count(*) from events where"
                                                       " length(hash) = 32")),
                 QStringList{QStringLiteral("17")});
        // The seal signs the last event's link, with the key of the public key beside it.
        QCOMPARE(test::recordRows(file, QStringLiteral("select hex(head), hex(key_id), kind,"
                                                       " last_event, events from seals")),
                 QStringList{QStringLiteral("%1|%2|1|17|17")
                                 .arg(QString::fromLatin1(i.head.hash.toHex().toUpper()),
                                      QString::fromLatin1(
                                          publicKeyIn(meeting_->rig).id.toHex().toUpper()))});
        QVERIFY2(described(i).startsWith(QStringLiteral("Intact: 17 events, sealed at its end")),
                 qPrintable(described(i)));
    }

    // Each change made with the sqlite3 shell after the seal is found, and the first row that
    // does not fit is named.
    void changesAreFoundAndNamed_data()
    {
        QTest::addColumn<QString>("statements");
        QTest::addColumn<Integrity::Fault>("fault");
        QTest::addColumn<QString>("named");
        using F = Integrity::Fault;
        QTest::newRow("an event changed") << "update events set name = 'Zhao Liu' where id = 5;"
                                          << F::Changed << "Broken at events row 5";
        QTest::newRow("an event deleted")
            << "delete from events where id = 5;" << F::Changed << "Broken at events row 6";
        QTest::newRow("the last event deleted")
            << "delete from events where id = 17;" << F::Missing << "Broken at events row 17";
        QTest::newRow("two events swapped")
            << "update events set id = -1 where id = 5; update events set id = 5 where id = 6;"
               " update events set id = 6 where id = -1;"
            << F::Changed << "Broken at events row 5";
        QTest::newRow("an event's time moved")
            << "update events set at = (select at from events where id = 6) where id = 5;"
            << F::Changed << "Broken at events row 5";
        QTest::newRow("an event inserted")
            << "insert into events (meeting, at, kind, unit) values (1, 0, 5, 9);" << F::NoLink
            << "Broken at events row 18";
        QTest::newRow("an event inserted with a link of its own")
            << "insert into events (id, meeting, at, kind, unit, hash) values (18, 1, 0, 5, 9,"
               " NEWLINK);"
            << F::Added << "Broken at events row 18";
        QTest::newRow("a vote's tally changed")
            << "update votes set count1 = 3 where id = 1;" << F::Changed << "Broken at votes row 1";
        QTest::newRow("an answer deleted")
            << "delete from vote_answers where unit = 5;" << F::Missing
            << "Broken at vote_answers (vote 1, unit 5)";
        QTest::newRow("an answer added")
            << "insert into vote_answers values (1, 9, 1, 'Zhao Liu', 'Delegate', 0);" << F::Added
            << "Broken at vote_answers (vote 1, unit 9)";
        QTest::newRow("a roster row changed")
            << "update roster set name = 'Zhao Liu' where unit = 9;" << F::Changed
            << "Broken at roster (event 13, unit 9)";
        QTest::newRow("the meeting's title changed")
            << "update meetings set title = 'Another meeting';" << F::Changed
            << "Broken at meetings row 1";
        QTest::newRow("the meeting's end changed") << "update meetings set ended = ended + 60000;"
                                                   << F::Changed << "Broken at meetings row 1";
        QTest::newRow("the seal's signature replaced")
            << "update seals set signature = randomblob(64);" << F::SealChanged
            << "Broken at seals row 1";
        QTest::newRow("the seal made to cover a changed vote")
            << "update votes set count1 = 3; update seals set manifest = randomblob(441);"
            << F::SealChanged << "Broken at seals row 1";
        QTest::newRow("every link worked out again after a change")
            << "update events set name = 'Zhao Liu' where id = 5; REWRITE" << F::ChainRewritten
            << "Broken at events row 17";
    }
    void changesAreFoundAndNamed()
    {
        QFETCH(QString, statements);
        QFETCH(Integrity::Fault, fault);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("records.db"));
        for (const char *suffix : {"", "-wal"})
            QVERIFY(QFile::copy(meeting_->recordsFile() + QLatin1String(suffix),
                                file + QLatin1String(suffix)));
        const QString pub = meeting_->rig.file(QStringLiteral("tavenra.pub"));
        QCOMPARE(checked(file, 1, pub).state, Integrity::State::Intact);

        // Links as anyone can work them out: the chain alone proves nothing after its seal.
        const auto links = [&](qint64 upTo) {
            QByteArray head;
            const records::ReadOnlyRecords records(file, true);
            QSqlDatabase db = records.database();
            records::readChainStart(db, 1, &head);
            QSqlQuery q(db);
            q.exec(QStringLiteral("select %1 from events order by id")
                       .arg(QLatin1String(records::eventColumns)));
            QString sql;
            while (q.next() && q.value(0).toLongLong() <= upTo) {
                QVariantList values;
                for (int c = 1; c < 12; ++c)
                    values << q.value(c);
                head = records::eventHash(head, q.value(0).toLongLong(), values);
                sql += QStringLiteral("update events set hash = X'%1' where id = %2;")
                           .arg(QString::fromLatin1(head.toHex()))
                           .arg(q.value(0).toLongLong());
            }
            return std::make_pair(head, sql);
        };
        if (statements.contains(QLatin1String("NEWLINK"))) {
            QVariantList values{1, 0, 5, 9};
            const QByteArray link = records::eventHash(links(17).first, 18, values);
            statements.replace(QStringLiteral("NEWLINK"),
                               QStringLiteral("X'%1'").arg(QString::fromLatin1(link.toHex())));
        }
        const bool relink = statements.endsWith(QLatin1String("REWRITE"));
        statements.remove(QStringLiteral("REWRITE"));
        const QString answer = test::sqliteFile(file, statements);
        QVERIFY2(!answer.startsWith(QLatin1String("ERROR")), qPrintable(answer));
        if (relink)
            QCOMPARE(test::sqliteFile(file, links(17).second), QString());

        const Integrity i = checked(file, 1, pub);
        QCOMPARE(i.state, Integrity::State::Broken);
        QCOMPARE(i.fault, fault);
        QCOMPARE(records::integrityText(records::Texts(true), i), named);
        // Without the public key, what the seal says is still held against the rows.
        const Integrity unsigned_ = checked(file, 1);
        QVERIFY(!unsigned_.sealChecked);
        if (fault != Integrity::Fault::SealChanged) {
            QCOMPARE(unsigned_.state, Integrity::State::Broken);
            QCOMPARE(records::integrityText(records::Texts(true), unsigned_), named);
        }
    }

    // Someone without the key changes a row and puts a seal of their own in place of the
    // console's: the rows match that seal, but it is named as made by another key. Without a
    // copy of the public key it would pass, which is why one is kept elsewhere.
    void aSealMadeAgainWithAnotherKeyIsNamed()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("records.db"));
        for (const char *suffix : {"", "-wal"})
            QVERIFY(QFile::copy(meeting_->recordsFile() + QLatin1String(suffix),
                                file + QLatin1String(suffix)));
        QCOMPARE(test::sqliteFile(file, QStringLiteral("update votes set count1 = 3 where id = 1;"
                                                       " delete from seals;")),
                 QString());
        records::SealContent content;
        {
            const records::ReadOnlyRecords records(file, true);
            QSqlDatabase db = records.database();
            QVERIFY(!records::readSealContent(db, 1, records::SealKind::AtItsEnd,
                                              meeting_->rig.time.currentMSecsSinceEpoch(), &content)
                         .isValid());
        }
        const records::KeyPair other = records::KeyPair::generate();
        const auto hex = [](const QByteArray &b) {
            return QStringLiteral("X'%1'").arg(QString::fromLatin1(b.toHex()));
        };
        QCOMPARE(
            test::sqliteFile(
                file, QStringLiteral("insert into seals (meeting, kind, at, last_event, events,"
                                     " head, manifest, key_id, signature) values (1, 1, %1,"
                                     " %2, %3, %4, %5, %6, %7);")
                          .arg(content.at)
                          .arg(*content.lastEvent)
                          .arg(content.events)
                          .arg(hex(content.head), hex(content.manifest), hex(other.pub.id),
                               hex(other.sign(records::sealMessage(content))))),
            QString());

        const Integrity i = checked(file, 1, meeting_->rig.file(QStringLiteral("tavenra.pub")));
        QCOMPARE(i.state, Integrity::State::OtherKey);
        QCOMPARE(records::integrityText(records::Texts(true), i),
                 QStringLiteral("Sealed by another key"));
        QVERIFY2(described(i).contains(QStringLiteral("made with key ") + other.pub.idText()),
                 qPrintable(described(i)));
        const Integrity unchecked = checked(file, 1);
        QCOMPARE(unchecked.state, Integrity::State::Intact);
        QVERIFY(!unchecked.sealChecked);
    }

    // A console killed in a meeting leaves it without an end and without a seal: the next
    // start seals it as it stands, and says so.
    void meetingOfAKilledConsoleIsSealedAfterTheFact()
    {
        test::CoreRig rig;
        const QString file = rig.file(QStringLiteral("records.db"));
        {
            test::RecordingNotifier quiet;
            records::Store earlier(file, rig->language(), quiet, rig.time);
            records::Recorder recorder(earlier, rig.time);
            recorder.beginMeeting(QStringLiteral("killed"), true, {}, true);
            recorder.micReport(3, true);
        }
        const QString pub = rig.file(QStringLiteral("tavenra.pub"));
        QCOMPARE(checked(file, 1, pub).state, Integrity::State::Unsealed);
        rig.time.advance(60000);
        rig->beginMeeting();
        rig->records().commit();
        QVERIFY(rig.notifier.errors.isEmpty());

        const Integrity killed = checked(file, 1, pub);
        QCOMPARE(killed.state, Integrity::State::AfterTheFact);
        QVERIFY(killed.sealChecked);
        QVERIFY(!killed.chainedLate);
        QCOMPARE(killed.sealedAt, rig.time.currentMSecsSinceEpoch());
        QVERIFY2(described(killed).startsWith(QStringLiteral("Not sealed at its end")),
                 qPrintable(described(killed)));
        QCOMPARE(test::recordRows(file, QStringLiteral("select ended from meetings where id = 1")),
                 QStringList{QStringLiteral("-")});
        // The running meeting is this run's: it is sealed at its own end.
        QCOMPARE(checked(file, 2, pub).state, Integrity::State::Unsealed);
        rig->shutDown();
        QCOMPARE(checked(file, 2, pub).state, Integrity::State::Intact);
        QCOMPARE(
            test::recordRows(file, QStringLiteral("select meeting, kind from seals order by id")),
            (QStringList{QStringLiteral("1|2"), QStringLiteral("2|1")}));
    }

    // An earlier version's file is upgraded in one transaction: its rows chained in their
    // order, its meetings marked as chained late and sealed after the fact.
    void earlierFileIsChainedAndSealedAfterTheFact()
    {
        test::CoreRig rig;
        const QString file = rig.file(QStringLiteral("records.db"));
        QVERIFY(test::writeFirstVersionRecords(file));
        const QStringList rows =
            test::recordRows(file, QStringLiteral("select id, meeting, at, kind, ref from events"));
        rig->beginMeeting();
        rig->records().commit();
        QVERIFY(rig.notifier.errors.isEmpty());
        QCOMPARE(test::recordRows(file, QStringLiteral("select id, meeting, at, kind, ref from"
                                                       " events where meeting = 1")),
                 rows);
        const Integrity earlier = checked(file, 1, rig.file(QStringLiteral("tavenra.pub")));
        QCOMPARE(earlier.state, Integrity::State::AfterTheFact);
        QVERIFY(earlier.chainedLate);
        QCOMPARE(earlier.head.events, qint64(4));
        QVERIFY2(described(earlier).startsWith(QStringLiteral("Recorded by an earlier version and "
                                                              "chained when it was upgraded")),
                 qPrintable(described(earlier)));
        QCOMPARE(test::recordRows(file, QStringLiteral("select chained_late from meetings")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("-")}));
    }

    // A fault puts a new file in place during the meeting: the meeting goes on there under
    // its ids, and the new file's chain holds from the meeting's start to its seal.
    void newFileAfterAFaultHoldsAWholeChain()
    {
        test::CoreRig rig;
        const QString file = rig.file(QStringLiteral("records.db"));
        rig.units({3, 5});
        rig->beginMeeting();
        rig->vote().start(QStringLiteral("预算"), QStringLiteral("同意"), QStringLiteral("不同意"),
                          QStringLiteral("弃权"), 2);
        QCoreApplication::processEvents();
        {
            QSqlQuery q(rig->records().database());
            QVERIFY(q.exec(QStringLiteral("pragma page_count")) && q.next());
            const int pages = q.value(0).toInt();
            q.finish();
            QVERIFY(q.exec(QStringLiteral("pragma max_page_count = %1").arg(pages)));
        }
        for (int i = 0; i < 3000; ++i)
            rig.receive(QByteArray::fromHex("FDEF03") + char((i + 1) % 2));
        QCoreApplication::processEvents();
        QCOMPARE(rig.notifier.errors.size(), 1);
        rig.time.advance(2000);
        rig.receiveHex("B2050A02");
        rig.time.advance(1000);
        rig->micPanel().toggleMic(5);
        rig->shutDown();
        QCOMPARE(rig.notifier.errors.size(), 1);

        const Integrity i = checked(file, 1, rig.file(QStringLiteral("tavenra.pub")));
        QVERIFY2(i.state == Integrity::State::Intact, qPrintable(described(i)));
        // The meeting's and the vote's start are laid down again under their own ids.
        const QString starts = QStringLiteral("select id, kind from events where kind in (1, 9)");
        QCOMPARE(test::recordRows(file, starts).size(), 2);
        QCOMPARE(
            test::recordRows(file, starts),
            test::recordRows(rig.file(QStringLiteral("records-2026-03-05-090000.db")), starts));
    }

    // Turns that waited for a file another program held are chained in the order they were
    // made.
    void turnsThatWaitedAreChainedInOrder()
    {
        test::CoreRig rig;
        const QString file = rig.file(QStringLiteral("records.db"));
        rig.units({3, 5});
        rig->beginMeeting();
        rig->records().commit();
        test::HeldFile holder(file);
        QVERIFY(holder.take());
        for (int i = 0; i < 6; ++i) {
            rig->micPanel().toggleMic(i % 2 ? 5 : 3);
            rig.time.advance(500);
            QCoreApplication::processEvents();
        }
        QVERIFY(rig->records().held());
        QVERIFY(holder.release());
        rig.time.advance(500);
        rig->shutDown();
        const Integrity i = checked(file, 1, rig.file(QStringLiteral("tavenra.pub")));
        QVERIFY2(i.state == Integrity::State::Intact, qPrintable(described(i)));
        // The meeting's start, the link lost (no central unit), the login; the clicks; the
        // speeches closed at the end and the end.
        QCOMPARE(i.head.events, qint64(3 + 6 + 2 + 1));
    }

    // A key that cannot be used never stops the meeting: the records go on unsealed, the
    // operator is told once without waiting, and the key file stays as it is.
    void withoutAUsableKeyTheRecordsGoOnUnsealed_data()
    {
        QTest::addColumn<QByteArray>("secret");  // "-": none
        QTest::addColumn<QByteArray>("pub");     // "-": none
        QTest::addColumn<QString>("told");
        const records::KeyPair pair = records::KeyPair::generate();
        QByteArray damaged = records::secretKeyFile(pair);
        const qsizetype inKey = damaged.indexOf('\n') + 100;
        damaged[inKey] = damaged[inKey] == 'A' ? 'B' : 'A';
        QByteArray encrypted = records::secretKeyFile(pair);
        {
            QByteArray blob = QByteArray::fromBase64(encrypted.split('\n').at(1));
            blob[2] = 'S';
            blob[3] = 'c';
            encrypted = encrypted.split('\n').at(0) + '\n' + blob.toBase64() + '\n';
        }
        QTest::newRow("damaged") << damaged << QByteArray("-") << "is damaged";
        QTest::newRow("encrypted") << encrypted << QByteArray("-") << "is damaged (or encrypted)";
        QTest::newRow("cut short")
            << records::secretKeyFile(pair).left(90) << QByteArray("-") << "is damaged";
        QTest::newRow("only the public key left")
            << QByteArray("-") << records::publicKeyFile(pair.pub) << "is missing, but its public";
    }
    void withoutAUsableKeyTheRecordsGoOnUnsealed()
    {
        QFETCH(QByteArray, secret);
        QFETCH(QByteArray, pub);
        QFETCH(QString, told);
        test::CoreRig::Options english;
        english.english = true;
        test::CoreRig rig(english);
        const QString secretFile = rig.file(QStringLiteral("tavenra.key"));
        const QString pubFile = rig.file(QStringLiteral("tavenra.pub"));
        if (secret != "-")
            test::writeFile(secretFile, secret);
        if (pub != "-")
            test::writeFile(pubFile, pub);
        const QStringList before = QDir(rig.dir.path()).entryList(QDir::Files, QDir::Name);
        rig.units({3});
        rig->beginMeeting();
        for (int i = 0; i < 4; ++i) {
            rig->micPanel().toggleMic(3);
            rig.time.advance(1000);
        }
        rig->shutDown();
        QCOMPARE(rig.notifier.notices.size(), 1);
        QCOMPARE(rig.notifier.errors, rig.notifier.notices);
        QVERIFY2(rig.notifier.notices[0].contains(told) &&
                     rig.notifier.notices[0].contains(QDir::toNativeSeparators(secretFile)) &&
                     rig.notifier.notices[0].contains(QStringLiteral("but not sealed")),
                 qPrintable(rig.notifier.notices[0]));
        QCOMPARE(test::readFile(secretFile), secret == "-" ? QByteArray("<unreadable>") : secret);
        QCOMPARE(test::readFile(pubFile), pub == "-" ? QByteArray("<unreadable>") : pub);
        QStringList after = QDir(rig.dir.path()).entryList(QDir::Files, QDir::Name);
        after.removeIf([](const QString &n) { return n.startsWith(QLatin1String("records")); });
        QCOMPARE(after, before);
        const Integrity i = checked(rig.file(QStringLiteral("records.db")), 1);
        QCOMPARE(i.state, Integrity::State::Unsealed);
        QCOMPARE(i.head.events, qint64(3 + 4 + 1));
    }

    // The key pair is made when a seal first needs it, the secret key the owner's alone from
    // its first byte and the public key for anyone to read; the seal is by that key.
    void keyPairIsMadeAtFirstNeed()
    {
        test::CoreRig rig;
        const QString secret = rig.file(QStringLiteral("tavenra.key"));
        const QString pub = rig.file(QStringLiteral("tavenra.pub"));
        rig->beginMeeting();
        rig->records().commit();
        QVERIFY(!QFileInfo::exists(secret));
        QVERIFY(!QFileInfo::exists(pub));
        rig->shutDown();
        QCOMPARE(modeOf(secret), mode_t(0600));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(modeOf(pub), mode_t(0666 & ~mask));
        const std::optional<records::KeyPair> pair =
            records::parseSecretKey(test::readFile(secret));
        QVERIFY(pair);
        QCOMPARE(publicKeyIn(rig).id, pair->pub.id);
        QCOMPARE(publicKeyIn(rig).key, pair->pub.key);
        QVERIFY(test::readFile(pub).startsWith("untrusted comment: minisign public key " +
                                               pair->pub.idText().toLatin1() + "\n"));
        QCOMPARE(checked(rig.file(QStringLiteral("records.db")), 1, pub).state,
                 Integrity::State::Intact);

        // A public key that went missing is written again from the secret one; the secret key
        // is never made again.
        QVERIFY(QFile::remove(pub));
        const QByteArray secretBytes = test::readFile(secret);
        records::SealKey again(rig.appDir());
        QVERIFY(again.pair());
        QCOMPARE(test::readFile(secret), secretBytes);
        QCOMPARE(publicKeyIn(rig).id, pair->pub.id);
    }

private:
    std::unique_ptr<test::SampleMeeting> meeting_;
};

TAVENRA_TEST(SealedRecordsTest)
#include "tst_sealedrecords.moc"
