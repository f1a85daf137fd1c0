#pragma once

#include <QByteArray>

#include <optional>

namespace tavenra::camera {

// The action codes every camera encoder takes. 6 and 7 are never issued.
enum CameraAction : int {
    TiltUp = 0,
    TiltDown = 1,
    PanLeft = 2,
    PanRight = 3,
    ZoomTele = 4,
    ZoomWide = 5,
    PanTiltStop = 8,
    ZoomStop = 9,
};

// The camera types in the order of the type list; the position is also the type byte of a
// tracking store record.
enum class CameraType : int {
    Sony = 0,    // "SONY (9600)", VISCA
    PelcoP = 1,  // "PelcoP  (9600)"
    PelcoD = 2,  // "PecoD (9600)"
};

// The byte whose hexadecimal digits are the decimal digits of n, low 8 bits kept:
// 81 -> 81h, 100 -> 00h, 255 -> 55h. Empty for a negative n, which has no such form.
std::optional<quint8> digitsAsHex(int n);

// The stop that follows a movement when its button is released: pan/tilt stop after the four
// directions, zoom stop after the two zooms.
CameraAction stopAfter(CameraAction action);

// 18 25 06 0B nn followed by the camera message: the central unit writes the message
// unchanged to its camera port at 9600 baud.
QByteArray passThrough(const QByteArray &cameraMessage);

// Each encoder returns the whole pass-through payload for Link::sendFrame, or an empty array for an
// action code outside the eight above. Only VISCA uses the two speeds; the Pelco messages
// move at the fixed speed 20h.
QByteArray viscaCommand(int action, int cameraNumber, int panSpeed, int tiltSpeed);
QByteArray pelcoPCommand(int action, int cameraNumber, int panSpeed, int tiltSpeed);
QByteArray pelcoDCommand(int action, int cameraNumber, int panSpeed, int tiltSpeed);

// The encoder of the given type.
QByteArray encode(CameraType type, int action, int cameraNumber, int panSpeed, int tiltSpeed);

}  // namespace tavenra::camera
