// The stored online list: [Online] MicOL as the panel restores it, and the comma list the
// participant database narrows its grid to.

#include "base/micol.h"
#include "participants/participantdb.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tavenra;

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    const std::vector<quint8> addresses = micOLAddresses(text);
    std::array<quint8, 256> unitState{};
    for (quint8 a : addresses)
        unitState[a] = 1;

    // What the console writes back must restore the same units, in ascending order, once.
    const QString written = micOLText(unitState);
    const std::vector<quint8> restored = micOLAddresses(written);
    std::vector<quint8> expected;
    for (int a = 0; a < 256; ++a) {
        if (unitState[size_t(a)])
            expected.push_back(quint8(a));
    }
    check(restored == expected, "micOLText round trip");
    std::array<quint8, 256> again{};
    for (quint8 a : restored)
        again[a] = 2;
    check(micOLText(again) == written, "micOLText is stable");

    for (int a : participants::onlineAddresses(text))
        check(a >= 0 && a <= 255, "online addresses are unit addresses");
    return 0;
}
