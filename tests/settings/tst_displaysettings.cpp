/*
 * Runs the display settings against Sys.ini content held in memory. Held parses the bytes and
 * loads the owner, so a test begins with the configuration already read. One test compares that
 * configuration with what each content should give, fallbacks included. The other takes a single
 * owner through several changes and follows three things together: the configuration, the bytes of
 * the file and the count of changed signals.
 */
#include "base/error.h"
#include "settings/displaysettings.h"
#include "support/registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavenra;
using settings::DisplayConfig;

namespace {

// Members are initialised in the order they are declared, not as the constructor lists them: ini
// needs language, and owner needs both. Keep that order.
struct Held {
    explicit Held(const QByteArray &content)
        : ini(settings::IniFile::fromBytes(content, language), language), owner(ini, language)
    {
        owner.load();
    }
    LanguageState language;
    settings::SysIni ini;
    settings::DisplaySettings owner;
};

}  // namespace

// [Display] of Sys.ini, as its owner reads and writes it.
class DisplaySettingsTest : public QObject {
    Q_OBJECT
private slots:
    void storedValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        const QByteArray key = "Key=abcdefghijklmnopqrstuvwxyz\r\n";
        QTest::newRow("no section") << QByteArray() << false << "127.0.0.1" << 8088;
        QTest::newRow("on") << "[Display]\r\nOn=1\r\nAddress=192.168.1.5\r\nPort=9000\r\n" + key
                            << true << "192.168.1.5" << 9000;
        // On=1 counts only together with a usable key; without one the display loads as off.
        QTest::newRow("on without a key")
            << QByteArray("[Display]\r\nOn=1\r\n") << false << "127.0.0.1" << 8088;
        // The space makes the key unusable, which has the same result as no key at all.
        QTest::newRow("a key that cannot be one")
            << QByteArray("[Display]\r\nOn=1\r\nKey=a b\r\n") << false << "127.0.0.1" << 8088;
        // Each bad value falls back by itself: 300 is above 255 for a part of an address and 70000
        // is above the highest port, 65535. The good key keeps the display on.
        QTest::newRow("values out of range")
            << "[Display]\r\nOn=1\r\nAddress=300.1.1.1\r\nPort=70000\r\n" + key << true
            << "127.0.0.1" << 8088;
    }
    void storedValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, on);
        QFETCH(QString, address);
        QFETCH(int, port);
        Held h(content);
        QCOMPARE(h.owner.config().on, on);
        QCOMPARE(h.owner.config().address, address);
        QCOMPARE(h.owner.config().port, port);
    }

    // Only what differs is written, in one write, then emitted; switched on, a key is drawn.
    void aChangeIsStoredThenEmitted()
    {
        Held h(QByteArray("[Language]\r\nsetlanguage=0\r\n"));
        QSignalSpy changed(&h.owner, &settings::DisplaySettings::changed);
        DisplayConfig c = h.owner.config();
        // Handing back the configuration unchanged must neither emit nor add a [Display] section.
        h.owner.change(c);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(h.ini.file().bytes(), QByteArray("[Language]\r\nsetlanguage=0\r\n"));
        c.on = true;
        c.port = 9001;
        h.owner.change(c);
        // Two fields differ, yet there is one signal for the whole change.
        QCOMPARE(changed.size(), 1);
        const QString key = h.owner.config().key;
        QCOMPARE(key.size(), 26);
        // Address is absent because it was not changed, and the [Language] section stays as it
        // was.
        QCOMPARE(h.ini.file().bytes(),
                 "[Language]\r\nsetlanguage=0\r\n\r\n[Display]\r\nOn=1\r\nPort=9001\r\nKey=" +
                     key.toLatin1() + "\r\n");
        h.owner.drawNewKey();
        QCOMPARE(changed.size(), 2);
        QVERIFY(h.owner.config().key != key);
        QVERIFY(h.ini.file().bytes().contains("Key=" + h.owner.config().key.toLatin1()));
        // An address the server could not use is refused before anything is written.
        c = h.owner.config();
        c.address = QStringLiteral("example.org");
        const QByteArray before = h.ini.file().bytes();
        // The count of 2 checked below shows that the refused change emits nothing either.
        QVERIFY_THROWS_EXCEPTION(Error, h.owner.change(c));
        QCOMPARE(h.ini.file().bytes(), before);
        QCOMPARE(changed.size(), 2);
    }
};

TAVENRA_TEST(DisplaySettingsTest)
#include "tst_displaysettings.moc"
