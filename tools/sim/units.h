#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>

class QCommandLineParser;

namespace tavenra::sim {

class Outlet;

// The microphone units on the chain: their microphones, the unit check, numbering and the
// speech mode that decides how many may speak at once.
class Units {
public:
    // One microphone unit on the chain.
    struct Unit {
        quint8 role = 0xC0;    // C0 delegate, C1 chairman, C2 vice-chairman
        quint8 status = 0x00;  // status byte of its check reply
        bool micOpen = false;
        quint64 openedAt = 0;  // order of opening, for first-in-first-out
    };
    // Old address to new address of every unit that automatic numbering kept.
    using Renumbering = std::map<quint8, quint8>;

    explicit Units(Outlet &out);

    static void addOptions(QCommandLineParser &parser);
    bool applyOptions(const QCommandLineParser &parser, QString *error);

    // "1:C1,2:C2,3-12:C0", an item being address or range, role, and optionally the status
    // byte of the check reply ("5:C0:2"). Returns false on a malformed text.
    bool setUnits(const QString &units, QString *error);
    static QString defaultUnits() { return QStringLiteral("1:C1,2:C2,3-8:C0"); }
    const std::map<quint8, Unit> &chain() const { return units_; }
    bool contains(quint8 address) const { return units_.count(address) != 0; }

    // What other concerns keep per unit has to follow the unit to its new address.
    void onRenumbered(std::function<void(const Renumbering &)> listener)
    {
        renumbered_ = std::move(listener);
    }

    // A direct message B1 ...; false when it is not about microphones, checks or numbering.
    bool handleDirect(const QByteArray &message);
    // The payload of the framed speech mode messages (18 0B ..., 18 0A 00).
    void setSpeechMode(const QByteArray &payload);
    void readSpeechMode();

private:
    void openMic(quint8 address);
    void closeMic(quint8 address);
    void reportMic(quint8 address, bool open);
    void renumber();

    Outlet &out_;
    std::map<quint8, Unit> units_;
    quint64 openCounter_ = 0;
    std::function<void(const Renumbering &)> renumbered_;

    // Speech mode as last set.
    quint8 mode_ = 0;  // 0 free, 1 first in first out, 2 limited
    quint8 chairmanTone_ = 0;
    quint8 silentMode_ = 0;
    quint8 chairmanPriority_ = 0;
    quint8 fifoSpeakers_ = 4;
    quint8 limitSpeakers_ = 4;
};

}  // namespace tavenra::sim
