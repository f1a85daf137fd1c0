/*
 * Puts the console's settings through failed writes, a taken UDP port and damaged Sys.ini content,
 * and checks what is stored, what is in force and which link is used. A test builds a Bench on a
 * temporary folder, with Sys.ini written beforehand where it needs starting content, then makes a
 * change through a dialog or on the core. Failures reach the recording notifier, whose error list
 * is checked next to the bytes on disk. A write fault lasts for one inner block; the same change
 * is then repeated and must succeed, so the refused attempt left nothing in the way.
 */
#include "base/guard.h"
#include "core/core.h"
#include "link/qtudptransport.h"
#include "settings/inifile.h"
#include "support/controls.h"
#include "support/fakes.h"
#include "support/files.h"
#include "support/filesizelimit.h"
#include "support/readonly.h"
#include "support/registry.h"
#include "support/virtualtime.h"
#include "ui/networkdialog.h"
#include "ui/rulesdialog.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

using namespace tavenra;

namespace {

// The windowless console with the real UDP socket, in the given program folder.
struct Bench {
    // The slash is added because QTemporaryDir gives its path without one, and the tests look for
    // Sys.ini directly inside that folder.
    explicit Bench(const QString &dir)
        : core(core::CoreOptions{dir + QLatin1Char('/'), {}}, serial, udp, notifier, time)
    {
        // A closed port drops writes, so without this the checks of what goes out on the serial
        // link would find nothing.
        serial.open(QStringLiteral("/dev/ttyFAKE0"));
    }
    test::VirtualTime time;
    test::FakeSerialTransport serial;
    link::QtUdpTransport udp;
    test::RecordingNotifier notifier;
    // Declared last: members are built in this order, so the four objects handed to the core exist
    // before it and outlive it.
    core::Core core;
};

}  // namespace

class SettingsFaultsTest : public QObject {
    Q_OBJECT
private slots:
    // Sys.ini cannot be replaced while the console runs.
    void unwritableSettingsKeepTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        const QByteArray before = "[Costname]\r\nIP=10.0.0.7\r\nPORT=9100\r\n";
        test::writeFile(path, before);
        Bench bench(dir.path());
        ui::NetworkDialog dialog(bench.core.language(), bench.core.network(), bench.notifier);
        test::control<QLineEdit>(&dialog, "Edit1")->setText(QStringLiteral("127.0.0.9"));
        test::control<QLineEdit>(&dialog, "Edit2")->setText(QStringLiteral("9200"));
        {
            // The folder is made read-only, not just the file, and only until the end of this
            // block. The checks and the second attempt below run with the folder writable again.
            test::ReadOnlyPath readOnly(dir.path());
            dialog.useNetwork();
        }
        QCOMPARE(bench.notifier.errors.size(), 1);
        QVERIFY(bench.notifier.errors.at(0).contains(path));
        QCOMPARE(test::readFile(path), before);
        // The listing shows that the failed write left no temporary file next to Sys.ini.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Sys.ini")});
        // Nothing switched: the serial link carries the next command.
        QCOMPARE(bench.core.link().state().NetMode, 0);
        // Whatever was written earlier is dropped, so the comparison sees one frame alone: FE 01,
        // the payload 18 07 00, the low byte of 01 + 18 + 07 + 00 = 20 (hex), then FF.
        bench.serial.clearWritten();
        bench.core.link().sendFrame(QByteArray::fromHex("180700"));
        QCOMPARE(bench.serial.writtenData(), QByteArray::fromHex("FE01180700"
                                                                 "20FF"));

