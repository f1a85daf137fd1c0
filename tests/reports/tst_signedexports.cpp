// Signed exports and the checks on the command line: every export has a detached signature
// that Debian's minisign verifies, a PDF's footer carries the meeting's chain head and the
// key's id, and `verify` and `verify-file` find a change and name it, each failure to check
// with a status of its own.
#include "records/chain.h"
#include "records/minisign.h"
#include "records/reader.h"
#include "records/sealkey.h"
#include "reports/export.h"
#include "support/files.h"
#include "support/mtdb.h"
#include "support/recordsdb.h"
#include "support/recordstool.h"
#include "support/registry.h"
#include "support/samplemeeting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tavenra;
using reports::Format;
using reports::Report;
using test::recordsTool;
using test::ToolRun;

namespace {

// Status is minisign's exit code, or -1 when there was no verdict: tool not installed, not
// finished in time, or crashed. In the first two cases out holds the reason instead of minisign's
// output, so a failed check prints it.
struct Minisign {
    int status = -1;
    QString out;
};

// Debian's minisign verifying file against its signature beside it and a public key file.
Minisign minisignVerifies(const QString &file, const QString &publicKey)
{
    // Looked up before starting, so that a machine without the tool fails with a message that says
    // how to get it.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    if (tool.isEmpty())
        return {-1, QStringLiteral("minisign is not installed (scripts/setup.sh installs it)")};
    QProcess p;
    // The tests search one string for the verdict and the trusted comment, whichever stream
    // minisign prints them on.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, {QStringLiteral("-Vm"), file, QStringLiteral("-p"), publicKey});
    // False after 30 seconds, and also when the process could not be started.
    if (!p.waitForFinished(30000))
        return {-1, QStringLiteral("minisign did not finish")};
    // An exit code means nothing after a crash, so a crash becomes -1 and cannot pass for status
    // 0.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

// The "-" sends the text to standard output, so no second file is needed. On a timeout the message
// is returned in place of the text: the caller's search then fails and prints it.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QStringLiteral("pdftotext did not finish");
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// One sample meeting, built once, serves the whole class. Tests read its records and key in place,
// but whatever they damage is a copy in a temporary directory of their own, so rows don't depend
// on each other's order. Each _data slot fills the table for the test of the same name, which then
// runs once per row.
class SignedExportsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        meeting_ = std::make_unique<test::SampleMeeting>(true);
        folder_ = meeting_->rig.appDir();
        // Joined with no separator, so one of the two parts has to bring the slash.
        pub_ = folder_ + QLatin1String(records::SealKey::PublicFile);
        QVERIFY(QFileInfo::exists(pub_));
        const records::Reader reader(meeting_->rig->records().database(), true);
        // Read from the records rather than written into the tests, because the expected hash and
        // key id belong to this run's meeting and key. Meeting 1 is the one the tests export.
        head_ = records::hexOf(reader.chainHead(1)->hash);
        keyId_ = records::readPublicKey(pub_).key->idText();
    }
    void cleanupTestCase() { meeting_.reset(); }

