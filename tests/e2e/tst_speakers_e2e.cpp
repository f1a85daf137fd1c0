// Next of the speakers list against tavenra-sim on the real clock: the bytes the central unit
// receives are exactly those of the operator's clicks.
#include "support/corerig.h"
#include "support/registry.h"
#include "support/simprocess.h"

#include <QTest>

using namespace tavenra;
using Kind = conference::SpeakerList::Kind;

class SpeakersEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void nextSendsTheClicks()
    {
        test::SimProcess sim;
        QVERIFY(sim.start(
            {QStringLiteral("--pty"), QStringLiteral("--units"), QStringLiteral("1-5:C0")}));
        test::LiveCoreRig rig;
        rig.serial.open(sim.ptyPath());
        rig->micPanel().restore({1, 2, 3, 4, 5});
        const PanelState &panel = rig->micPanel().state();
        const auto reported = [&](int unit, int status) {
            return !sim.waitForLine(QRegularExpression(QStringLiteral("^TX FD EF %1 %2")
                                                           .arg(unit, 2, 16, QLatin1Char('0'))
                                                           .arg(status, 2, 16, QLatin1Char('0'))
                                                           .toUpper()),
                                    3000)
                        .isEmpty();
        };

        // First in first out with two speakers, both places taken by clicks.
        conference::SpeechMode &mode = rig->speechMode();
        mode.choose(conference::SpeechMode::FirstInFirstOut);
        mode.setNumber(2);
        mode.set();
        QVERIFY(!sim.waitForLine(QRegularExpression(QStringLiteral("speakers 2")), 3000).isEmpty());
        rig->micPanel().toggleMic(4);
        QVERIFY(reported(4, 1));
        rig->micPanel().toggleMic(5);
        QVERIFY(reported(5, 1));

        conference::SpeakerList &list = rig->speakerList();
        list.request(1, Kind::Speak);
        list.request(2, Kind::Speak);
        list.request(3, Kind::PointOfOrder);
        // The point of order: the earliest speech makes room, as the central unit would.
        list.next();
        QVERIFY(reported(3, 1));
        QTRY_COMPARE_WITH_TIMEOUT(int(panel.MicOpen[4]), 0, 3000);
        // The next one: the speaker's microphone closes, the next one's opens.
        list.next();
        QVERIFY(reported(1, 1));
        QTRY_COMPARE_WITH_TIMEOUT(int(panel.MicOpen[3]), 0, 3000);

        QStringList switched;
        for (const QString &line : sim.lines()) {
            if (line.startsWith(QLatin1String("DIRECT B1")) &&
                line.mid(13, 2) == QLatin1String("0B"))
                switched << line.left(21);
        }
        QCOMPARE(switched, (QStringList{"DIRECT B1 04 0B 01 C2", "DIRECT B1 05 0B 01 C2",
                                        "DIRECT B1 04 0B 00 C2", "DIRECT B1 03 0B 01 C2",
                                        "DIRECT B1 03 0B 00 C2", "DIRECT B1 01 0B 01 C2"}));
        QCOMPARE(list.floor(), 1);
        QCOMPARE(int(list.requests().size()), 1);
        QCOMPARE(int(panel.MicOpen[1]) + int(panel.MicOpen[5]), 2);
        QCOMPARE(int(panel.MicOpen[3]) + int(panel.MicOpen[4]), 0);
        QVERIFY(rig.notifier.errors.isEmpty());
    }
};

TAVENRA_TEST(SpeakersEndToEndTest)
#include "tst_speakers_e2e.moc"
