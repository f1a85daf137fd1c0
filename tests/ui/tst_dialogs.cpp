/*
 * Drives the operator dialogs and the main window through their own controls and checks what comes
 * out: bytes on the serial port, datagrams, notifier messages and the settings file. Each test
 * builds a new rig, looks up controls by name, types or clicks, then reads what the rig recorded,
 * so no test depends on another having run. A method ending in _data supplies the rows QtTest
 * feeds to the method of the same name. Password checks finish later than the click that starts
 * them, so those tests poll with the QTRY macros before judging the result.
 */
#include "app/wiring.h"
#include "participants/initialpassword.h"
#include "participants/password.h"
#include "support/bytes.h"
#include "support/controls.h"
#include "support/corerig.h"
#include "support/files.h"
#include "support/registry.h"
#include "ui/identitydialog.h"
#include "ui/logindialog.h"
#include "ui/mainwindow.h"
#include "ui/networkdialog.h"
#include "ui/passworddialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace tavenra;

namespace {

using test::bytes;
using test::inLanguage;

// The network dialog on the windowless console, wired as the console wires it.
struct NetworkRig {
    // The flag only picks the settings the core starts from, Chinese unless stated otherwise. The
    // dialog is built in the body because it takes its language, network and notifier from the
    // finished rig.
    explicit NetworkRig(bool english = false) : rig(inLanguage(english))
    {
        dialog = std::make_unique<ui::NetworkDialog>(rig->language(), rig->network(), rig.notifier);
        // Only the network dialog goes through this wiring step here. The login, password and
        // identity dialogs are tested straight from their constructors.
        app::wireNetworkDialog(rig.core(), *dialog);
    }
    // Declared before the dialog so that it is destroyed after it: members go in reverse order,
    // and the dialog was built from objects this rig owns.
    test::CoreRig rig;
    std::unique_ptr<ui::NetworkDialog> dialog;
};

}  // namespace

