/*
 * Simulates the receiving end of camera and video traffic: each message it is handed is printed as
 * a readable line on the outlet, and some are also answered there. Pass-through payloads are
 * unwrapped and decoded as VISCA, Pelco-P or Pelco-D purely for the log, so they change no state
 * and get no reply. Video messages do change state: the input shown on each output, the camera
 * positions stored per microphone, one panorama position and the last mode. The command line
 * option decides whether a store is acknowledged, so it has to be applied before messages arrive.
 */
#include "camera.h"

#include "hex.h"
#include "outlet.h"

#include <QCommandLineParser>

namespace tavenra::sim {

namespace {

QString baudName(quint8 code)
{
    static const char *const names[] = {"600",  "1200",  "1800",  "2400",  "4800",  "7200",
                                        "9600", "19200", "38400", "57600", "115200"};
    // The bound is the table's length, so a larger code never indexes past it: code 6 gives "9600
    // baud", code 11 gives "baud code 0b".
    return code < 11 ? QString::fromLatin1(names[code]) + QStringLiteral(" baud")
                     : QStringLiteral("baud code %1").arg(code, 2, 16, QLatin1Char('0'));
}

// Matches the whole command byte, so two directions at once are not split up: 0x0C (up and left
// together) prints as "command 0c". Both Pelco decoders use it, as their command and speed bytes
// sit at the same offsets.
QString pelcoAction(quint8 command, quint8 pan, quint8 tilt)
{
    QString what;
    switch (command) {
    case 0x00:
        what = QStringLiteral("stop");
        break;
    case 0x08:
        what = QStringLiteral("tilt up");
        break;
    case 0x10:
        what = QStringLiteral("tilt down");
        break;
    case 0x04:
        what = QStringLiteral("pan left");
        break;
    case 0x02:
        what = QStringLiteral("pan right");
        break;
    case 0x20:
        what = QStringLiteral("zoom tele");
        break;
    case 0x40:
        what = QStringLiteral("zoom wide");
        break;
    default:
        what = QStringLiteral("command %1").arg(command, 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("%1, pan speed %2, tilt speed %3").arg(what).arg(pan).arg(tilt);
}

QString viscaCamera(quint8 header)
{
    // The caller passes only 0x81 to 0x88, so n is 1 to 8; 0x88 addresses every camera at once.
    const int n = header - 0x80;
    return n == 8 ? QStringLiteral("broadcast") : QStringLiteral("camera %1").arg(n);
}

// The camera message as the camera would take it.
QString decodeCamera(const QByteArray &m)
{
    const int n = int(m.size());
    if (n == 0)
        return QStringLiteral("empty camera message");
    // The first byte picks the protocol. The three tests cannot overlap, and a message with a
    // known Pelco start byte but the wrong length ends up as an unknown protocol.
    const quint8 first = at(m, 0);
    if (first >= 0x81 && first <= 0x88) {
        if (n == 9 && at(m, 1) == 0x01 && at(m, 2) == 0x06 && at(m, 3) == 0x01 &&
            at(m, 8) == 0xFF) {
            // The two direction bytes are joined so that one switch covers both axes: 03 in the
            // high byte means no pan, 03 in the low byte no tilt. Bytes 03 01 become 0x0301, tilt
            // up.
            const int dir = at(m, 6) << 8 | at(m, 7);
            QString what;
            switch (dir) {
            case 0x0301:
                what = QStringLiteral("tilt up");
                break;
            case 0x0302:
                what = QStringLiteral("tilt down");
                break;
            case 0x0103:
                what = QStringLiteral("pan left");
                break;
            case 0x0203:
                what = QStringLiteral("pan right");
                break;
            case 0x0303:
                what = QStringLiteral("pan/tilt stop");
                break;
            default:
                what = QStringLiteral("drive %1").arg(dir, 4, 16, QLatin1Char('0'));
            }
            return QStringLiteral("VISCA %1: %2, pan speed %3, tilt speed %4")
                .arg(viscaCamera(first), what)
                .arg(at(m, 4))
                .arg(at(m, 5));
        }
        if (n == 6 && at(m, 1) == 0x01 && at(m, 2) == 0x04 && at(m, 3) == 0x07 &&
            at(m, 5) == 0xFF) {
            const quint8 p = at(m, 4);
            // The raw byte in hex stays as the text for any zoom value not named below, variable
            // speed ones included.
            QString what = QStringLiteral("zoom %1").arg(p, 2, 16, QLatin1Char('0'));
            if (p == 0x00)
                what = QStringLiteral("zoom stop");
            else if (p == 0x02)
                what = QStringLiteral("zoom tele");
            else if (p == 0x03)
                what = QStringLiteral("zoom wide");
            return QStringLiteral("VISCA %1: %2").arg(viscaCamera(first), what);
        }
        return QStringLiteral("VISCA %1: unknown command").arg(viscaCamera(first));
    }
    if (first == 0xA0 && n == 8 && at(m, 6) == 0xAF) {
        // The checksum is the XOR of the first seven bytes, start and end markers included. For A0
        // 00 00 08 00 20 AF it is 0x27. A mismatch is only flagged; the command is still decoded.
        quint8 x = 0;
        for (int i = 0; i < 7; ++i)
            x ^= at(m, i);
        return QStringLiteral("Pelco-P address %1 (camera %2): %3%4")
            .arg(at(m, 1))
            .arg((at(m, 1) + 1) & 0xFF)
            .arg(pelcoAction(at(m, 3), at(m, 4), at(m, 5)),
                 x == at(m, 7) ? QString() : QStringLiteral(", BAD CHECKSUM"));
    }
    if (first == 0xFF && n == 7) {
        // Here the checksum is a sum modulo 256, which the quint8 gives by wrapping, and the
        // leading FF is left out. For FF 01 00 08 00 20 it is 0x29.
        quint8 sum = 0;
        for (int i = 1; i < 6; ++i)
            sum += at(m, i);
        return QStringLiteral("Pelco-D camera %1: %2%3")
            .arg(at(m, 1))
            .arg(pelcoAction(at(m, 3), at(m, 4), at(m, 5)),
                 sum == at(m, 6) ? QString() : QStringLiteral(", BAD CHECKSUM"));
    }
    return QStringLiteral("unknown camera protocol");
}

QString typeName(quint8 type)
{
    switch (type) {
    case 0:
        return QStringLiteral("VISCA");
    case 1:
        return QStringLiteral("Pelco-P");
    case 2:
        return QStringLiteral("Pelco-D");
    default:
        return QStringLiteral("type %1").arg(type);
    }
}

QString videoPath(quint8 video)
{
    // Input is in the low half and output in the high half, both counted from zero: 0x21 reads as
    // input 2 output 3.
    return QStringLiteral("input %1 output %2").arg((video & 0x0F) + 1).arg((video >> 4) + 1);
}

}  // namespace

Camera::Camera(Outlet &out) : out_(out) {}

void Camera::addOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("no-store-ack"),
                      QStringLiteral("Store camera positions without acknowledging them.")});
}