    // The console's exports and the tool's: minisign verifies each, and its trusted comment
    // names the meeting's chain head as the export read it.
    void minisignVerifiesEveryExport_data()
    {
        QTest::addColumn<Report>("report");
        QTest::addColumn<Format>("format");
        QTest::addColumn<bool>("byTheTool");
        // Four reports, each by both routes, make eight rows; minutes and votes go to PDF,
        // attendance and speaking to CSV.
        for (const bool tool : {false, true}) {
            const char *by = tool ? "tool" : "console";
            QTest::addRow("minutes, pdf, %s", by) << Report::Minutes << Format::Pdf << tool;
            QTest::addRow("votes, pdf, %s", by) << Report::Votes << Format::Pdf << tool;
            QTest::addRow("attendance, csv, %s", by) << Report::Attendance << Format::Csv << tool;
            QTest::addRow("speaking, csv, %s", by) << Report::Speaking << Format::Csv << tool;
        }
    }
    void minisignVerifiesEveryExport()
    {
        QFETCH(Report, report);
        QFETCH(Format, format);
        QFETCH(bool, byTheTool);
        // Rows share two names, export.pdf and export.csv, in one directory. A later row therefore
        // writes over an earlier export and its signature, and would fail here if the old
        // signature stayed.
        const QString file =
            out_.filePath(QStringLiteral("export.") + (format == Format::Pdf ? "pdf" : "csv"));
        if (byTheTool) {
            // Indexed by the enum's number, so the order must follow Report's values: the name at
            // 0 is votes, at 3 minutes. Reordering the enum without this list would export a
            // different report than the row names.
            const char *names[] = {"votes", "attendance", "speaking", "minutes"};
            const ToolRun run =
                recordsTool({QStringLiteral("--folder"), folder_, QStringLiteral("export"),
                             QLatin1String(names[int(report)]), QStringLiteral("--meeting"),
                             QStringLiteral("1"), QStringLiteral("--format"),
                             format == Format::Pdf ? QStringLiteral("pdf") : QStringLiteral("csv"),
                             QStringLiteral("--out"), file});
            QVERIFY2(run.status == 0, qPrintable(run.err));
        } else {
            // Loaded from the same folder the tool is given, so pub_ checks the signatures of both
            // routes.
            records::SealKey key(folder_);
            const records::Reader reader(meeting_->rig->records().database(), true);
            QVERIFY(reports::exportReport(reader, 1, report, format, file, true,
                                          reports::ExportOptions{{}, {}, {}, &key}));
        }
        const Minisign checked = minisignVerifies(file, pub_);
        QVERIFY2(checked.status == 0, qPrintable(checked.out));
        // The fields are separated by tabs and the file is given by its bare name, as in
        // file:export.pdf, meeting:1, event:17. The 17 is the sample meeting's last event; adding
        // an event to the sample changes it here, in the footer lines and in the inserted row's
        // number below.
        QVERIFY2(checked.out.contains(QStringLiteral("Signature and comment signature verified")) &&
                     checked.out.contains(QStringLiteral("\tfile:%1\tmeeting:1\tevent:17\thead:%2")
                                              .arg(QFileInfo(file).fileName(), head_)),
                 qPrintable(checked.out));
        // No --pub here: the tool has to find the public key through the folder.
        const ToolRun own =
            recordsTool({QStringLiteral("--folder"), folder_, QStringLiteral("verify-file"), file});
        QCOMPARE(own.status, 0);
        QVERIFY2(own.out.contains(QStringLiteral("signature good, key ") + keyId_),
                 qPrintable(own.out));
    }