// Controls used throughout: Edit1 holds the address and Edit2 the port. Button1 switches to the
// network, Button2 sends the address to the device and Button3 goes back to serial. Label3 shows
// the address the device reports.
class NetworkDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The test writes no address or port, so the values seen are the built-in ones. The title also
    // shows that Chinese is the language when none is chosen.
    void freshInstallationOffersTheDefaults()
    {
        NetworkRig r;
        QCOMPARE(test::control<QLineEdit>(r.dialog.get(), "Edit1")->text(),
                 QStringLiteral("192.168.1.100"));
        QCOMPARE(test::control<QLineEdit>(r.dialog.get(), "Edit2")->text(), QStringLiteral("9090"));
        QCOMPARE(r.dialog->windowTitle(), QStringLiteral("网络连接"));
    }

    void openingAsksForTheAddress()
    {
        NetworkRig r;
        auto *deviceAddressLabel = test::control<QLabel>(r.dialog.get(), "Label3");
        // Stale text is planted first. Without it an empty label would prove nothing, since it
        // might have been empty all along.
        deviceAddressLabel->setText(QStringLiteral("old"));
        r.dialog->open();
        QCOMPARE(deviceAddressLabel->text(), QString());
        // The request goes out over serial, because a new rig has not been switched to the
        // network.
        QCOMPARE(r.rig.take(), bytes("FE002301"));
        QVERIFY(r.dialog->isVisible());
    }

    void setDeviceAddress_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QByteArray>("sent");  // empty: the format message, nothing sent
        QTest::newRow("four parts") << QStringLiteral("10.0.0.7") << bytes("FE0024010A000007");
        // Only the first four parts count, so the trailing 9 leaves the frame identical to the row
        // above.
        QTest::newRow("extra parts ignored")
            << QStringLiteral("10.0.0.7.9") << bytes("FE0024010A000007");
        // 0 and 255 are the smallest and largest values a part may have, and both must pass: 00 FF
        // 00 FF.
        QTest::newRow("edges") << QStringLiteral("0.255.0.255") << bytes("FE00240100FF00FF");
        QTest::newRow("three parts") << QStringLiteral("10.0.0") << QByteArray();
        QTest::newRow("part over 255") << QStringLiteral("10.0.0.300") << QByteArray();
        QTest::newRow("not a number") << QStringLiteral("10.0.x.7") << QByteArray();
        QTest::newRow("negative") << QStringLiteral("10.0.-1.7") << QByteArray();
        QTest::newRow("empty part") << QStringLiteral("10..0.7") << QByteArray();
    }
    // Each row runs in both languages on a rig of its own, so the notifier holds nothing but the
    // outcome of this one click.
    void setDeviceAddress()
    {
        QFETCH(QString, ip);
        QFETCH(QByteArray, sent);
        for (bool english : {false, true}) {
            NetworkRig r(english);
            test::control<QLineEdit>(r.dialog.get(), "Edit1")->setText(ip);
            test::control<QPushButton>(r.dialog.get(), "Button2")->click();
            QCOMPARE(r.rig.take(), sent);
            const QString message =
                english ? QStringLiteral("IP address Error") : QStringLiteral("IP地址格式不符");
            // Exactly one of two outcomes is accepted: a frame and no message, or no frame and one
            // message. An empty expected frame selects the second.
            QCOMPARE(r.rig.notifier.infos, sent.isEmpty() ? QStringList{message} : QStringList{});
        }
    }

    // The first four rows pair a good address with a bad port, the last three a bad address with a
    // good port. That way each row fails for one reason only.
    void badPortOrAddressChangesNothing_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::newRow("letters") << QStringLiteral("127.0.0.2") << QStringLiteral("90x0");
        QTest::newRow("zero") << QStringLiteral("127.0.0.2") << QStringLiteral("0");
        QTest::newRow("too large") << QStringLiteral("127.0.0.2") << QStringLiteral("70000");
        QTest::newRow("empty") << QStringLiteral("127.0.0.2") << QString();
        QTest::newRow("short address") << QStringLiteral("10.1") << QStringLiteral("9090");
        QTest::newRow("address part over 255")
            << QStringLiteral("10.0.0.300") << QStringLiteral("9090");
        QTest::newRow("host name") << QStringLiteral("centralunit") << QStringLiteral("9090");
    }
    void badPortOrAddressChangesNothing()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        NetworkRig r;
        // Taken before any input so that the file can be compared byte for byte afterwards. A
        // rejected entry must not even rewrite it.
        const QByteArray iniBefore = test::readFile(r.rig->sysIni().path());
        // Shown explicitly because a successful connection hides the dialog. The visibility check
        // at the end therefore tells refusal from success.
        r.dialog->show();
        test::control<QLineEdit>(r.dialog.get(), "Edit1")->setText(ip);
        test::control<QLineEdit>(r.dialog.get(), "Edit2")->setText(port);
        test::control<QPushButton>(r.dialog.get(), "Button1")->click();
        // Refusal here arrives as an error, whereas a bad address sent with Button2 arrives as an
        // information message.
        QCOMPARE(r.rig.notifier.errors.size(), 1);
        // Mode 0 is serial and 1 is network.
        QCOMPARE(r.rig->link().state().NetMode, 0);
        QCOMPARE(test::readFile(r.rig->sysIni().path()), iniBefore);
        // No socket is bound, no datagram leaves and nothing is sent over serial instead.
        QVERIFY(!r.rig.udp.isBound());
        QVERIFY(r.rig.udp.sent.isEmpty());
        QVERIFY(r.rig.take().isEmpty());
        QVERIFY(r.dialog->isVisible());
    }

    // The local port is bound once, on the first connection, and later connections change only the
    // destination. After connecting with 9090 and then 9091, the console still listens on 9090 but
    // sends to 9091.
    void connectTwiceKeepsTheFirstPortAndSendsToTheNew()
    {
        NetworkRig r;
        ui::NetworkDialog &dialog = *r.dialog;
        dialog.show();
        test::control<QLineEdit>(&dialog, "Edit1")->setText(QStringLiteral("127.0.0.2"));
        auto *portEdit = test::control<QLineEdit>(&dialog, "Edit2");
        auto *networkButton = test::control<QPushButton>(&dialog, "Button1");
        portEdit->setText(QStringLiteral("9090"));
        networkButton->click();
        // Connecting hides the dialog. The later clicks still work, since click() needs an enabled
        // button, not a visible one.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(r.rig->link().state().NetMode, 1);
        QCOMPARE(r.rig.udp.boundPort(), quint16(9090));
        // The probe goes out 100 ms after the switch.
        QCOMPARE(r.rig.time.waits.size(), 1);
        // The rig records each wait with its kind and length, so the delay is checked as a number
        // and not by measuring time.
        QCOMPARE(r.rig.time.waits[0].kind, QStringLiteral("delay"));
        QCOMPARE(r.rig.time.waits[0].ms, 100);
        QCOMPARE(r.rig.udp.sent.size(), 1);
        QCOMPARE(r.rig.udp.sent[0].datagram, bytes("FE0118070020FF"));
        QCOMPARE(r.rig.udp.sent[0].port, quint16(9090));
        // A successful connection also stores the address and port as the text that was typed.
        QCOMPARE(r.rig->sysIni().costIP(), QStringLiteral("127.0.0.2"));
        QCOMPARE(r.rig->sysIni().costPort(), QStringLiteral("9090"));

        portEdit->setText(QStringLiteral("9091"));
        networkButton->click();
        QCOMPARE(r.rig.udp.boundPort(), quint16(9090));
        // The first probe is still in the list, so the newest entry is the one that shows the
        // changed destination.
        QCOMPARE(r.rig.udp.sent.last().port, quint16(9091));
        // In network mode nothing may reach the serial port, not even the two probes.
        QVERIFY(r.rig.take().isEmpty());

        // Back to serial: frames go to the port, datagrams are ignored.
        test::control<QPushButton>(&dialog, "Button3")->click();
        QCOMPARE(r.rig->link().state().NetMode, 0);
        // Sent directly through the link, which isolates the routing: the same call would use the
        // network while NetMode is 1.
        r.rig->link().sendRaw(bytes("B1FF1000C2"));
        QCOMPARE(r.rig.take(), bytes("B1FF1000C2"));
        // The datagram comes from the very address that was configured, so the sender cannot be
        // the reason it is dropped. Only the return to serial mode can, and microphone 3 has to
        // stay closed.
        r.rig.udp.feedReceived(bytes("FDEF0301"), QHostAddress(QStringLiteral("127.0.0.2")));
        QCOMPARE(int(r.rig->micPanel().state().MicOpen[3]), 0);
    }

    // Unlike a bad entry, a failed bind comes after the input was accepted. The new port 9092 is
    // therefore already stored, while the mode stays serial, no probe is sent and the dialog stays
    // open for another try.
    void portInUseIsReportedAndSettingsKept()
    {
        NetworkRig r;
        // Has to be set before the click, since that is when the bind is attempted.
        r.rig.udp.setBindResult(false);
        r.dialog->show();
        test::control<QLineEdit>(r.dialog.get(), "Edit1")->setText(QStringLiteral("127.0.0.2"));
        test::control<QLineEdit>(r.dialog.get(), "Edit2")->setText(QStringLiteral("9092"));
        test::control<QPushButton>(r.dialog.get(), "Button1")->click();
        QCOMPARE(r.rig.notifier.errors.size(), 1);
        QCOMPARE(r.rig->sysIni().costPort(), QStringLiteral("9092"));
        QCOMPARE(r.rig->link().state().NetMode, 0);
        QVERIFY(r.rig.udp.sent.isEmpty());
        QVERIFY(r.dialog->isVisible());
    }

    void addressReply_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << false << QStringLiteral("本机IP地址  10.0.0.7");
        QTest::newRow("English") << true << QStringLiteral("Dev IP  10.0.0.7");
    }
    // Calls showAddress() directly, with no traffic, to check the wording and how the four numbers
    // are joined with dots.
    void addressReply()
    {
        QFETCH(bool, english);
        QFETCH(QString, text);
        NetworkRig r(english);
        r.dialog->showAddress(10, 0, 0, 7);
        auto *deviceAddressLabel = test::control<QLabel>(r.dialog.get(), "Label3");
        QCOMPARE(deviceAddressLabel->text(), text);
        // The width is fixed at 200 in either language, whatever the length of the text.
        QCOMPARE(deviceAddressLabel->width(), 200);
    }

    // The central unit's reply to the request the dialog sends when it opens.
    void addressReplyFromTheCentralUnit()
    {
        NetworkRig r;
        r.dialog->open();
        QCOMPARE(r.rig.take(), bytes("FE002301"));
        // The reply repeats the request's four bytes FE 00 23 01 and adds the address, 0A 00 00
        // 07, which must appear as 10.0.0.7.
        r.rig.receiveHex("FE0023010A000007");
        QCOMPARE(test::control<QLabel>(r.dialog.get(), "Label3")->text(),
                 QStringLiteral("本机IP地址  10.0.0.7"));
    }
};

