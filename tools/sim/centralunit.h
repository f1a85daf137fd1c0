#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

// The simulated central unit: takes the bytes the console writes, cuts them into messages,
// prints each decoded on one line, and answers as the hardware does.
class CentralUnit : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint8 version[3] = {1, 0, 12};
        bool silent = false;  // never answer
    };

    explicit CentralUnit(Options options, QObject *parent = nullptr);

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
    int messageLength(const QByteArray &buf) const;
    void parse(bool endOfInput);
    void handle(const QByteArray &message);
    void handleFrame(const QByteArray &frame);
    void handleDirect(const QByteArray &message);
    void handleNetwork(const QByteArray &message);
    void send(const QByteArray &bytes);

    Options options_;
    QByteArray buffer_;
    QByteArray unknown_;
    QTimer idle_;
};
