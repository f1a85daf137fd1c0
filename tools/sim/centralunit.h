#pragma once

#include <QByteArray>
#include <QCommandLineParser>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <map>

// The simulated central unit: takes the bytes the console writes, cuts them into messages,
// prints each decoded on one line, and answers as the hardware does.
class CentralUnit : public QObject {
    Q_OBJECT
public:
    // One microphone unit on the chain.
    struct Unit {
        quint8 role = 0xC0;    // C0 delegate, C1 chairman, C2 vice-chairman
        quint8 status = 0x00;  // status byte of its check reply
        bool micOpen = false;
        quint64 openedAt = 0;  // order of opening, for first-in-first-out
        // Voting and sign-in state lives in sim_voting.cpp's fields below.
        quint8 key = 0;
        bool present = true;  // signs in when sign-in opens
    };

    struct Options {
        quint8 version[3] = {1, 0, 12};
        bool silent = false;  // never answer
        quint8 address[4] = {192, 168, 1, 100};
    };

    explicit CentralUnit(Options options, QObject *parent = nullptr);

    // "1:C1,2:C2,3-12:C0", an item being address or range, role, and optionally the status
    // byte of the check reply ("5:C0:2"). Returns false on a malformed text.
    bool setUnits(const QString &units, QString *error);
    static QString defaultUnits() { return QStringLiteral("1:C1,2:C2,3-8:C0"); }
    const std::map<quint8, Unit> &units() const { return units_; }

    // Serial input: a byte stream; a message may arrive in pieces.
    void receiveStream(const QByteArray &bytes);
    // Network input: one datagram, one or more whole messages.
    void receiveDatagram(const QByteArray &datagram);

    // Options of the voting and camera parts of the simulator (sim_voting.cpp, sim_camera.cpp).
    static void addVotingOptions(QCommandLineParser &parser);
    bool applyVotingOptions(const QCommandLineParser &parser, QString *error);
    static void addCameraOptions(QCommandLineParser &parser);
    bool applyCameraOptions(const QCommandLineParser &parser, QString *error);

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

    // Microphones, unit check, numbering (centralunit.cpp).
    void openMic(quint8 address);
    void closeMic(quint8 address);
    void reportMic(quint8 address, bool open);
    void speechModeSet(const QByteArray &payload);
    void speechModeRead();

    // Voting and sign-in (sim_voting.cpp): true when the direct command was theirs.
    bool handleVoting(const QByteArray &message);
    // Camera pass-through, tracking store and video matrix (sim_camera.cpp).
    void handleCameraFrame(const QByteArray &payload);
    void handleVideo(const QByteArray &message);

    Options options_;
    QByteArray buffer_;
    QByteArray unknown_;
    QTimer idle_;
    std::map<quint8, Unit> units_;
    quint64 openCounter_ = 0;

    // Speech mode as last set.
    quint8 mode_ = 0;  // 0 free, 1 first in first out, 2 limited
    quint8 chairmanTone_ = 0;
    quint8 silentMode_ = 0;
    quint8 chairmanPriority_ = 0;
    quint8 fifoSpeakers_ = 4;
    quint8 limitSpeakers_ = 4;

    // --- voting and sign-in state (sim_voting.cpp) ---
    bool voteOpen_ = false;
    bool signInOpen_ = false;
    std::map<quint8, quint8> scriptedKeys_;  // --keys: the key a unit holds in every vote
    bool randomKeys_ = false;                // --vote-seed: the others draw a key per vote
    QRandomGenerator keyDice_;
    std::map<quint8, bool> signedIn_;  // units that signed in since sign-in last opened

    // --- camera and video state (sim_camera.cpp) ---
    // One tracking store entry as the console sent it.
    struct TrackEntry {
        quint8 camera = 0;
        quint8 storage = 0;
        quint8 video = 0;
        quint8 type = 0;
    };
    std::map<quint8, TrackEntry> track_;  // by microphone address
    bool panoramaStored_ = false;
    TrackEntry panorama_;
    bool storeAck_ = true;                  // answer store records with BE b1 b2 b1 b2 0D
    quint8 matrixRoute_[4] = {0, 1, 2, 3};  // input index shown on each output
    quint8 modeOn_ = 0;
    quint8 modeValues_[4] = {0, 0, 0, 0};
};