// Covers the language choice in the main window and the core, then the login dialog in each of its
// situations: a usable password, a check in progress, no password at all and a damaged one.
class LanguageAndLoginTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindowInEnglish()
    {
        test::CoreRig rig(inLanguage(true));
        ui::MainWindow main(rig->language());
        main.applyLanguage();
        main.englishPopupItems();
        QCOMPARE(main.windowTitle(), QStringLiteral("Tavenra"));
        QCOMPARE(test::control<QTabWidget>(&main, "PageControl1")->tabText(0),
                 QStringLiteral("Control of conference"));
        QCOMPARE(test::control<QTabWidget>(&main, "PageControl1")->tabText(3),
                 QStringLiteral("Voting of conference"));
        QCOMPARE(test::control<QAction>(&main, "N35")->text(),
                 QStringLiteral("Simplified Chinese"));
        QCOMPARE(test::control<QAction>(&main, "N36")->text(), QStringLiteral("English"));
    }

    void languagePopupOffersBothLanguages()
    {
        test::CoreRig rig;
        ui::MainWindow main(rig->language());
        main.applyLanguage();
        QCOMPARE(test::control<QTabWidget>(&main, "PageControl1")->tabText(0),
                 QStringLiteral("会议控制"));
        QCOMPARE(test::control<QAction>(&main, "N35")->text(), QStringLiteral("简体中文"));
        QCOMPARE(test::control<QAction>(&main, "N36")->text(), QStringLiteral("英语"));
        // Records each signal with its arguments. True stands for English and false for Chinese,
        // so triggering N36 and then N35 must give true, then false.
        QSignalSpy chosen(&main, &ui::MainWindow::languageChosen);
        test::control<QAction>(&main, "N36")->trigger();
        test::control<QAction>(&main, "N35")->trigger();
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(0).at(0).toBool(), true);
        QCOMPARE(chosen.at(1).at(0).toBool(), false);
    }

    // The confirmation appears in the language in force before the call. Choosing English from
    // Chinese is confirmed in Chinese, and choosing it again is confirmed in English.
    void choosingALanguage()
    {
        test::CoreRig rig;
        rig->chooseLanguage(true);
        QCOMPARE(rig.notifier.infos,
                 QStringList{QStringLiteral("语言选择完成，请重启软件使设置生效！")});
        // The running state and the stored setting change together, although the message asks for
        // a restart.
        QCOMPARE(rig->language().UseEnglish, quint8(1));
        QCOMPARE(rig->sysIni().language(), 1);
        // Messages from now on are English.
        QCOMPARE(link::NetworkConnect::addressErrorText(rig->language()),
                 QStringLiteral("IP address Error"));
        rig->chooseLanguage(true);
        QCOMPARE(rig.notifier.infos.last(),
                 QStringLiteral("Select Language OK,please Reset the Soft!"));
        // Going back must reset both the running state and the stored setting, not just one of
        // them.
        rig->chooseLanguage(false);
        QCOMPARE(rig->sysIni().language(), 0);
        QCOMPARE(rig->language().UseEnglish, quint8(0));
    }

    // One wrong and one right login on the same dialog, which shows that a refusal leaves it ready
    // for another try.
    void loginDialog()
    {
        // The file holds the hashed form here. Other tests store plain text such as 1234, and the
        // login accepts both kinds.
        const QString hashed = participants::hashPassword(QStringLiteral("pw"));
        test::CoreRig rig(inLanguage(true, "[Data]\r\nPass=" + hashed.toLatin1() + "\r\n"));
        ui::LoginDialog login(rig->language(), rig->login(), rig.notifier);
        QSignalSpy in(&login, &ui::LoginDialog::loggedIn);
        login.showLogin();
        QCOMPARE(login.windowTitle(), QStringLiteral("Input Password"));
        auto *passwordEdit = test::control<QLineEdit>(&login, "Edit1");
        QCOMPARE(passwordEdit->echoMode(), QLineEdit::Password);
        // Label2 carries the explanation for a password that is unset or damaged, so it must stay
        // hidden when the stored one is usable.
        QVERIFY(test::control<QLabel>(&login, "Label2")->isHidden());
        QTest::keyClicks(passwordEdit, QStringLiteral("nope"));
        QTest::keyClick(passwordEdit, Qt::Key_Return);
        // Polled because the answer comes after the key press has returned. The exclamation mark
        // is the full-width one, unlike the ASCII mark in the password dialog's message, so the
        // two strings are not interchangeable.
        QTRY_COMPARE(rig.notifier.infos, QStringList{QStringLiteral("Password Error！")});
        QVERIFY(login.isVisible());
        QVERIFY(passwordEdit->isEnabled());
        // Blanks around the entry are ignored: " pw " must match the stored "pw".
        passwordEdit->setText(QStringLiteral(" pw "));
        QTest::keyClick(passwordEdit, Qt::Key_Return);
        // A count of one also proves that the earlier wrong entry never raised the signal.
        QTRY_COMPARE(in.size(), 1);
        QVERIFY(!login.isVisible());
    }

    // While the password is checked (off the window thread) the dialog says so and takes
    // no second submission: Enter, the button and Escape do nothing until the answer.
    void loginTakesOneSubmissionAtATime_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("busyText");
        QTest::newRow("Chinese") << false << QStringLiteral("正在验证密码……");
        QTest::newRow("English") << true << QStringLiteral("Checking the password…");
    }
    void loginTakesOneSubmissionAtATime()
    {
        QFETCH(bool, english);
        QFETCH(QString, busyText);
        // The earlier form at its usual cost: a check that takes a while.
        const QString slow =
            participants::hashPasswordPbkdf2(QStringLiteral("pw"), QByteArray(16, 'x'), 600000);
        // The slow hash keeps the check running while the assertions below look at the locked
        // dialog. With a quick one the answer could arrive before they finish.
        test::CoreRig rig(inLanguage(english, "[Data]\r\nPass=" + slow.toLatin1() + "\r\n"));
        ui::LoginDialog login(rig->language(), rig->login(), rig.notifier);
        login.showLogin();
        auto *passwordEdit = test::control<QLineEdit>(&login, "Edit1");
        auto *busyLabel = test::control<QLabel>(&login, "Label3");
        auto *okButton = test::control<QPushButton>(&login, "Button1");
        QTest::keyClicks(passwordEdit, QStringLiteral("wrong"));
        QTest::keyClick(passwordEdit, Qt::Key_Return);
        // Checked at once and not polled: the dialog must already be locked when the key press
        // returns, or a second one could slip in.
        QVERIFY(rig->login().busy());
        QVERIFY(busyLabel->isVisible());
        QCOMPARE(busyLabel->text(), busyText);
        QCOMPARE(login.cursor().shape(), Qt::BusyCursor);
        QVERIFY(!okButton->isEnabled());
        QVERIFY(!test::control<QPushButton>(&login, "Button2")->isEnabled());
        QVERIFY(!passwordEdit->isEnabled());
        // A second submission in every way the operator has.
        login.submit();
        okButton->click();
        // The keys go to the dialog itself because the password field is disabled at this point
        // and would not take them.
        QTest::keyClick(&login, Qt::Key_Return);
        QTest::keyClick(&login, Qt::Key_Escape);
        QVERIFY(login.isVisible());
        // The generous limit allows for slow machines; polling ends as soon as the check does.
        QTRY_VERIFY_WITH_TIMEOUT(!rig->login().busy(), 30000);
        // One message for one submission. Had submit(), the click or Return started another check,
        // a second refusal would follow.
        QCOMPARE(rig.notifier.infos.size(), 1);
        QVERIFY(!busyLabel->isVisible());
        QVERIFY(okButton->isEnabled());
        QVERIFY(passwordEdit->isEnabled());
        // Everything changed for the wait is undone after a refusal too: label, button, field and
        // cursor.
        QCOMPARE(login.cursor().shape(), Qt::ArrowCursor);
    }

    // With nothing stored there is no password that could match, so the button is disabled and the
    // note names the environment variable that sets one.
    void loginWithoutAnyPasswordSaysHowToSetOne()
    {
        test::CoreRig rig;
        ui::LoginDialog login(rig->language(), rig->login(), rig.notifier);
        login.showLogin();
        auto *noteLabel = test::control<QLabel>(&login, "Label2");
        QVERIFY(noteLabel->isVisible());
        QVERIFY(noteLabel->text().contains(QStringLiteral("TAVENRA_INITIAL_PASSWORD")));
        QVERIFY(!test::control<QPushButton>(&login, "Button1")->isEnabled());
        // Cancel has to keep working here, otherwise the operator could not leave the dialog.
        test::control<QPushButton>(&login, "Button2")->click();
        QVERIFY(!login.isVisible());
    }

    // A damaged stored password (a hash prefix that does not parse, or a cost over the cap)
    // refuses every login, and the dialog says where it is and how to reset it.
    void damagedPasswordSaysHowToReset_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("phrases");
        QTest::newRow("Chinese") << false
                                 << QStringList{QStringLiteral("已损坏"), QStringLiteral("Pass"),
                                                QStringLiteral("[Data]")};
        QTest::newRow("English") << true
                                 << QStringList{QStringLiteral("damaged"), QStringLiteral("Pass"),
                                                QStringLiteral("[Data]")};
    }
    void damagedPasswordSaysHowToReset()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, phrases);
        // The cost field is 10000000, against 600000 for the slow check above, so this is the case
        // of a cost over the cap.
        const QByteArray damaged = "$pbkdf2-sha256$10000000$00$00";
        test::CoreRig rig(inLanguage(english, "[Data]\r\nPass=" + damaged + "\r\n"));
        ui::LoginDialog login(rig->language(), rig->login(), rig.notifier);
        QSignalSpy in(&login, &ui::LoginDialog::loggedIn);
        login.showLogin();
        auto *noteLabel = test::control<QLabel>(&login, "Label2");
        auto *passwordEdit = test::control<QLineEdit>(&login, "Edit1");
        QVERIFY(noteLabel->isVisible());
        // The file's path is added here and not in the data rows because it is known only once the
        // rig exists.
        for (const QString &phrase : phrases + QStringList{rig->sysIni().path()})
            QVERIFY2(noteLabel->text().contains(phrase), qPrintable(noteLabel->text()));
        QVERIFY(!test::control<QPushButton>(&login, "Button1")->isEnabled());
        QVERIFY(!passwordEdit->isEnabled());
        // Typing what the file shows does not get in.
        passwordEdit->setEnabled(true);
        // A stored password may also be plain text, compared as it stands. This makes sure a
        // damaged hash is not treated that way, where typing the stored string would open the
        // console.
        passwordEdit->setText(QString::fromLatin1(damaged));
        // The field was enabled by force so that Return is delivered. The refusal must come from
        // the login itself and not only from a greyed-out field.
        QTest::keyClick(passwordEdit, Qt::Key_Return);
        // A fixed wait, since there is no event to poll for: the test is that nothing happens.
        QTest::qWait(50);
        QCOMPARE(in.size(), 0);
        QVERIFY(!rig->login().busy());
        QVERIFY(login.isVisible());
    }
};

