#pragma once

#include <QByteArray>
#include <QString>

#include <map>

class QCommandLineParser;

namespace tavenra::sim {

class Outlet;

// The cameras behind the central unit: messages passed through to a camera port, the
// tracking store (which camera position belongs to which microphone) and the video matrix.
class Camera {
public:
    explicit Camera(Outlet &out);

    static void addOptions(QCommandLineParser &parser);
    bool applyOptions(const QCommandLineParser &parser, QString *error);

    // The payload of a framed pass-through: 18 25 baud 0B nn, then nn bytes for the camera.
    void handlePassThrough(const QByteArray &payload);
    // A video message BE ..., cut to its length by the central unit.
    void handleVideo(const QByteArray &message);

private:
    // One tracking store entry as the console sent it.
    struct TrackEntry {
        quint8 camera = 0;
        quint8 storage = 0;
        quint8 video = 0;
        quint8 type = 0;
    };

    Outlet &out_;
    std::map<quint8, TrackEntry> track_;  // by microphone address
    bool panoramaStored_ = false;
    TrackEntry panorama_;
    bool storeAck_ = true;                  // answer store records with BE b1 b2 b1 b2 0D
    quint8 matrixRoute_[4] = {0, 1, 2, 3};  // input index shown on each output
    quint8 modeOn_ = 0;
    quint8 modeValues_[4] = {0, 0, 0, 0};
};

}  // namespace tavenra::sim