        // Writable again: the same click stores both settings.
        bench.notifier.clear();
        // The edits still hold the typed address and port, so nothing has to be entered again.
        dialog.useNetwork();
        QVERIFY2(bench.notifier.errors.isEmpty(), qPrintable(bench.notifier.errors.join('\n')));
        QCOMPARE(bench.core.sysIni().costIP(), QStringLiteral("127.0.0.9"));
        QCOMPARE(bench.core.sysIni().costPort(), QStringLiteral("9200"));
    }

    // The rules cannot be stored: the operator is told, the dialog stays open and the rules
    // in force stay as they were.
    void unwritableSettingsKeepTheRulesInForce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        const QByteArray before = "[Language]\r\nsetlanguage=1\r\n";
        test::writeFile(path, before);
        Bench bench(dir.path());
        ui::RulesDialog dialog(bench.core.language(), bench.core.meetingRules(), bench.core.vote(),
                               bench.notifier);
        dialog.showPage(ui::RulesDialog::VotePage);
        test::control<QCheckBox>(&dialog, "DecideBox")->setChecked(true);
        test::control<QSpinBox>(&dialog, "LimitEdit")->setValue(60);
        {
            test::ReadOnlyPath readOnly(dir.path());
            dialog.storeAndClose();
        }
        QCOMPARE(bench.notifier.errors.size(), 1);
        QVERIFY(bench.notifier.errors.at(0).contains(path));
        // The starting file sets setlanguage=1, and the English text is expected here. The test
        // below runs with 0 and compares only the path and the end of the message.
        QVERIFY(bench.notifier.errors.at(0).startsWith(QStringLiteral("Cannot write file")));
        QVERIFY(dialog.isVisible());
        // The starting file has no [Rules] section, so the values in force are the defaults:
        // decide off and a limit of 0. The ticked box and the 60 exist only in the dialog.
        QVERIFY(!bench.core.ruleBook().rules().decide);
        QCOMPARE(bench.core.speakingTime().limitSeconds(), 0);
        QCOMPARE(test::readFile(path), before);

        // Writable again: the same OK stores both.
        bench.notifier.clear();
        dialog.storeAndClose();
        QVERIFY(bench.notifier.errors.isEmpty());
        QVERIFY(!dialog.isVisible());
        QVERIFY(bench.core.ruleBook().rules().decide);
        QCOMPARE(bench.core.speakingTime().limitSeconds(), 60);
    }

    // A change of several [Rules] keys is one write of Sys.ini: a file that can take only
    // its first key keeps none of them, and the console keeps the settings the file holds.
    void severalKeysAreOneWrite_data()
    {
        // The column picks the branch in apply(): "rules" changes three keys, "speech" two, and
        // "dialog" all five in one go.
        QTest::addColumn<QString>("change");
        QTest::newRow("vote rules") << QStringLiteral("rules");
        QTest::newRow("speaking time") << QStringLiteral("speech");
        QTest::newRow("both pages of the rules dialog") << QStringLiteral("dialog");
    }
    void severalKeysAreOneWrite()
    {
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        const QByteArray before = "[Language]\r\nsetlanguage=0\r\n";
        test::writeFile(path, before);
        Bench bench(dir.path());
        ui::RulesDialog dialog(bench.core.language(), bench.core.meetingRules(), bench.core.vote(),
                               bench.notifier);

        // Room for the file with the first key of the change, and not a byte more.
        const bool speech = change == QLatin1String("speech");
        // The size is taken from a real IniFile, so it follows the file layout. In the rules row
        // the old file has 27 bytes, the blank line and [Rules] add 11 and Decide=1 adds 10,
        // giving 48, while the full change needs 73. Writing key by key would get the first key
        // into the file and fail on the second; one write of everything fails as a whole.
        settings::IniFile firstKey = settings::IniFile::fromBytes(before, bench.core.language());
        firstKey.writeInteger(QStringLiteral("Rules"),
                              speech ? QStringLiteral("SpeechLimit") : QStringLiteral("Decide"),
                              speech ? 60 : 1);
        voting::VoteRules rules;
        rules.decide = true;
        rules.quorum = voting::Quorum::Units;
        rules.quorumUnits = 5;
        // Kept in a lambda so that the refused and the repeated attempt are the same change. The
        // direct calls go through guarded() to bring their failure to the notifier; the dialog was
        // given the notifier itself.
        const auto apply = [&] {
            if (change == QLatin1String("rules")) {
                guarded(bench.notifier, [&] { bench.core.ruleBook().change(rules); });
            } else if (speech) {
                guarded(bench.notifier, [&] { bench.core.speakingTime().change(60, true); });
            } else {
                dialog.showPage(ui::RulesDialog::VotePage);
                test::control<QCheckBox>(&dialog, "DecideBox")->setChecked(true);
                test::control<QRadioButton>(&dialog, "QuorumUnits")->setChecked(true);
                test::control<QSpinBox>(&dialog, "QuorumUnitsEdit")->setValue(5);
                test::control<QSpinBox>(&dialog, "LimitEdit")->setValue(60);
                test::control<QCheckBox>(&dialog, "AutoCloseBox")->setChecked(true);
                dialog.storeAndClose();
            }
        };
        {
            // The limit must end with this block, since the repeated change below needs the larger
            // file.
            test::FileSizeLimit limit(firstKey.bytes().size());
            apply();
        }
        QCOMPARE(bench.notifier.errors.size(), 1);
        QVERIFY(bench.notifier.errors.at(0).contains(path));
        // This is the system's own text for the error, so the message carries the real cause and
        // not just the path.
        QVERIFY(bench.notifier.errors.at(0).endsWith(QStringLiteral("File too large")));
        QCOMPARE(test::readFile(path), before);
        // A default VoteRules equals what was in force before, so this fails if even one of the
        // three vote settings was taken over without being stored.
        QVERIFY(bench.core.ruleBook().rules() == voting::VoteRules());
        QCOMPARE(bench.core.speakingTime().limitSeconds(), 0);
        QVERIFY(!bench.core.speakingTime().autoClose());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Sys.ini")});

        // Room again: the same change stores every key, and takes effect.
        bench.notifier.clear();
        apply();
        QVERIFY(bench.notifier.errors.isEmpty());
        const QByteArray rulesKeys = "Decide=1\r\nQuorum=1\r\nQuorumUnits=5\r\n";
        const QByteArray speechKeys = "SpeechLimit=60\r\nSpeechAutoClose=1\r\n";
        // The whole file is compared: the old bytes stay in front unchanged, and the new section
        // follows with its keys in a fixed order, vote rules before speaking time.
        QCOMPARE(test::readFile(path), before + "\r\n[Rules]\r\n" +
                                           (change == QLatin1String("rules") ? rulesKeys
                                            : speech                         ? speechKeys
                                                     : rulesKeys + speechKeys));
        QCOMPARE(bench.core.ruleBook().rules().decide, !speech);
        // The || binds tighter than the ?:, so the speech and dialog rows expect 60 and the rules
        // row expects 0.
        QCOMPARE(bench.core.speakingTime().limitSeconds(), speech || change == "dialog" ? 60 : 0);
    }

    // The network link's port is taken by another program.
    void udpPortInUseKeepsTheSerialLink()
    {
        QUdpSocket holder;
        // Port 0 lets the system pick a free port, which localPort() then reports.
        // DontShareAddress keeps others from binding it too, and holder must live to the end of
        // the test to keep it taken.
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
        const QString port = QString::number(holder.localPort());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        Bench bench(dir.path());
        ui::NetworkDialog dialog(bench.core.language(), bench.core.network(), bench.notifier);
        dialog.show();
        test::control<QLineEdit>(&dialog, "Edit1")->setText(QStringLiteral("127.0.0.2"));
        test::control<QLineEdit>(&dialog, "Edit2")->setText(port);
        bench.serial.clearWritten();
        test::control<QPushButton>(&dialog, "Button1")->click();

        QCOMPARE(bench.notifier.errors.size(), 1);
        QVERIFY(bench.notifier.errors.at(0).contains(port));
        QVERIFY(dialog.isVisible());
        QVERIFY(!bench.udp.isBound());
        // The settings as typed are kept.
        QCOMPARE(bench.core.sysIni().costIP(), QStringLiteral("127.0.0.2"));
        QCOMPARE(bench.core.sysIni().costPort(), port);
        QCOMPARE(bench.core.link().state().RemoteHost, QStringLiteral("127.0.0.2"));
        QCOMPARE(bench.core.link().state().RemotePort, port);
        // The serial link is still the one in use: nothing went out yet, the next command
        // goes out on it, and what it receives is handled.
        QCOMPARE(bench.core.link().state().NetMode, 0);
        QCOMPARE(bench.serial.writtenData(), QByteArray());
        bench.core.link().sendRaw(QByteArray::fromHex("B1050B01C2"));
        QCOMPARE(bench.serial.writtenData(), QByteArray::fromHex("B1050B01C2"));
        // The panel gets unit 5 before the block arrives. In FD EF 05 01 the third byte is the
        // unit and the fourth its state, so MicOpen[5] has to become 1.
        bench.core.micPanel().restore({5});
        bench.serial.feedReceived(QByteArray::fromHex("FDEF0501"));
        QCOMPARE(int(bench.core.micPanel().state().MicOpen[5]), 1);
        Q_UNUSED(path);
    }

    void corruptSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("ip");  // what [Costname] IP reads as
        // The fixed seed gives the same garbage in each run, so a failure can be repeated.
        QRandomGenerator dice(8);
        QByteArray garbage(256 * 1024, '\0');
        for (char &c : garbage)
            c = char(dice.bounded(256));
        QTest::newRow("binary garbage") << garbage << QStringLiteral("192.168.1.100");
        QTest::newRow("a 10 MB line")
            << QByteArray("[Costname]\r\nIP=10.1.2.3\r\nX=") + QByteArray(10 * 1024 * 1024, 'x') +
                   "\r\n[Language]\r\nsetlanguage=1\r\n"
            << QStringLiteral("10.1.2.3");
        QTest::newRow("a 10 MB line without a newline")
            << QByteArray(10 * 1024 * 1024, '[') << QStringLiteral("192.168.1.100");
        QTest::newRow("no newline at the end")
            << QByteArray("[Language]\r\nsetlanguage=1\r\n[Costname]\r\nIP=10.4.5.6")
            << QStringLiteral("10.4.5.6");
        // The length is given because a plain C string would end at the NUL. The 24 bytes are 12
        // for the section line, 7 for IP=10.7, the NUL and 4 for .8.9, so this content also ends
        // without a newline.
        QTest::newRow("NUL bytes in a key line")
            << QByteArray("[Costname]\r\nIP=10.7\0.8.9\r\n", 24) << QStringLiteral("10.7");
    }
    // Every key reads as its stored value or its default, and a write still works.
    void corruptSettingsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, ip);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Sys.ini"));
        test::writeFile(path, content);
        Bench bench(dir.path());
        const settings::SysIni &ini = bench.core.sysIni();
        // Only the leading part is compared, which leaves open what follows 10.7 in the row with
        // the NUL.
        QCOMPARE(ini.costIP().left(ip.size()), ip);
        QCOMPARE(ini.costPort(), QStringLiteral("9090"));
        QCOMPARE(ini.title(), QStringLiteral("xxxx"));
        QCOMPARE(ini.micOL(), QStringLiteral("0"));
        QCOMPARE(ini.password(), QString());
        // Some rows store a language and others do not, so the check is only that the value is one
        // of the two valid ones.
        QVERIFY(ini.language() == 0 || ini.language() == 1);
        for (int option = 1; option <= 3; ++option)
            QVERIFY(!ini.voteContent(option).isEmpty());

        // Writing one key into the damaged file must not lose the others, so the address is read
        // once more afterwards.
        bench.core.onlineList().setMicOL(QStringLiteral("0,5,9"));
        QCOMPARE(ini.micOL(), QStringLiteral("0,5,9"));
        QCOMPARE(ini.costIP().left(ip.size()), ip);
        QVERIFY(bench.notifier.errors.isEmpty());
    }
};

TAVENRA_TEST(SettingsFaultsTest)
#include "tst_settingsfaults.moc"