// Edit1 takes the old password and Edit2 the new one. Button1 submits, Button2 cancels and Label3
// is shown while the check runs.
class PasswordDialogTest : public QObject {
    Q_OBJECT
private slots:
    void change_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("oldEntry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        QTest::newRow("Chinese, right") << false << "1234"
                                        << "修改成功" << true;
        // The wrong entries are near misses: 123 is the beginning of 1234, and 4321 has the same
        // length and digits. A comparison by prefix or by length would let one through.
        QTest::newRow("Chinese, wrong") << false << "123"
                                        << "原密码错误" << false;
        QTest::newRow("English, right") << true << "1234"
                                        << "Modify Password OK!" << true;
        QTest::newRow("English, wrong") << true << "4321"
                                        << "Password Error!" << false;
    }
    // Starts from a plain-text password, so a successful change also moves the stored value to the
    // hashed form.
    void change()
    {
        QFETCH(bool, english);
        QFETCH(QString, oldEntry);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        test::CoreRig rig(inLanguage(english, "[Data]\r\nPass=1234\r\n"));
        ui::PasswordDialog dialog(rig->language(), rig->login(), rig.notifier);
        auto *oldPasswordEdit = test::control<QLineEdit>(&dialog, "Edit1");
        auto *newPasswordEdit = test::control<QLineEdit>(&dialog, "Edit2");
        auto *okButton = test::control<QPushButton>(&dialog, "Button1");
        auto *busyLabel = test::control<QLabel>(&dialog, "Label3");
        auto *cancelButton = test::control<QPushButton>(&dialog, "Button2");
        QCOMPARE(oldPasswordEdit->echoMode(), QLineEdit::Password);
        QCOMPARE(newPasswordEdit->echoMode(), QLineEdit::Password);
        dialog.show();
        oldPasswordEdit->setText(oldEntry);
        newPasswordEdit->setText(QStringLiteral("abcd"));
        okButton->click();
        // Busy while the passwords are checked and hashed: no second submission.
        QVERIFY(rig->login().busy());
        QVERIFY(busyLabel->isVisible());
        QVERIFY(!okButton->isEnabled());
        QVERIFY(!cancelButton->isEnabled());
        // Submitting again, closing the window and Escape must all be ignored while busy, so the
        // window is still there when the answer arrives.
        dialog.submit();
        dialog.close();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // The whole list is compared, so the ignored second submission must not add a message of
        // its own.
        QTRY_COMPARE_WITH_TIMEOUT(rig.notifier.infos, QStringList{message}, 30000);
        QVERIFY(rig.notifier.errors.isEmpty());
        QVERIFY(!busyLabel->isVisible());
        QVERIFY(okButton->isEnabled());
        const QString stored = rig->sysIni().password();
        if (changed) {
            // The hash is verified with passwordMatches() instead of being compared with a fixed
            // string.
            QVERIFY(participants::isHashed(stored));
            QVERIFY(participants::passwordMatches(QStringLiteral("abcd"), stored));
        } else {
            // A refused change leaves the file's entry exactly as it was, still plain text and not
            // hashed along the way.
            QCOMPARE(stored, QStringLiteral("1234"));
        }
        // The running console keeps the password it started with.
        QCOMPARE(rig->login().StoredPassword(), QStringLiteral("1234"));
        // The dialog stays open after success as well as after refusal; only the cancel button
        // closes it.
        QVERIFY(dialog.isVisible());
        cancelButton->click();
        QVERIFY(!dialog.isVisible());
    }

