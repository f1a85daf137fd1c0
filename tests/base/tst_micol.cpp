/*
 * Checks both directions between a table of 256 unit states and its comma-separated text. Writing
 * puts a placeholder 0 first, then the saved addresses in ascending order; reading passes over
 * that placeholder and keeps the valid items after it. Unit 0 therefore shows up as a second 0.
 */
#include "base/micol.h"
#include "support/registry.h"

#include <QTest>

using namespace tavenra;

// The stored online list: the text written at close and the addresses restored at start.
class MicOLTest : public QObject {
    Q_OBJECT
private slots:
    void micOLText_data()
    {
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<int>{} << QStringLiteral("0");
        QTest::newRow("three") << QList<int>{200, 3, 17} << QStringLiteral("0,3,17,200");
        QTest::newRow("edges") << QList<int>{0, 255} << QStringLiteral("0,0,255");
    }
    void micOLText()
    {
        QFETCH(QList<int>, present);
        QFETCH(QString, text);
        // Value-initialised to zeros, so an address not set below counts as absent.
        std::array<quint8, 256> state{};
        for (int a : present)
            state[size_t(a)] = a % 2 ? 2 : 1;
        state[100] = 3;  // neither 1 nor 2: not saved
        // Qualified because the slot of the same name hides the function inside this class.
        QCOMPARE(tavenra::micOLText(state), text);
    }

    void micOLAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("addresses");
        QTest::newRow("placeholder only") << QStringLiteral("0") << QList<int>{};
        QTest::newRow("empty") << QString() << QList<int>{};
        QTest::newRow("two units") << QStringLiteral("0,5,9") << QList<int>{5, 9};
        QTest::newRow("unit zero") << QStringLiteral("0,0") << QList<int>{0};
        // Spaces around 8 are tolerated, but a plus sign, trailing letters, an empty item and
        // values outside 0 to 255 each drop only their own item.
        QTest::newRow("bad items skipped")
            << QStringLiteral("0,7,x,256,-1,12a,,+3, 8 ,255") << QList<int>{7, 8, 255};
    }
    void micOLAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, addresses);
        QList<int> got;
        for (quint8 a : tavenra::micOLAddresses(text))
            got << a;
        QCOMPARE(got, addresses);
    }
};

TAVENRA_TEST(MicOLTest)
#include "tst_micol.moc"
