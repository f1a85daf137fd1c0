// Received blocks through the whole windowless console: the link's receive paths, the
// dispatcher, and the panel, vote, sign-in, check, speech mode, camera and video matrix
// behind it, with the meeting records taking down what they do.
//
// Input: one flag byte, then blocks, each a big-endian 16-bit length and that many bytes
// (the last block takes what is left). A length may exceed the 2000-byte receive buffer,
// so the cut is exercised too.
//
// Flag bits: 0 sign-in answers expected (SignInActive), 1 network link (datagrams instead
// of serial blocks), 2 a microphone check running (CheckMode 3), 3 the first connect reply
// already seen, 4 English, 5 a vote collection walking the panel between blocks, 6
// datagrams from a stranger instead of the central unit, 7 the camera page in use: after each
// block it proposes a microphone and saves a tracking position, as the operator would.

#include "base/guard.h"
#include "core/core.h"
#include "support/camerafields.h"
#include "support/fakes.h"
#include "support/mtdb.h"
#include "support/virtualtime.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

using namespace tavenra;

namespace {

class SilentNotifier : public Notifier {
public:
    void information(const QString &) override {}
    void error(const QString &) override {}
};

const QHostAddress centralUnit(QStringLiteral("127.0.0.2"));
const QHostAddress stranger(QStringLiteral("127.0.0.3"));
constexpr quint8 panelUnits[] = {0, 1, 2, 3, 100, 200, 255};

// Two program folders: one set to Chinese, one to English.
QString appDirs[2];

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// What must hold whatever arrived: a broken one is a fault even without a crash.
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void checkInvariants(core::Core &core)
{
    const PanelState &panel = core.micPanel().state();
    check(panel.MicCount == core.micPanel().buttonCount(), "MicCount equals the panel's buttons");
    const auto &units = core.micPanel().addresses();
    check(std::set<quint8>(units.begin(), units.end()).size() == units.size(),
          "one button per unit");
    const TallyState &t = core.vote().tally();
    check(t.VoteCount1 >= 0 && t.VoteCount2 >= 0 && t.VoteCount3 >= 0, "tallies never negative");
    check(t.VoteCount1 + t.VoteCount2 + t.VoteCount3 <= 256, "a unit counts once");
    const auto &signedIn = core.signIn().signedIn();
    check(std::set<quint8>(signedIn.begin(), signedIn.end()).size() == signedIn.size(),
          "a unit signs in once");
    check(core.signIn().state().SignInCount == int(signedIn.size()),
          "SignInCount equals the signed-in units");
    check(core.matrix().MatrixInput() >= 0 && core.matrix().MatrixInput() <= 3,
          "the matrix input is one of four");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    static QCoreApplication application(*argc, *argv);
    static QTemporaryDir dirs[2];
    for (int english = 0; english < 2; ++english) {
        if (!dirs[english].isValid() || !test::createDeliveredDatabase(dirs[english].path())) {
            std::fprintf(stderr, "cannot create the participant database\n");
            std::abort();
        }
        appDirs[english] = dirs[english].path() + QLatin1Char('/');
        QFile ini(appDirs[english] + QStringLiteral("Sys.ini"));
        if (!ini.open(QIODevice::WriteOnly) ||
            ini.write(english ? "[Language]\r\nsetlanguage=1\r\n"
                              : "[Language]\r\nsetlanguage=0\r\n") <= 0)
            std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 flags = data[0];
    ++data;
    --size;

    test::VirtualTime time;
    test::FakeSerialTransport serial;
    test::FakeUdpTransport udp;
    SilentNotifier notifier;
    serial.open(QStringLiteral("/dev/ttyFUZZ"));
    // The meeting is recorded as in the program, in memory: a file would grow with every run.
    core::Core core(
        core::CoreOptions{appDirs[(flags & 0x10) ? 1 : 0], {}, QStringLiteral(":memory:")}, serial,
        udp, notifier, time);
    test::CameraFields cameraFields;
    const bool cameraInUse = flags & 0x80;
    if (cameraInUse)
        core.camera().attachView(cameraFields);

    // A panel restored from the stored online list, as after start-up, and the operator
    // logged in: everything that follows is recorded.
    core.micPanel().restore(std::vector<quint8>(std::begin(panelUnits), std::end(panelUnits)));
    core.beginMeeting();
    if (flags & 0x08)
        serial.feedReceived(QByteArray::fromHex("FE18000701000C"));  // connected already
    if (flags & 0x04)
        core.unitCheck().start();
    if (flags & 0x01) {
        core.signIn().start();
        core.signIn().stop();
    }
    const bool collecting = flags & 0x20;
    if (collecting) {
        core.vote().start(QStringLiteral("表决"), QStringLiteral("赞成"), QStringLiteral("反对"),
                          QStringLiteral("弃权"), 2);
        time.advance(2000);  // the countdown is over: the collection walks the panel
    }
    if (flags & 0x02) {
        core.link().setRemote(centralUnit.toString(), QStringLiteral("9090"));
        core.link().setNetMode(1);
        udp.bind(9090);
    }
    const QHostAddress &sender = (flags & 0x40) ? stranger : centralUnit;

    size_t at = 0;
    while (at < size) {
        size_t length = size - at;
        if (length >= 2) {
            length = std::min<size_t>((size_t(data[at]) << 8) | data[at + 1], size - at - 2);
            at += 2;
        }
        const QByteArray block(reinterpret_cast<const char *>(data + at), int(length));
        at += length;
        if (core.link().state().NetMode == 1)
            udp.feedReceived(block, sender);
        else
            serial.feedReceived(block);
        if (collecting)
            time.advance(voting::VoteProcedure::CollectMs);
        if (cameraInUse) {
            // The page's handlers run guarded; a refusal is shown to the operator.
            guardedSilently([&] {
                core.camera().pageShown(2);
                core.camera().save();
            });
        }
        checkInvariants(core);
    }
    return 0;
}