bool Camera::applyOptions(const QCommandLineParser &parser, QString *error)
{
    // No option here can be wrong, so there is never an error to report.
    Q_UNUSED(error);
    storeAck_ = !parser.isSet(QStringLiteral("no-store-ack"));
    return true;
}

void Camera::handlePassThrough(const QByteArray &payload)
{
    // Five header bytes come before the camera message. A payload of exactly five passes and is
    // reported as an empty camera message.
    if (payload.size() < 5) {
        out_.print(QStringLiteral("CAMERA %1 | pass-through cut short").arg(hex(payload)));
        return;
    }
    const QByteArray message = payload.mid(5);
    QString note;
    // A wrong length byte does not stop decoding: the bytes that really came are used and the
    // difference is noted in the log line.
    if (at(payload, 4) != message.size())
        note = QStringLiteral(", LENGTH %1 BUT %2 BYTES").arg(at(payload, 4)).arg(message.size());
    if (at(payload, 3) != 0x0B)
        note += QStringLiteral(", byte 3 is %1").arg(at(payload, 3), 2, 16, QLatin1Char('0'));
    out_.print(QStringLiteral("CAMERA %1 | %2 at %3%4")
                   .arg(hex(message), decodeCamera(message), baudName(at(payload, 2)), note));
}

// Byte 1 selects the kind of message. One that fails its checks is printed as not understood,
// changes no state and gets no answer.
void Camera::handleVideo(const QByteArray &m)
{
    // The parser has cut these to 7, 8 and 9 bytes.
    switch (at(m, 1)) {
    case 0x01: {
        const quint8 xy = at(m, 4);
        const int output = xy >> 4, input = xy & 0x0F;
        // The limit of 3 also guards the index into matrixRoute_ below. For 0x21, output 2 is set
        // to input 1, printed as input 2 to output 3.
        if (output > 3 || input > 3 || at(m, 2) != 0x19 || at(m, 3) != 0x51 || at(m, 6) != 0x0D) {
            out_.print(QStringLiteral("VIDEO %1 | switch not understood").arg(hex(m)));
            return;
        }
        matrixRoute_[output] = quint8(input);
        out_.print(QStringLiteral("VIDEO %1 | switch input %2 to output %3; outputs show inputs "
                                  "%4 %5 %6 %7")
                       .arg(hex(m))
                       .arg(input + 1)
                       .arg(output + 1)
                       .arg(matrixRoute_[0] + 1)
                       .arg(matrixRoute_[1] + 1)
                       .arg(matrixRoute_[2] + 1)
                       .arg(matrixRoute_[3] + 1));
        return;
    }
    case 0x02: {
        if (at(m, 7) != 0x0D) {
            out_.print(QStringLiteral("TRACK %1 | record not understood").arg(hex(m)));
            return;
        }
        const TrackEntry entry{at(m, 2), at(m, 4), at(m, 5), at(m, 6)};
        const quint8 mic = at(m, 3);
        // This pair marks a clear, not a position, so it must be tested before the entry is
        // stored. The microphone is printed but does not narrow the clear, and the return below
        // skips the acknowledgement.
        if (entry.storage == 0xFF && entry.type == 0x00) {
            // Clear: every entry of that camera goes.
            int removed = 0;
            for (auto it = track_.begin(); it != track_.end();) {
                if (it->second.camera == entry.camera) {
                    // Erasing invalidates the iterator, so the loop goes on from the one erase
                    // returns.
                    it = track_.erase(it);
                    ++removed;
                } else {
                    ++it;
                }
            }
            // The panorama is kept outside track_, so it is cleared separately; it counts as
            // removed but is not part of the stored total.
            if (panoramaStored_ && panorama_.camera == entry.camera) {
                panoramaStored_ = false;
                ++removed;
            }
            out_.print(QStringLiteral("TRACK %1 | clear presets of camera %2 (microphone %3): %4 "
                                      "removed, %5 stored")
                           .arg(hex(m), hex(QByteArray(1, char(entry.camera))))
                           .arg(mic)
                           .arg(removed)
                           .arg(track_.size()));
            return;
        }
        const QString what = QStringLiteral("camera %1, %2, %3")
                                 .arg(hex(QByteArray(1, char(entry.camera))),
                                      videoPath(entry.video), typeName(entry.type));
        // Microphone 0 means the panorama only together with storage 0; with any other storage it
        // is an ordinary entry.
        if (mic == 0x00 && entry.storage == 0x00) {
            panorama_ = entry;
            panoramaStored_ = true;
            out_.print(QStringLiteral("TRACK %1 | panorama: %2").arg(hex(m), what));
        } else {
            // Storing again for the same microphone replaces its entry, so the total stays the
            // same.
            track_[mic] = entry;
            out_.print(QStringLiteral("TRACK %1 | store microphone %2: position %3, %4; %5 stored")
                           .arg(hex(m))
                           .arg(mic)
                           .arg(entry.storage)
                           .arg(what)
                           .arg(track_.size()));
        }
        // Sent for the panorama too. For microphone 5 the answer is BE 02 05 02 05 0D.
        if (storeAck_) {
            QByteArray ack("\xBE\x02", 2);
            ack.append(char(mic));
            ack.append(char(0x02));
            ack.append(char(mic));
            ack.append(char(0x0D));
            out_.send(ack);
        }
        return;
    }
    case 0x03:
        if (at(m, 2) == 0x01 && at(m, 8) == 0xFF) {
            modeOn_ = at(m, 3);
            for (int i = 0; i < 4; ++i)
                modeValues_[i] = at(m, 4 + i);
            // Only 0x01 reads as on, while the status below returns the mode byte as it was
            // received.
            const QString state = modeOn_ == 0x01 ? QStringLiteral("on") : QStringLiteral("off");
            out_.print(QStringLiteral("VIDEO %1 | mode %2, values %3")
                           .arg(hex(m), state, hex(m.mid(4, 4))));
            // The answer repeats the mode and values just stored, so it reflects the new state.
            QByteArray status("\xBE\x03\x02", 3);
            status.append(char(modeOn_));
            for (quint8 v : modeValues_)
                status.append(char(v));
            status.append(char(0xFF));
            out_.send(status);
            return;
        }
        break;
    default:
        break;
    }
    out_.print(QStringLiteral("VIDEO %1 | not understood").arg(hex(m)));
}

}  // namespace tavenra::sim
