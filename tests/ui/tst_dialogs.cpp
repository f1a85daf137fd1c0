#include "fixture.h"
#include "link/networkconnect.h"
#include "participants/password.h"
#include "settings/language.h"
#include "settings/sysini.h"
#include "support/registry.h"
#include "ui/tform13.h"
#include "ui/tfrmmain.h"
#include "ui/tfrmudpconect.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace tavenra;

namespace {

QByteArray bytes(const char *hex) { return QByteArray::fromHex(hex); }

struct NetworkFixture : test::UiFixture {
    settings::SysIni sysIni{state.AppDir, state};
    link::NetworkConnect network{state, sysIni, link};
    ui::TfrmUDPconect dialog{state, sysIni, network, notifier};
};

}  // namespace

class NetworkDialogTest : public QObject {
    Q_OBJECT
private slots:
    void freshInstallationOffersTheDefaults()
    {
        NetworkFixture f;
        QCOMPARE(f.dialog.Edit1->text(), QStringLiteral("192.168.1.100"));
        QCOMPARE(f.dialog.Edit2->text(), QStringLiteral("9090"));
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("网络连接"));
    }

    void openingAsksForTheAddress()
    {
        NetworkFixture f;
        f.dialog.Label3->setText(QStringLiteral("old"));
        f.dialog.open();
        QCOMPARE(f.dialog.Label3->text(), QString());
        QCOMPARE(f.takeWritten(), bytes("FE002301"));
        QVERIFY(f.dialog.isVisible());
    }

    void setDeviceAddress_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QByteArray>("sent");  // empty: the format message, nothing sent
        QTest::newRow("four parts") << QStringLiteral("10.0.0.7") << bytes("FE0024010A000007");
        QTest::newRow("extra parts ignored")
            << QStringLiteral("10.0.0.7.9") << bytes("FE0024010A000007");
        QTest::newRow("edges") << QStringLiteral("0.255.0.255") << bytes("FE00240100FF00FF");
        QTest::newRow("three parts") << QStringLiteral("10.0.0") << QByteArray();
        QTest::newRow("part over 255") << QStringLiteral("10.0.0.300") << QByteArray();
        QTest::newRow("not a number") << QStringLiteral("10.0.x.7") << QByteArray();
        QTest::newRow("negative") << QStringLiteral("10.0.-1.7") << QByteArray();
        QTest::newRow("empty part") << QStringLiteral("10..0.7") << QByteArray();
    }
    void setDeviceAddress()
    {
        QFETCH(QString, ip);
        QFETCH(QByteArray, sent);
        for (int english = 0; english <= 1; ++english) {
            NetworkFixture f;
            f.state.UseEnglish = quint8(english);
            f.dialog.Edit1->setText(ip);
            f.dialog.Button2->click();
            QCOMPARE(f.takeWritten(), sent);
            const QString message =
                english ? QStringLiteral("IP address Error") : QStringLiteral("IP地址格式不符");
            QCOMPARE(f.notifier.infos, sent.isEmpty() ? QStringList{message} : QStringList{});
        }
    }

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
        NetworkFixture f;
        f.dialog.show();
        f.dialog.Edit1->setText(ip);
        f.dialog.Edit2->setText(port);
        f.dialog.Button1->click();
        QCOMPARE(f.notifier.errors.size(), 1);
        QCOMPARE(f.state.NetMode, 0);
        QVERIFY(!QFile::exists(f.sysIni.path()));
        QVERIFY(!f.udp.isBound());
        QVERIFY(f.udp.sent.isEmpty());
        QVERIFY(f.takeWritten().isEmpty());
        QVERIFY(f.dialog.isVisible());
    }

    void connectTwiceKeepsTheFirstPortAndSendsToTheNew()
    {
        NetworkFixture f;
        f.dialog.show();
        f.dialog.Edit1->setText(QStringLiteral("127.0.0.2"));
        f.dialog.Edit2->setText(QStringLiteral("9090"));
        f.dialog.Button1->click();
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(f.state.NetMode, 1);
        QCOMPARE(f.udp.boundPort(), quint16(9090));
        QCOMPARE(f.udp.sent.size(), 1);
        QCOMPARE(f.udp.sent[0].datagram, bytes("FE0118070020FF"));
        QCOMPARE(f.udp.sent[0].port, quint16(9090));
        QCOMPARE(f.sysIni.costIP(), QStringLiteral("127.0.0.2"));
        QCOMPARE(f.sysIni.costPort(), QStringLiteral("9090"));

        f.dialog.Edit2->setText(QStringLiteral("9091"));
        f.dialog.Button1->click();
        QCOMPARE(f.udp.boundPort(), quint16(9090));
        QCOMPARE(f.udp.sent.last().port, quint16(9091));
        QVERIFY(f.takeWritten().isEmpty());

        // Back to serial: frames go to the port, datagrams are ignored.
        f.dialog.Button3->click();
        QCOMPARE(f.state.NetMode, 0);
        f.link.sendRaw(bytes("B1FF1000C2"));
        QCOMPARE(f.takeWritten(), bytes("B1FF1000C2"));
        f.udp.feedReceived(bytes("FDEF0301"), QHostAddress(QStringLiteral("127.0.0.2")));
        QCOMPARE(int(f.state.MicOpen[3]), 0);
    }

    void portInUseIsReportedAndSettingsKept()
    {
        NetworkFixture f;
        f.udp.setBindResult(false);
        f.dialog.show();
        f.dialog.Edit1->setText(QStringLiteral("127.0.0.2"));
        f.dialog.Edit2->setText(QStringLiteral("9092"));
        f.dialog.Button1->click();
        QCOMPARE(f.notifier.errors.size(), 1);
        QCOMPARE(f.sysIni.costPort(), QStringLiteral("9092"));
        QVERIFY(f.udp.sent.isEmpty());
        QVERIFY(f.dialog.isVisible());
    }

    void addressReply_data()
    {
        QTest::addColumn<int>("english");
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << 0 << QStringLiteral("本机IP地址  10.0.0.7");
        QTest::newRow("English") << 1 << QStringLiteral("Dev IP  10.0.0.7");
    }
    void addressReply()
    {
        QFETCH(int, english);
        QFETCH(QString, text);
        NetworkFixture f;
        f.state.UseEnglish = quint8(english);
        f.dialog.showAddress(10, 0, 0, 7);
        QCOMPARE(f.dialog.Label3->text(), text);
        QCOMPARE(f.dialog.Label3->width(), 200);
    }
};

class LanguageAndLoginTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindowInEnglish()
    {
        SharedState state;
        state.UseEnglish = 1;
        ui::TfrmMain main(state);
        main.SelectLanguage();
        main.englishPopupItems();
        QCOMPARE(main.windowTitle(), QStringLiteral("Tavenra"));
        QCOMPARE(main.PageControl1->tabText(0), QStringLiteral("Control of conference"));
        QCOMPARE(main.PageControl1->tabText(3), QStringLiteral("Voting of conference"));
        QCOMPARE(main.N35->text(), QStringLiteral("Simplified Chinese"));
        QCOMPARE(main.N36->text(), QStringLiteral("English"));
    }

    void choosingALanguage()
    {
        test::UiFixture f;
        settings::SysIni sysIni(f.state.AppDir, f.state);
        settings::chooseLanguage(f.state, sysIni, f.notifier, true);
        QCOMPARE(f.notifier.infos,
                 QStringList{QStringLiteral("语言选择完成，请重启软件使设置生效！")});
        QCOMPARE(f.state.UseEnglish, quint8(1));
        QCOMPARE(sysIni.language(), 1);
        // Messages from now on are English.
        QCOMPARE(link::NetworkConnect::addressErrorText(f.state),
                 QStringLiteral("IP address Error"));
        settings::chooseLanguage(f.state, sysIni, f.notifier, true);
        QCOMPARE(f.notifier.infos.last(),
                 QStringLiteral("Select Language OK,please Reset the Soft!"));
        settings::chooseLanguage(f.state, sysIni, f.notifier, false);
        QCOMPARE(sysIni.language(), 0);
    }

    void loginDialog()
    {
        test::UiFixture f;
        f.state.UseEnglish = 1;
        f.state.StoredPassword =
            participants::hashPassword(QStringLiteral("pw"), QByteArray(16, 'x'), 1000);
        ui::TForm13 login(f.state, f.notifier);
        QSignalSpy in(&login, &ui::TForm13::loggedIn);
        login.showLogin();
        QCOMPARE(login.windowTitle(), QStringLiteral("Input Password"));
        QCOMPARE(login.Edit1->echoMode(), QLineEdit::Password);
        QTest::keyClicks(login.Edit1, QStringLiteral("nope"));
        QTest::keyClick(login.Edit1, Qt::Key_Return);
        QCOMPARE(f.notifier.infos, QStringList{QStringLiteral("Password Error！")});
        QCOMPARE(login.Edit1->text(), QStringLiteral("nope"));
        QVERIFY(login.isVisible());
        login.Edit1->setText(QStringLiteral(" pw "));
        QTest::keyClick(login.Edit1, Qt::Key_Return);
        QCOMPARE(in.size(), 1);
        QVERIFY(!login.isVisible());
    }

    void loginWithoutAnyPasswordSaysHowToSetOne()
    {
        test::UiFixture f;
        ui::TForm13 login(f.state, f.notifier);
        login.showLogin();
        QVERIFY(login.Label2->isVisible());
        QVERIFY(login.Label2->text().contains(QStringLiteral("TAVENRA_INITIAL_PASSWORD")));
        QVERIFY(!login.Button1->isEnabled());
        login.Button2->click();
        QVERIFY(!login.isVisible());
    }
};

TAVENRA_TEST(NetworkDialogTest)
TAVENRA_TEST(LanguageAndLoginTest)
#include "tst_dialogs.moc"