    // A failed write must surface as an error that names the file, with no success message beside
    // it.
    void aSettingsFileThatCannotBeWrittenIsShown()
    {
        test::CoreRig rig(inLanguage(true, "[Data]\r\nPass=1234\r\n"));
        ui::PasswordDialog dialog(rig->language(), rig->login(), rig.notifier);
        dialog.show();
        // A folder in the file's place: the write fails however privileged the test is.
        QVERIFY(QFile::remove(rig->sysIni().path()));
        QVERIFY(QDir().mkdir(rig->sysIni().path()));
        // QFile::exists() is true for a folder too, so this confirms that the path is occupied
        // again.
        QVERIFY(QFile::exists(rig->sysIni().path()));
        // The old entry matches the initial password written below, not the 1234 from the file. A
        // mismatch would end in the wrong-password message, which goes to infos, and the write
        // under test would not be reached.
        test::control<QLineEdit>(&dialog, "Edit1")->setText(QStringLiteral("start"));
        test::control<QLineEdit>(&dialog, "Edit2")->setText(QStringLiteral("abcd"));
        // Must be in place before the click, because the old password is checked once the change
        // is submitted.
        participants::writeInitialPassword(rig.appDir(), QStringLiteral("start"));
        auto *okButton = test::control<QPushButton>(&dialog, "Button1");
        okButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!rig->login().busy(), 30000);
        QCOMPARE(rig.notifier.errors.size(), 1);
        QVERIFY2(rig.notifier.errors[0].contains(rig->sysIni().path()),
                 qPrintable(rig.notifier.errors[0]));
        QVERIFY(rig.notifier.infos.isEmpty());
        // The failure also has to end the busy state, so that the operator can try again.
        QVERIFY(okButton->isEnabled());
    }
};

