// The simulator's own message handling, on CentralUnit without a process or a terminal: what
// the console's tests read from tavenra-sim is what these lines and answers are.
#include "centralunit.h"
#include "support/registry.h"

#include <QCommandLineParser>
#include <QTest>

using namespace tavenra::sim;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the blanks between the pairs
// are only for reading: "B1 03" gives two bytes.
QByteArray bytes(const QString &hexText) { return QByteArray::fromHex(hexText.toLatin1()); }

// A central unit set up from a command line the way tavenra-sim sets itself up, and
// everything it printed and answered.
struct Rig {
    CentralUnit unit;
    QStringList lines;
    QStringList replies;  // in the TX lines' notation, to compare the two

    // Both signals are connected before configure runs, so output produced while options are
    // applied is kept as well. The lambdas hold this, so a Rig has to stay where it was
    // constructed.
    Rig()
    {
        QObject::connect(&unit, &CentralUnit::line, [this](const QString &l) { lines << l; });
        QObject::connect(&unit, &CentralUnit::reply, [this](const QByteArray &b) {
            replies << QString::fromLatin1(b.toHex(' ').toUpper());
        });
    }

    bool configure(const QStringList &arguments, QString *error)
    {
        // All three owners must add their options before the parse, since an option not yet
        // declared would be reported as unknown.
        QCommandLineParser parser;
        CentralUnit::addOptions(parser);
        Voting::addOptions(parser);
        Camera::addOptions(parser);
        // The parser takes the first entry as the program's name, hence the one put in front.
        // parse returns false on an error, where process would end the whole test program.
        if (!parser.parse(QStringList{QStringLiteral("tavenra-sim")} + arguments)) {
            *error = parser.errorText();
            return false;
        }
        // Stops at the first owner that refuses, so error holds that owner's text and the later
        // ones are not applied.
        return unit.applyOptions(parser, QString(), error) &&
               unit.voting().applyOptions(parser, error) &&
               unit.camera().applyOptions(parser, error);
    }

    // Cuts the three characters "TX " off, which leaves the notation used in replies: "TX B2 05 0A
    // 02" becomes "B2 05 0A 02".
    QStringList txLines() const
    {
        QStringList tx;
        for (const QString &l : lines) {
            if (l.startsWith(QLatin1String("TX ")))
                tx << l.mid(3);
        }
        return tx;
    }
};

}  // namespace

