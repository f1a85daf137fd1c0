/*
 * Builds the messages that move and stop a camera over VISCA, Pelco-P or Pelco-D. encode() picks
 * the encoder by camera type; the encoder looks up the action, fills in the camera address, adds a
 * checksum for the Pelco types and hands the message to passThrough(), which puts the central
 * unit's header in front. An unknown action comes back as an empty array, which callers can test
 * before sending. Nothing is kept between calls.
 */
#include "camera/protocols.h"

namespace tavenra::camera {

namespace {

// Pelco command byte and the two speed bytes of one action, shared by Pelco-P and Pelco-D.
struct PelcoCommand {
    quint8 command;
    quint8 pan;
    quint8 tilt;
};

// Each movement sets one bit of the command byte, and only the axis that moves gets a speed. Both
// stops are all zeros, so in Pelco a pan/tilt stop and a zoom stop are the same message.
std::optional<PelcoCommand> pelcoCommand(int action)
{
    switch (action) {
    case TiltUp:
        return PelcoCommand{0x08, 0x00, 0x20};
    case TiltDown:
        return PelcoCommand{0x10, 0x00, 0x20};
    case PanLeft:
        return PelcoCommand{0x04, 0x20, 0x00};
    case PanRight:
        return PelcoCommand{0x02, 0x20, 0x00};
    case ZoomTele:
        return PelcoCommand{0x20, 0x00, 0x00};
    case ZoomWide:
        return PelcoCommand{0x40, 0x00, 0x00};
    case PanTiltStop:
    case ZoomStop:
        return PelcoCommand{0x00, 0x00, 0x00};
    default:
        return std::nullopt;
    }
}

// Each value is cut to its low 8 bits, so callers may pass plain integers: -1 becomes FF and 256
// becomes 00.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    b.reserve(int(values.size()));
    for (int v : values)
        b.append(char(quint8(v)));
    return b;
}

}  // namespace

// For 123 the tens digit is 12 % 10 = 2 and the units digit is 3, so the result is 2 << 4 | 3 =
// 23h.
std::optional<quint8> digitsAsHex(int n)
{
    if (n < 0)
        return std::nullopt;
    // Only the last two decimal digits survive the cut to 8 bits: every higher digit weighs
    // a multiple of 256 once read as hexadecimal.
    return quint8(((n / 10) % 10) << 4 | (n % 10));
}

CameraAction stopAfter(CameraAction action)
{
    return (action == ZoomTele || action == ZoomWide) ? ZoomStop : PanTiltStop;
}

QByteArray passThrough(const QByteArray &cameraMessage)
{
    // The length byte counts the camera message alone, without these five bytes: a VISCA movement
    // of 9 bytes has length 09 and makes a payload of 14.
    QByteArray payload = bytes({0x18, 0x25, 0x06, 0x0B, int(cameraMessage.size())});
    payload.append(cameraMessage);
    return payload;
}

QByteArray viscaCommand(int action, int cameraNumber, int panSpeed, int tiltSpeed)
{
    // A negative camera number has no digit form and goes out as address byte 00.
    const int aa = digitsAsHex(cameraNumber).value_or(0);
    // Speeds go out in plain binary, unlike the address: speed 18 is sent as 12h, camera 18 as
    // 18h.
    const int ps = quint8(panSpeed);
    const int ts = quint8(tiltSpeed);
    switch (action) {
    case TiltUp:
        return passThrough(bytes({aa, 0x01, 0x06, 0x01, ps, ts, 0x03, 0x01, 0xFF}));
    case TiltDown:
        return passThrough(bytes({aa, 0x01, 0x06, 0x01, ps, ts, 0x03, 0x02, 0xFF}));
    case PanLeft:
        return passThrough(bytes({aa, 0x01, 0x06, 0x01, ps, ts, 0x01, 0x03, 0xFF}));
    case PanRight:
        return passThrough(bytes({aa, 0x01, 0x06, 0x01, ps, ts, 0x02, 0x03, 0xFF}));
    case ZoomTele:
        return passThrough(bytes({aa, 0x01, 0x04, 0x07, 0x02, 0xFF}));
    case ZoomWide:
        return passThrough(bytes({aa, 0x01, 0x04, 0x07, 0x03, 0xFF}));
    case PanTiltStop:
        // The stop carries the top speeds whatever the speed fields hold.
        return passThrough(bytes({aa, 0x01, 0x06, 0x01, 0x18, 0x18, 0x03, 0x03, 0xFF}));
    case ZoomStop:
        return passThrough(bytes({aa, 0x01, 0x04, 0x07, 0x00, 0xFF}));
    default:
        return QByteArray();
    }
}

QByteArray pelcoPCommand(int action, int cameraNumber, int panSpeed, int tiltSpeed)
{
    Q_UNUSED(panSpeed);
    Q_UNUSED(tiltSpeed);
    const auto c = pelcoCommand(action);
    if (!c)
        return QByteArray();
    // Pelco-P counts its addresses from 0: camera 1 is address 00, camera 0 wraps to FF.
    QByteArray m = bytes({0xA0, cameraNumber - 1, 0x00, c->command, c->pan, c->tilt, 0xAF});
    // The check byte is the XOR of all seven bytes, A0 and AF included. TiltUp for camera 1 is A0
    // 00 00 08 00 20 AF, which gives 27h.
    quint8 check = 0;
    for (char b : m)
        check ^= quint8(b);
    m.append(char(check));
    return passThrough(m);
}

QByteArray pelcoDCommand(int action, int cameraNumber, int panSpeed, int tiltSpeed)
{
    Q_UNUSED(panSpeed);
    Q_UNUSED(tiltSpeed);
    const auto c = pelcoCommand(action);
    if (!c)
        return QByteArray();
    // The camera number goes in unshifted here, so camera 1 is address 01.
    QByteArray m = bytes({0xFF, cameraNumber, 0x00, c->command, c->pan, c->tilt});
    // The sum wraps at 256. TiltUp for camera 1 adds 01 + 00 + 08 + 00 + 20 = 29h.
    quint8 sum = 0;
    for (int i = 1; i < m.size(); ++i)  // the sync byte is not summed
        sum += quint8(m.at(i));
    m.append(char(sum));
    return passThrough(m);
}

QByteArray encode(CameraType type, int action, int cameraNumber, int panSpeed, int tiltSpeed)
{
    switch (type) {
    case CameraType::Sony:
        return viscaCommand(action, cameraNumber, panSpeed, tiltSpeed);
    case CameraType::PelcoP:
        return pelcoPCommand(action, cameraNumber, panSpeed, tiltSpeed);
    case CameraType::PelcoD:
        return pelcoDCommand(action, cameraNumber, panSpeed, tiltSpeed);
    }
    // Reached only with a value outside the three types, which a cast from an integer can produce.
    return QByteArray();
}

}  // namespace tavenra::camera