// Passwords do not stay in the fields once used: not after a login, right or wrong, not
// after a change, and the change dialog never opens with passwords in it.
class PasswordFieldsTest : public QObject {
    Q_OBJECT
private slots:
    // The first column selects the dialog and the action: "login" and "change" submit the entry,
    // while "close" types passwords and leaves without submitting.
    void fieldsAreEmptiedOnceUsed_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("entry");
        QTest::newRow("login, wrong") << "login"
                                      << "nope";
        QTest::newRow("login, right") << "login"
                                      << "pw";
        QTest::newRow("change, wrong old") << "change"
                                           << "nope";
        QTest::newRow("change, right old") << "change"
                                           << "pw";
        QTest::newRow("change, closed unused") << "close"
                                               << "pw";
    }
    void fieldsAreEmptiedOnceUsed()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, entry);
        test::CoreRig rig(inLanguage(false, "[Data]\r\nPass=pw\r\n"));
        if (dialog == QLatin1String("login")) {
            ui::LoginDialog login(rig->language(), rig->login(), rig.notifier);
            login.showLogin();
            auto *passwordEdit = test::control<QLineEdit>(&login, "Edit1");
            QTest::keyClicks(passwordEdit, entry);
            QTest::keyClick(passwordEdit, Qt::Key_Return);
            // Emptied as soon as it is submitted, while the check may still be running. The same
            // comparison after the answer shows that the text is not put back.
            QCOMPARE(passwordEdit->text(), QString());
            QTRY_VERIFY_WITH_TIMEOUT(!rig->login().busy(), 30000);
            QCOMPARE(passwordEdit->text(), QString());
            // An empty field is not enough: with undo history left, Ctrl+Z could bring the
            // password back.
            QVERIFY(!passwordEdit->isUndoAvailable());
            return;
        }
        ui::PasswordDialog change(rig->language(), rig->login(), rig.notifier);
        change.show();
        auto *oldPasswordEdit = test::control<QLineEdit>(&change, "Edit1");
        auto *newPasswordEdit = test::control<QLineEdit>(&change, "Edit2");
        QTest::keyClicks(oldPasswordEdit, entry);
        QTest::keyClicks(newPasswordEdit, QStringLiteral("new one"));
        // The "close" row skips this block, so it reaches the cancel button with both passwords
        // still in the fields.
        if (dialog == QLatin1String("change")) {
            test::control<QPushButton>(&change, "Button1")->click();
            QCOMPARE(oldPasswordEdit->text(), QString());
            QCOMPARE(newPasswordEdit->text(), QString());
            QTRY_VERIFY_WITH_TIMEOUT(!rig->login().busy(), 30000);
        }
        QVERIFY(change.isVisible());
        // Cancel is used in all three of these rows, after a right change, after a wrong one and
        // with nothing submitted.
        test::control<QPushButton>(&change, "Button2")->click();
        QVERIFY(!change.isVisible());
        // The same dialog object is shown again, so anything it had kept would be visible now.
        change.show();
        QCOMPARE(oldPasswordEdit->text(), QString());
        QCOMPARE(newPasswordEdit->text(), QString());
        QVERIFY(!oldPasswordEdit->isUndoAvailable());
        QVERIFY(!newPasswordEdit->isUndoAvailable());
    }
};

