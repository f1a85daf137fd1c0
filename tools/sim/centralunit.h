#pragma once

#include "camera.h"
#include "outlet.h"
#include "units.h"
#include "voting.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QCommandLineParser;

namespace tavenra::sim {

// The simulated central unit: takes the bytes the console writes, cuts them into messages,
// prints each decoded on one line, and lets the concern it belongs to answer as the
// hardware does.
class CentralUnit : public QObject, private Outlet {
    Q_OBJECT
public:
    explicit CentralUnit(QObject *parent = nullptr);

    // --version, --silent, --units and --address, in the order --help has always shown them
    // (the units' option among the central unit's own).
    static void addOptions(QCommandLineParser &parser);
    // Applies them, the units' with them. Without --address the unit reports networkHost, if
    // not empty: on UDP the console finds the unit where it talks to it. On a bad value, the
    // error names the option.
    bool applyOptions(const QCommandLineParser &parser, const QString &networkHost, QString *error);

    Units &units() { return units_; }
    Voting &voting() { return voting_; }
    Camera &camera() { return camera_; }

    // Serial input: a byte stream; a message may arrive in pieces.
    void receiveStream(const QByteArray &bytes);
    // Network input: one datagram, one or more whole messages.
    void receiveDatagram(const QByteArray &datagram);

signals:
    void reply(const QByteArray &bytes);
    void line(const QString &text);

private:
    // Length of the message at the start of buf, 0 if it is not complete yet, -1 if the
    // first byte starts no known message.
    static int messageLength(const QByteArray &buf);
    void parse(bool endOfInput);
    void flushUnknown();
    void handle(const QByteArray &message);
    void handleFrame(const QByteArray &frame);
    void handleDirect(const QByteArray &message);
    void handleNetwork(const QByteArray &message);

    void print(const QString &text) override;
    void send(const QByteArray &bytes) override;

    QByteArray buffer_;
    QByteArray unknown_;
    QTimer idle_;
    quint8 version_[3] = {1, 0, 12};
    bool silent_ = false;  // never answer
    quint8 address_[4] = {192, 168, 1, 100};

    Units units_;
    Voting voting_;
    Camera camera_;
};

}  // namespace tavenra::sim