// Each row, and each cut in messageInPieces, works on a fresh Rig, so open microphones, votes and
// stored records do not pass from one to the next.
class TestCentralUnit : public QObject {
    Q_OBJECT

private slots:
    // One message after some others (whose lines are not looked at): its decoded line and
    // answers. Every answer is printed as a TX line and sent as those bytes.
    void message_data()
    {
        // options is the command line, before holds messages that bring the unit into the wanted
        // state, and expected lists every line printed for message alone, in order.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("expected");

        // In the FE frames with 01 18, the byte before the last FF is the low byte of the sum of
        // those after FE: 01 + 18 + 07 + 00 = 20. A new row of this kind needs a matching sum.
        const QString probe = QStringLiteral("FE 01 18 07 00 20 FF");
        const QString openVote = QStringLiteral("B1 FF 09 00 C2");
        const QString closeVote = QStringLiteral("B1 FF 09 01 C2");
        const QString openSignIn = QStringLiteral("B1 FF 09 04 C2");
        const QString closeSignIn = QStringLiteral("B1 FF 09 05 C2");
        const QString storeRecord = QStringLiteral("BE 02 01 05 03 10 00 0D");

        // The version fills the three bytes before FF: 01 00 0C is 1.0.12, the value used without
        // --version.
        QTest::newRow("connect probe: version")
            << QStringList() << QStringList() << probe
            << QStringList{"FRAME 18 07 00 | connect probe | FE 01 18 07 00 20 FF",
                           "TX FE 18 01 07 01 00 0C FF"};
        QTest::newRow("connect probe: --version")
            << QStringList{"--version", "2.1.7"} << QStringList() << probe
            << QStringList{"FRAME 18 07 00 | connect probe | FE 01 18 07 00 20 FF",
                           "TX FE 18 01 07 02 01 07 FF"};
        // The probe is still decoded and printed; only the answer is missing. As message()
        // compares replies with the TX lines, this also shows that nothing was sent.
        QTest::newRow("connect probe: --silent")
            << QStringList{"--silent"} << QStringList() << probe
            << QStringList{"FRAME 18 07 00 | connect probe | FE 01 18 07 00 20 FF"};
        // The second byte of the command is the unit's address, and the report repeats it,
        // followed by 01 for open or 00 for closed.
        QTest::newRow("mic open: status report")
            << QStringList() << QStringList() << "B1 03 0B 01 C2"
            << QStringList{"DIRECT B1 03 0B 01 C2 | open microphone 3", "TX FD EF 03 01"};
        // Addresses are hex on the wire and decimal in the text: 63 is 6 × 16 + 3 = 99. The
        // command is printed even though no unit is there to report.
        QTest::newRow("mic open: no such unit")
            << QStringList() << QStringList() << "B1 63 0B 01 C2"
            << QStringList{"DIRECT B1 63 0B 01 C2 | open microphone 99"};
        // With room for one speaker and microphone 1 open, microphone 2 is refused. The refusal is
        // a report with 00, not silence.
        QTest::newRow("mic open: limit reached")
            << QStringList() << QStringList{"FE 01 18 0B 02 00 00 00 00 01 27 FF", "B1 01 0B 01 C2"}
            << "B1 02 0B 01 C2"
            << QStringList{"DIRECT B1 02 0B 01 C2 | open microphone 2", "TX FD EF 02 00"};
        // The limit here is two. Microphone 4 was opened before 2, so it is the one closed to make
        // room for 3: age decides, not the address. The report of the closing comes before that of
        // the opening.
        QTest::newRow("mic open: first in first out")
            << QStringList()
            << QStringList{"FE 01 18 0B 01 00 00 00 02 00 27 FF", "B1 04 0B 01 C2",
                           "B1 02 0B 01 C2"}
            << "B1 03 0B 01 C2"
            << QStringList{"DIRECT B1 03 0B 01 C2 | open microphone 3", "TX FD EF 04 00",
                           "TX FD EF 03 01"};
        // Only the microphones that were open send a report; the other units stay quiet.
        QTest::newRow("all microphones off")
            << QStringList() << QStringList{"B1 02 0B 01 C2", "B1 05 0B 01 C2"} << "B1 00 10 00 C2"
            << QStringList{"DIRECT B1 00 10 00 C2 | all microphones off", "TX FD EF 02 00",
                           "TX FD EF 05 00"};
        QTest::newRow("check ask: chairman")
            << QStringList() << QStringList() << "B1 01 0E 00 C2"
            << QStringList{"DIRECT B1 01 0E 00 C2 | check unit 1", "TX B2 01 0E 00 C1"};
        // An item is an address or range, a role and an optional status. For 2:C2:5 the answer
        // carries the status 05 first and the role C2 last.
        QTest::newRow("check ask: --units role and status")
            << QStringList{"--units", "1:C1,2:C2:5,3-4:C0"} << QStringList() << "B1 02 0E 00 C2"
            << QStringList{"DIRECT B1 02 0E 00 C2 | check unit 2", "TX B2 02 0E 05 C2"};
        QTest::newRow("check ask: no such unit")
            << QStringList() << QStringList() << "B1 09 0E 00 C2"
            << QStringList{"DIRECT B1 09 0E 00 C2 | check unit 9"};
        // The range 5-7 has three units and 20 is the fourth, so the new addresses run from 1 to 4
        // without gaps.
        QTest::newRow("automatic numbering")
            << QStringList{"--units", "5-7:C0,20:C1"} << QStringList() << "B1 00 0C 01 00 C2"
            << QStringList{"DIRECT B1 00 0C 01 00 C2 | automatic numbering",
                           "NOTE units renumbered 1..4"};
        // Unit 20 was last in the chain and becomes 4. It answers with its role C1, so roles
        // belong to the unit and not to the address.
        QTest::newRow("automatic numbering: roles move")
            << QStringList{"--units", "5-7:C0,20:C1"} << QStringList{"B1 00 0C 01 00 C2"}
            << "B1 04 0E 00 C2"
            << QStringList{"DIRECT B1 04 0E 00 C2 | check unit 4", "TX B2 04 0E 00 C1"};
        // Of the bytes 01 01 00 01 03 04, the first selects first in first out, 00 is silent and
        // 03 is the number of speakers. The note names them in another order than the frame has
        // them.
        QTest::newRow("speech mode set")
            << QStringList() << QStringList() << "FE 01 18 0B 01 01 00 01 03 04 2E FF"
            << QStringList{"FRAME 18 0B 01 01 00 01 03 04 | speech mode set | FE 01 18 0B 01 01 "
                           "00 01 03 04 2E FF",
                           "NOTE speech mode first in first out, speakers 3, tone 1, silent 0, "
                           "priority 1"};
        QTest::newRow("speech mode read: default")
            << QStringList() << QStringList() << "FE 01 18 0A 00 23 FF"
            << QStringList{"FRAME 18 0A 00 | speech mode read | FE 01 18 0A 00 23 FF",
                           "TX FE 18 01 0A 00 00 00 00 04 04 FF"};
        // The six values come back in the order in which they were set, so a read can be checked
        // directly against the frame sent earlier.
        QTest::newRow("speech mode read: as set")
            << QStringList() << QStringList{"FE 01 18 0B 01 01 00 01 03 04 2E FF"}
            << "FE 01 18 0A 00 23 FF"
            << QStringList{"FRAME 18 0A 00 | speech mode read | FE 01 18 0A 00 23 FF",
                           "TX FE 18 01 0A 01 01 00 01 03 04 FF"};
        QTest::newRow("vote open") << QStringList() << QStringList() << openVote
                                   << QStringList{"DIRECT B1 FF 09 00 C2 | open vote"};
        // Keys given by --keys can be read only after the vote has been opened and closed; the row
        // that leaves out closeVote gets no answer.
        QTest::newRow("vote: --keys read after closing")
            << QStringList{"--keys", "3:1,5:2"} << QStringList{openVote, closeVote}
            << "B1 05 0A 00 C3"
            << QStringList{"DIRECT B1 05 0A 00 C3 | read key unit 5", "TX B2 05 0A 02"};
        // A unit that pressed nothing still answers, with 00. Sign-in differs: there an absent
        // unit does not answer at all.
        QTest::newRow("vote: unit without a key")
            << QStringList{"--keys", "3:1,5:2"} << QStringList{openVote, closeVote}
            << "B1 04 0A 00 C3"
            << QStringList{"DIRECT B1 04 0A 00 C3 | read key unit 4", "TX B2 04 0A 00"};
        QTest::newRow("vote: no answer while open")
            << QStringList{"--keys", "3:1,5:2"} << QStringList{openVote} << "B1 05 0A 00 C3"
            << QStringList{"DIRECT B1 05 0A 00 C3 | read key unit 5"};
        // The key is given for address 6, the middle one of 5-7. Numbering makes the range 1-3, so
        // the same unit is now asked as 2 and answers 03.
        QTest::newRow("vote: key follows its unit when renumbered")
            << QStringList{"--units", "5-7:C0", "--keys", "6:3"}
            << QStringList{"B1 00 0C 01 00 C2", openVote, closeVote} << "B1 02 0A 00 C3"
            << QStringList{"DIRECT B1 02 0A 00 C3 | read key unit 2", "TX B2 02 0A 03"};
        QTest::newRow("vote: result announcement")
            << QStringList() << QStringList() << "B1 FF 09 02 05 06 07 08 C2"
            << QStringList{"DIRECT B1 FF 09 02 05 06 07 08 C2 | announce result 5 6 7 not 8"};
        // The count in the line comes from the list: 1-3 gives three units and 6 one more, four in
        // all.
        QTest::newRow("sign-in open: --present")
            << QStringList{"--present", "1-3,6"} << QStringList() << openSignIn
            << QStringList{"DIRECT B1 FF 09 04 C2 | open sign-in, 4 units sign in"};
        QTest::newRow("sign-in: present unit answers")
            << QStringList{"--present", "1-3,6"} << QStringList{openSignIn, closeSignIn}
            << "B1 06 0A 10 C3"
            << QStringList{"DIRECT B1 06 0A 10 C3 | read sign-in unit 6", "TX B2 06 0A 01"};
        QTest::newRow("sign-in: no answer while open")
            << QStringList{"--present", "1-3,6"} << QStringList{openSignIn} << "B1 06 0A 10 C3"
            << QStringList{"DIRECT B1 06 0A 10 C3 | read sign-in unit 6"};
        QTest::newRow("sign-in: absent unit keeps quiet")
            << QStringList{"--present", "1-3,6"} << QStringList{openSignIn, closeSignIn}
            << "B1 05 0A 10 C3" << QStringList{"DIRECT B1 05 0A 10 C3 | read sign-in unit 5"};
        QTest::newRow("camera store record: acknowledgement")
            << QStringList() << QStringList() << storeRecord
            << QStringList{"TRACK BE 02 01 05 03 10 00 0D | store microphone 5: position 3, "
                           "camera 01, input 1 output 2, VISCA; 1 stored",
                           "TX BE 02 05 02 05 0D"};
        // Without the acknowledgement the record is kept all the same, as "1 stored" in the line
        // shows.
        QTest::newRow("camera store record: --no-store-ack")
            << QStringList{"--no-store-ack"} << QStringList() << storeRecord
            << QStringList{"TRACK BE 02 01 05 03 10 00 0D | store microphone 5: position 3, "
                           "camera 01, input 1 output 2, VISCA; 1 stored"};
        // The two records sent before belong to microphones 5 and 6 but share camera 01, so
        // clearing that camera removes both.
        QTest::newRow("camera store: clear")
            << QStringList() << QStringList{storeRecord, "BE 02 01 06 04 21 01 0D"}
            << "BE 02 01 00 FF 00 00 0D"
            << QStringList{"TRACK BE 02 01 00 FF 00 00 0D | clear presets of camera 01 "
                           "(microphone 0): 2 removed, 0 stored"};
        // The camera command inside has an FF of its own, so the frame must not be taken to end at
        // the first FF. The sum also overflows here: it is 1E3, and only E3 is sent.
        QTest::newRow("camera pass-through")
            << QStringList() << QStringList() << "FE 01 18 25 06 0B 06 81 01 04 07 02 FF E3 FF"
            << QStringList{"FRAME 18 25 06 0B 06 81 01 04 07 02 FF | camera pass-through | FE 01 "
                           "18 25 06 0B 06 81 01 04 07 02 FF E3 FF",
                           "CAMERA 81 01 04 07 02 FF | VISCA camera 1: zoom tele at 9600 baud"};
        // In the sixth byte... the pair 30 holds output and input, both counted from zero: 3 is
        // output 4 and 0 is input 1. The earlier 02 put input 3 on output 1, which is why the list
        // starts with 3. Outputs 2 and 3 still show their own numbers.
        QTest::newRow("matrix switch")
            << QStringList() << QStringList{"BE 01 19 51 02 00 0D"} << "BE 01 19 51 30 00 0D"
            << QStringList{"VIDEO BE 01 19 51 30 00 0D | switch input 1 to output 4; outputs "
                           "show inputs 3 2 3 1"};
        QTest::newRow("matrix mode: status")
            << QStringList() << QStringList() << "BE 03 01 01 01 02 03 04 FF"
            << QStringList{"VIDEO BE 03 01 01 01 02 03 04 FF | mode on, values 01 02 03 04",
                           "TX BE 03 02 01 01 02 03 04 FF"};
        // Each part of the dotted address becomes one byte at the end of the answer, so 10 is sent
        // as 0A.
        QTest::newRow("address query")
            << QStringList{"--address", "10.1.2.3"} << QStringList() << "FE 00 23 00"
            << QStringList{"NET FE 00 23 00 | address query", "TX FE 00 23 01 0A 01 02 03"};
        QTest::newRow("identity") << QStringList() << QStringList() << "EE 05 07 00 00"
                                  << QStringList{"IDENTITY EE 05 07 00 00 | unit 5 identity 7"};
        // A well-formed command with a number that is not handled still gets a DIRECT line, so it
        // is not counted among the UNKNOWN bytes.
        QTest::newRow("direct command nobody takes")
            << QStringList() << QStringList() << "B1 05 33 00 C2"
            << QStringList{"DIRECT B1 05 33 00 C2 | unit 5 command 33"};
    }