// Covers the dialog that gives a microphone unit its number and its role. SpinEdit1 holds the
// number, RadioButton1 stands for chairman and RadioButton2 for delegate, and Button1 sends the
// message.
class IdentityDialogTest : public QObject {
    Q_OBJECT
private slots:
    void texts_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("texts");  // title, two labels, two radios, the button
        QTest::newRow("Chinese") << false << QStringList{"frmshenfenset", "话筒编号：", "身份：",
                                                         "主席",          "代表",       "设置"};
        QTest::newRow("English") << true << QStringList{"Identification setting",
                                                        "Mic Addr(No)",
                                                        "Identification",
                                                        "VIP",
                                                        "Normal",
                                                        "Setup"};
    }
    void texts()
    {
        QFETCH(bool, english);
        QFETCH(QStringList, texts);
        test::CoreRig rig(inLanguage(english));
        ui::IdentityDialog w(rig->language(), rig->unitIdentity(), rig.notifier);
        QCOMPARE(w.windowTitle(), texts.at(0));
        QCOMPARE(test::control<QLabel>(&w, "Label1")->text(), texts.at(1));
        QCOMPARE(test::control<QLabel>(&w, "Label2")->text(), texts.at(2));
        auto *chairmanButton = test::control<QRadioButton>(&w, "RadioButton1");
        QCOMPARE(chairmanButton->text(), texts.at(3));
        QCOMPARE(test::control<QRadioButton>(&w, "RadioButton2")->text(), texts.at(4));
        QCOMPARE(test::control<QPushButton>(&w, "Button1")->text(), texts.at(5));
        // The starting state is the same in both languages: unit 0 with chairman selected. The
        // "chairman 0" row below relies on it and touches neither control.
        QCOMPARE(test::control<QSpinBox>(&w, "SpinEdit1")->value(), 0);
        QVERIFY(chairmanButton->isChecked());
    }

    void identityMessage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("delegate");
        QTest::addColumn<QByteArray>("sent");
        // The message is EE, the unit number, the role (11 for chairman, 10 for delegate) and two
        // zero bytes. Delegate 7 gives EE 07 10 00 00, and chairman 255 gives EE FF 11 00 00.
        QTest::newRow("chairman 0") << QString() << false << bytes("EE00110000");
        QTest::newRow("delegate 7") << QStringLiteral("7") << true << bytes("EE07100000");
        QTest::newRow("chairman 255") << QStringLiteral("255") << false << bytes("EEFF110000");
        // One byte of address: the field refuses the digit that would make 300, which
        // would otherwise go out as unit 44 (2C).
        QTest::newRow("300 refused") << QStringLiteral("300") << true << bytes("EE1E100000");
    }
    void identityMessage()
    {
        QFETCH(QString, typed);
        QFETCH(bool, delegate);
        QFETCH(QByteArray, sent);
        test::CoreRig rig;
        ui::IdentityDialog w(rig->language(), rig->unitIdentity(), rig.notifier);
        w.showIdentity();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Must not be modal: the operator can go on using the other windows while it is open.
        QVERIFY(!w.isModal());
        QSpinBox *spin = test::control<QSpinBox>(&w, "SpinEdit1");
        QCOMPARE(spin->maximum(), 255);
        QCOMPARE(spin->minimum(), 0);
        if (!typed.isEmpty()) {
            // Selects the initial 0 so that the typed digits replace it instead of being added to
            // it.
            spin->selectAll();
            // Typed key by key, because setValue() would bypass the refusal of single digits. For
            // 300 the field takes 3 and 30, then rejects the last 0, which leaves 30, or 1E in the
            // message.
            QTest::keyClicks(spin, typed);
            // Turns the typed text into the field's value before the button reads it.
            spin->interpretText();
        }
        if (delegate)
            QTest::mouseClick(test::control<QRadioButton>(&w, "RadioButton2"), Qt::LeftButton);
        QTest::mouseClick(test::control<QPushButton>(&w, "Button1"), Qt::LeftButton);
        // Compared as spaced hex so that a failure prints readable bytes.
        QCOMPARE(rig.take().toHex(' '), sent.toHex(' '));
        QVERIFY(w.isVisible());
    }

    // A link that cannot carry the message: the operator is told, the window stays open.
    void failedSendIsShown()
    {
        test::CoreRig rig;
        // Set directly on the link, because the network dialog would refuse this address before it
        // got that far. The order matters little here; what counts is that network mode is on
        // before the button is pressed.
        rig->link().setRemote(QStringLiteral("10.0.0.300"), QStringLiteral("9090"));
        rig->link().setNetMode(1);
        ui::IdentityDialog w(rig->language(), rig->unitIdentity(), rig.notifier);
        w.showIdentity();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(test::control<QPushButton>(&w, "Button1"), Qt::LeftButton);
        // The error quotes the address, so the operator can see which setting to correct.
        QCOMPARE(rig.notifier.errors, QStringList{QStringLiteral("“10.0.0.300”不是有效的IP地址")});
        // A failed network send must not fall back to the serial port.
        QCOMPARE(rig.take(), QByteArray());
        QVERIFY(w.isVisible());
    }
};

// Every test class in this file has its line here, and a new one needs one too. The .moc include
// comes last because it supplies the Q_OBJECT code for classes defined in a .cpp and must follow
// their definitions.
TAVENRA_TEST(NetworkDialogTest)
TAVENRA_TEST(LanguageAndLoginTest)
TAVENRA_TEST(PasswordDialogTest)
TAVENRA_TEST(PasswordFieldsTest)
TAVENRA_TEST(IdentityDialogTest)
#include "tst_dialogs.moc"
