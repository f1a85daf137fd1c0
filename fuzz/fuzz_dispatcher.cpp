// Received blocks through the whole windowless console: the link's receive paths, the
// dispatcher, and the panel, vote, sign-in, check and speech mode behind it.
//
// Input: one flag byte, then blocks, each a big-endian 16-bit length and that many bytes
// (the last block takes what is left). A length may exceed the 2000-byte receive buffer,
// so the cut is exercised too.
//
// Flag bits: 0 sign-in answers expected (SignInActive), 1 network link (datagrams instead
// of serial blocks), 2 a microphone check running (CheckMode 3), 3 the first connect reply
// already seen, 4 English, 5 a vote collection walking the panel between blocks, 6
// datagrams from a stranger instead of the central unit.

#include "app/core.h"
#include "support/fakes.h"
#include "support/mtdb.h"

#include <QCoreApplication>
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

QString appDir;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// What must hold whatever arrived: a broken one is a fault even without a crash.
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void checkInvariants(app::Core &core)
{
    SharedState &s = core.state();
    check(s.MicCount == core.micPanel().buttonCount(), "MicCount equals the panel's buttons");
    const auto &units = core.micPanel().addresses();
    check(std::set<quint8>(units.begin(), units.end()).size() == units.size(),
          "one button per unit");
    check(s.VoteCount1 >= 0 && s.VoteCount2 >= 0 && s.VoteCount3 >= 0, "tallies never negative");
    check(s.VoteCount1 + s.VoteCount2 + s.VoteCount3 <= 256, "a unit counts once");
    const auto &signedIn = core.signIn().signedIn();
    check(std::set<quint8>(signedIn.begin(), signedIn.end()).size() == signedIn.size(),
          "a unit signs in once");
    check(s.SignInCount == int(signedIn.size()), "SignInCount equals the signed-in units");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    static QCoreApplication application(*argc, *argv);
    static QTemporaryDir dir;
    if (!dir.isValid() || !test::createDeliveredDatabase(dir.path())) {
        std::fprintf(stderr, "cannot create the participant database\n");
        std::abort();
    }
    appDir = dir.path() + QLatin1Char('/');
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 flags = data[0];
    ++data;
    --size;

    test::FakeSerialTransport serial;
    test::FakeUdpTransport udp;
    SilentNotifier notifier;
    serial.open(QStringLiteral("/dev/ttyFUZZ"));
    app::Core core(serial, udp, notifier);
    core.openSettings(appDir);

    SharedState &s = core.state();
    s.UseEnglish = (flags & 0x10) ? 1 : 0;
    s.FirstConnectPending = (flags & 0x08) ? 0 : -1;
    s.CheckMode = (flags & 0x04) ? 3 : 0;
    s.SignInActive = (flags & 0x01) ? 1 : 0;
    if (flags & 0x02) {
        s.NetMode = 1;
        s.RemoteHost = centralUnit.toString();
        s.RemotePort = QStringLiteral("9090");
        udp.bind(9090);
    }
    // A panel restored from the stored online list, as after start-up.
    for (quint8 unit : panelUnits) {
        if (s.CheckMode != 3) {
            core.micPanel().MicOL_Creatbt(unit);
            ++s.MicCount;
        }
        s.UnitState[unit] = 1;
    }
    s.VoteLabel1 = QStringLiteral("赞成");
    s.VoteLabel2 = QStringLiteral("反对");
    s.VoteLabel3 = QStringLiteral("弃权");
    const bool collecting = flags & 0x20;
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
        if (s.NetMode == 1)
            udp.feedReceived(block, sender);
        else
            serial.feedReceived(block);
        if (collecting)
            core.vote().Timer7Timer();
        checkInvariants(core);
    }
    return 0;
}