    void message()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, before);
        QFETCH(QString, message);
        QFETCH(QStringList, expected);

        Rig rig;
        QString error;
        QVERIFY2(rig.configure(options, &error), qPrintable(error));
        for (const QString &m : before)
            rig.unit.receiveStream(bytes(m));
        // Both lists are emptied together; leftovers in just one would upset the comparison of
        // replies with the TX lines.
        rig.lines.clear();
        rig.replies.clear();
        rig.unit.receiveStream(bytes(message));
        QCOMPARE(rig.lines, expected);
        QCOMPARE(rig.replies, rig.txLines());
    }

    // The serial side hands over whatever the terminal had: a message cut anywhere is
    // decoded once, when its last piece comes, and the next one in the same piece as well.
    void messageInPieces()
    {
        // Two messages of seven and five bytes. Cuts from 1 to 6 all fall inside the first; at 7
        // it would be complete and the check for no lines would not hold.
        const QByteArray stream = bytes("FE 01 18 0A 00 23 FF B1 01 0E 00 C2");
        const QStringList expected{"FRAME 18 0A 00 | speech mode read | FE 01 18 0A 00 23 FF",
                                   "TX FE 18 01 0A 00 00 00 00 04 04 FF",
                                   "DIRECT B1 01 0E 00 C2 | check unit 1", "TX B2 01 0E 00 C1"};
        for (int cut = 1; cut < 7; ++cut) {
            Rig rig;
            rig.unit.receiveStream(stream.left(cut));
            QVERIFY2(rig.lines.isEmpty(), qPrintable(rig.lines.join('\n')));
            // Follows at once, with no return to the event loop in between, so no silence is
            // noticed and the held bytes are completed.
            rig.unit.receiveStream(stream.mid(cut));
            QCOMPARE(rig.lines, expected);
        }
    }

    // Bytes that start no message are printed as one UNKNOWN line, before the message that
    // ends them, at the end of a datagram, or after a silence on the serial side.
    void strayBytes_data()
    {
        QTest::addColumn<bool>("datagram");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("expected");

        // 42 and 43 are held back when they arrive, and the start of the next message brings them
        // out together as one line.
        QTest::newRow("unknown byte before a message")
            << false << QStringList{"42 43", "FE 00 23 00"}
            << QStringList{"UNKNOWN 42 43", "NET FE 00 23 00 | address query",
                           "TX FE 00 23 01 C0 A8 01 64"};
        // The message has C7 where C2 is expected. All five of its bytes are reported together,
        // and reading goes on at the FE right after them.
        QTest::newRow("wrong end byte")
            << false << QStringList{"B1 01 0B 01 C7 FE 00 23 00"}
            << QStringList{"UNKNOWN B1 01 0B 01 C7", "NET FE 00 23 00 | address query",
                           "TX FE 00 23 01 C0 A8 01 64"};
        QTest::newRow("unknown byte in a datagram")
            << true << QStringList{"42"} << QStringList{"UNKNOWN 42"};
        // The same kind of fragment would be held on the serial side; the end of the datagram
        // settles it at once.
        QTest::newRow("datagram cut short")
            << true << QStringList{"FE 01 18 07"} << QStringList{"UNKNOWN FE 01 18 07"};
        QTest::newRow("two messages in a datagram")
            << true << QStringList{"B1 01 0B 01 C2 99 B1 01 0B 00 C2"}
            << QStringList{"DIRECT B1 01 0B 01 C2 | open microphone 1", "TX FD EF 01 01",
                           "UNKNOWN 99", "DIRECT B1 01 0B 00 C2 | close microphone 1",
                           "TX FD EF 01 00"};
        // Nothing follows this piece, so only the silence can bring the line out.
        QTest::newRow("stream cut short, then silence")
            << false << QStringList{"B1 01 0B"} << QStringList{"UNKNOWN B1 01 0B"};
    }

    void strayBytes()
    {
        QFETCH(bool, datagram);
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, expected);

        Rig rig;
        for (const QString &piece : pieces) {
            if (datagram)
                rig.unit.receiveDatagram(bytes(piece));
            else
                rig.unit.receiveStream(bytes(piece));
        }
        // Runs the event loop until the lines match or two seconds have passed. The silence needs
        // that time; a plain comparison would look before the held bytes are printed.
        QTRY_COMPARE_WITH_TIMEOUT(rig.lines, expected, 2000);
        QCOMPARE(rig.replies, rig.txLines());
    }

    // Bad option values stop tavenra-sim with the error the option's owner gives.
    void optionErrors_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("error");

        QTest::newRow("version") << QStringList{"--version", "1.2"}
                                 << "--version takes x.y.z with parts 0..255";
        QTest::newRow("address") << QStringList{"--address", "x"}
                                 << "--address takes an IPv4 address";
        QTest::newRow("units") << QStringList{"--units", "5-2:C0"}
                               << "unit item '5-2:C0' is not valid";
        // The item itself is well formed; it fails because the chain built without --units has no
        // unit 99.
        QTest::newRow("keys off the chain")
            << QStringList{"--keys", "99:1"} << "key item '99:1': no unit 99 on the chain";
        QTest::newRow("present") << QStringList{"--present", "3-1"}
                                 << "address item '3-1' is not valid";
    }

    void optionErrors()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, error);

        // Only one option is wrong in each row, so the text compared below can come from just that
        // option's check.
        Rig rig;
        QString got;
        QVERIFY(!rig.configure(options, &got));
        QCOMPARE(got, error);
    }
};

TAVENRA_TEST(TestCentralUnit)
#include "tst_centralunit.moc"