    // A printed page can be matched to its file and to the records.
    void pdfFooterCarriesTheChainHeadAndTheKey_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("line");
        // %1 takes the chain head and %2 the key's id in both languages. The text must come out of
        // the PDF as one unbroken run, since it is searched for whole.
        QTest::newRow("English") << true << "Records chain: meeting 1, event 17, head %1 · key %2";
        QTest::newRow("Chinese") << false << "记录链：会议 1，事件 17，链头 %1 · 密钥 %2";
    }
    void pdfFooterCarriesTheChainHeadAndTheKey()
    {
        QFETCH(bool, english);
        QFETCH(QString, line);
        const QString file = out_.filePath(QStringLiteral("footer.pdf"));
        records::SealKey key(folder_);
        // The same flag goes to the reader and to the export, so both work in one language.
        const records::Reader reader(meeting_->rig->records().database(), english);
        QVERIFY(reports::exportReport(reader, 1, Report::Attendance, Format::Pdf, file, english,
                                      reports::ExportOptions{{}, {}, {}, &key}));
        const QString text = pdfText(file);
        QVERIFY2(text.contains(line.arg(head_, keyId_)), qPrintable(text));
    }

    // Without a key (a library caller gives none, or the key cannot be used), the export is
    // written unsigned and an earlier file's signature does not stay beside it.
    void unsignedExportLeavesNoStaleSignature()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("votes.csv"));
        // A leftover planted before the export: if it stayed, the new file would sit beside a
        // signature that was made for something else.
        test::writeFile(file + QStringLiteral(".minisig"), "an earlier file's signature\n");
        const records::Reader reader(meeting_->rig->records().database(), true);
        // Leaving out the options means no key; the export still has to report success.
        QVERIFY(reports::exportReport(reader, 1, Report::Votes, Format::Csv, file, true));
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".minisig")));

        // The tool says why, with a status of its own, and still writes the export.
        QTemporaryDir folder;
        // The folder holds nothing but a broken key, while --db points at the good records, so the
        // key is the one thing that can go wrong.
        test::writeFile(folder.filePath(QStringLiteral("tavenra.key")), "not a key\n");
        const ToolRun run = recordsTool(
            {QStringLiteral("--folder"), folder.path(), QStringLiteral("--db"),
             meeting_->recordsFile(), QStringLiteral("export"), QStringLiteral("votes"),
             QStringLiteral("--meeting"), QStringLiteral("1"), QStringLiteral("--format"),
             QStringLiteral("csv"), QStringLiteral("--out"), file});
        // The export is written, but the status isn't 0, so a script can tell an unsigned export
        // from a signed one.
        QCOMPARE(run.status, 6);
        QVERIFY2(run.err.contains(QStringLiteral("is damaged")) &&
                     run.err.contains(QStringLiteral("written without a signature")),
                 qPrintable(run.err));
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".minisig")));
        // The broken key file must be left as it was: making a new key over it would fail here.
        QCOMPARE(test::readFile(folder.filePath(QStringLiteral("tavenra.key"))),
                 QByteArray("not a key\n"));
    }

    // verify-file: a good file, a file changed by a byte, and each thing that keeps it from
    // checking, with its own status and a clear message.
    void verifyFileFindsChangesAndRefuses_data()
    {
        // A word that picks the branch below which does the damage; an empty one matches no branch
        // and leaves the files as exported.
        QTest::addColumn<QString>("spoil");
        // 0 is a good file and 1 a proven change; the others say why there was no verdict: 3
        // export unreadable, 5 public key missing, 6 public key damaged, 7 another key's
        // signature, 8 signature missing or damaged.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("untouched") << "" << 0 << "signature good";
        QTest::newRow("one byte of the export changed")
            << "byte" << 1 << "does not match its signature: it was changed after it was signed";
        QTest::newRow("the trusted comment changed") << "comment" << 1 << "the trusted comment of";
        QTest::newRow("the export missing") << "no export" << 3 << "cannot be read";
        QTest::newRow("the signature missing") << "no signature" << 8 << "is missing";
        QTest::newRow("the signature truncated") << "truncated" << 8 << "is damaged or truncated";
        QTest::newRow("a signature of another key") << "other key" << 7 << "was signed with key";
        QTest::newRow("the public key missing") << "no public key" << 5 << "is missing";
        QTest::newRow("the public key damaged")
            << "damaged public key" << 6 << "is damaged (not a minisign Ed25519 public key)";
    }
    void verifyFileFindsChangesAndRefuses()
    {
        QFETCH(QString, spoil);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("minutes.pdf"));
        const QString signature = reports::signatureFileOf(file);
        const QString pub = dir.filePath(QStringLiteral("copy.pub"));
        // A copy, because two rows remove or cut the public key and pub_ is needed by the other
        // tests.
        QVERIFY(QFile::copy(pub_, pub));
        records::SealKey key(folder_);
        const records::Reader reader(meeting_->rig->records().database(), true);
        QVERIFY(reports::exportReport(reader, 1, Report::Minutes, Format::Pdf, file, true,
                                      reports::ExportOptions{{}, {}, {}, &key}));
        // Both are read before the damage, so the branches start from the files as they were
        // signed.
        QByteArray bytes = test::readFile(file);
        const QByteArray signed_ = test::readFile(signature);
        if (spoil == QLatin1String("byte")) {
            // Flipping the lowest bit always gives a different byte, 0x41 becoming 0x40 for
            // instance, and keeps the file's length.
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
            test::writeFile(file, bytes);
        } else if (spoil == QLatin1String("comment")) {
            // The signature over the file still holds after this; it is the second signature,
            // which covers the trusted comment, that no longer fits.
            test::writeFile(signature, QByteArray(signed_).replace("meeting:1", "meeting:2"));
        } else if (spoil == QLatin1String("no export")) {
            QFile::remove(file);
        } else if (spoil == QLatin1String("no signature")) {
            QFile::remove(signature);
        } else if (spoil == QLatin1String("truncated")) {
            // Thirty bytes from the end cut into the last line, the base64 of the comment's
            // signature, which is 88 characters when whole.
            test::writeFile(signature, signed_.left(signed_.size() - 30));
        } else if (spoil == QLatin1String("other key")) {
            // Made over the unchanged export's hash, so this signature is sound in itself and
            // differs just in its key. That is why the row expects 7 and not 1.
            const records::KeyPair other = records::KeyPair::generate();
            test::writeFile(signature,
                            records::signatureFile(other, records::fileHashOf(bytes), "other"));
        } else if (spoil == QLatin1String("no public key")) {
            QFile::remove(pub);
        } else if (spoil == QLatin1String("damaged public key")) {
            // The key's base64 line takes 56 characters and follows a comment line, so 60 bytes
            // cannot hold the whole key.
            test::writeFile(pub, test::readFile(pub_).left(60));
        }
        // The folder still has a good public key. The rows that spoil the copy expect 5 and 6, so
        // the tool must not fall back to the folder's key when --pub is given.
        const ToolRun run =
            recordsTool({QStringLiteral("--folder"), folder_, QStringLiteral("--pub"), pub,
                         QStringLiteral("verify-file"), file});
        QCOMPARE(run.status, status);
        // A good result is looked for on standard output, a failure on standard error.
        QVERIFY2((status == 0 ? run.out : run.err).contains(message),
                 qPrintable(run.err + run.out));
        if (status != 0)
            QVERIFY2(run.err.startsWith(QStringLiteral("tavenra-records: ")), qPrintable(run.err));
        // Debian's minisign agrees on the file itself.
        if (spoil.isEmpty() || spoil == QLatin1String("byte"))
            QCOMPARE(minisignVerifies(file, pub).status == 0, status == 0);
    }

    // verify: an untouched file, changes made with the sqlite3 shell (found and named), and
    // each thing that keeps it from checking.
    void verifyFindsChangesAndRefuses_data()
    {
        QTest::addColumn<QString>("statements");  // on a copy of the records; "" none
        QTest::addColumn<QString>("pub");         // the public key: OWN, OTHER, NONE, DAMAGED
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // With no arguments after the command, verify checks the whole file.
        const QStringList all;
        QTest::newRow("untouched") << ""
                                   << "OWN" << all << 0 << "every meeting is intact";
        QTest::newRow("one meeting of the file")
            << ""
            << "OWN" << QStringList{"--meeting", "1"} << 0 << "meeting 1 (";
        QTest::newRow("a row changed")
            << "update events set unit = 4 where id = 3;"
            << "OWN" << all << 1 << "Broken: events row 3 does not fit the chain";
        // The row named is 4, not 3: the deleted row can't be shown, and its successor is the
        // first whose link no longer follows from the one before.
        QTest::newRow("a row deleted")
            << "delete from events where id = 3;"
            << "OWN" << all << 1 << "Broken: events row 4 does not fit the chain";
        // The id -1 is a parking place, as two rows can't hold id 3 at once. After the swap, row 3
        // is the first that does not fit.
        QTest::newRow("two rows swapped")
            << "update events set id = -1 where id = 3; update events set id = 3 where id = 4;"
               " update events set id = 4 where id = -1;"
            << "OWN" << all << 1 << "Broken: events row 3 does not fit the chain";
        // The sample has 17 events, so SQLite gives the new row id 18. Nothing before it is
        // disturbed, hence a message about a missing link rather than a misfit.
        QTest::newRow("a row inserted")
            << "insert into events (meeting, at, kind) values (1, 0, 3);"
            << "OWN" << all << 1
            << "Broken: events row 18 has no link in the chain: it was inserted";
        QTest::newRow("a vote's tally changed")
            << "update votes set count2 = 0;"
            << "OWN" << all << 1 << "Broken: votes row 1 was changed after the seal";
        // 64 bytes is the length of a real Ed25519 signature, so a check of the length would not
        // catch this; the signature has to be verified.
        QTest::newRow("the seal replaced")
            << "update seals set signature = randomblob(64);"
            << "OWN" << all << 1 << "Broken: the seal, seals row 1, does not match its signature";
        QTest::newRow("a meeting not in the file")
            << ""
            << "OWN" << QStringList{"--meeting", "9"} << 2 << "there is no meeting 9";
        // The chain can be followed without a key, but the seals cannot be checked, so the result
        // must not be 0.
        QTest::newRow("no public key")
            << ""
            << "NONE" << all << 5 << "the seals' signatures were not checked";
        QTest::newRow("a damaged public key") << ""
                                              << "DAMAGED" << all << 6 << "is damaged";
        QTest::newRow("the public key of another key pair")
            << ""
            << "OTHER" << all << 7 << "a seal was made with another key";
        // Two things are wrong at once, a removed answer and no key. The status must be 1, not 5,
        // so that a missing key cannot hide a change.
        QTest::newRow("a change found outweighs a missing key")
            << "delete from vote_answers where unit = 7;"
            << "NONE" << all << 1
            << "Broken: vote_answers (vote 1, unit 7) was removed after the seal";
    }
    void verifyFindsChangesAndRefuses()
    {
        QFETCH(QString, statements);
        QFETCH(QString, pub);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("records.db"));
        // The meeting still has its database open, and recent commits may be in the write-ahead
        // log alone. Without the -wal file the copy could lack them.
        for (const char *suffix : {"", "-wal"})
            QVERIFY(QFile::copy(meeting_->recordsFile() + QLatin1String(suffix),
                                file + QLatin1String(suffix)));
        // The helper returns the error text, so an empty string means the statements ran.
        if (!statements.isEmpty())
            QCOMPARE(test::sqliteFile(file, statements), QString());
        // NONE matches no branch below, which leaves this path without a file.
        const QString pubFile = dir.filePath(QStringLiteral("kept-elsewhere.pub"));
        if (pub == QLatin1String("OWN"))
            QVERIFY(QFile::copy(pub_, pubFile));
        else if (pub == QLatin1String("OTHER"))
            test::writeFile(pubFile, records::publicKeyFile(records::KeyPair::generate().pub));
        else if (pub == QLatin1String("DAMAGED"))
            test::writeFile(pubFile, "untrusted comment: minisign public key\nRWQ=\n");
        // Taken after the statements, so the comparison at the end covers the tool's run alone.
        // Verifying must not write to the records, not even by folding the log into the main file.
        const QByteArray before = test::readFile(file);
        const ToolRun run =
            recordsTool(QStringList{QStringLiteral("--db"), file, QStringLiteral("--pub"), pubFile,
                                    QStringLiteral("verify")} +
                        arguments);
        QCOMPARE(run.status, status);
        QVERIFY2((run.out + run.err).contains(message), qPrintable(run.out + run.err));
        QCOMPARE(test::readFile(file), before);
    }

    // Records the tool cannot check: no file, or an earlier version's, which has no chain
    // until the console opens it.
    void verifyRefusesRecordsItCannotCheck()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("none.db"));
        ToolRun run = recordsTool({QStringLiteral("--db"), missing, QStringLiteral("verify")});
        QCOMPARE(run.status, 3);
        QVERIFY2(run.err.contains(QStringLiteral("does not exist")), qPrintable(run.err));

        const QString earlier = dir.filePath(QStringLiteral("records.db"));
        QVERIFY(test::writeFirstVersionRecords(earlier));
        // The tool has to refuse these records without upgrading them, so the bytes must be the
        // same afterwards.
        const QByteArray before = test::readFile(earlier);
        run = recordsTool({QStringLiteral("--db"), earlier, QStringLiteral("verify")});
        QCOMPARE(run.status, 4);
        QVERIFY2(
            run.err.contains(QStringLiteral("holds records of an earlier version (version 1)")),
            qPrintable(run.err));
        QCOMPARE(test::readFile(earlier), before);
    }

private:
    // A pointer, so that the meeting is built in initTestCase and torn down in cleanupTestCase
    // instead of living as long as the test object.
    std::unique_ptr<test::SampleMeeting> meeting_;
    QString folder_;
    QString pub_;
    QString head_;
    QString keyId_;
    // Holds the exports of the signing and footer tests, and is removed with the test object.
    QTemporaryDir out_;
};

TAVENRA_TEST(SignedExportsTest)
#include "tst_signedexports.moc"
