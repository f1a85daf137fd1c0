#pragma once

#include "base/state.h"
#include "link/link.h"

#include <QObject>
#include <QRect>

#include <vector>

namespace tavenra::conference {

// The microphone panel as the rest of the console sees it: one button per online unit, in
// the order the buttons were created, and the open flags the buttons toggle. Owns the
// online list (UnitState, UnitKind, MicOLList, MicCount), MicOpen and SelectedMic. The
// window draws a button for every buttonCreated.
class MicPanel : public QObject {
    Q_OBJECT
public:
    explicit MicPanel(link::Link &link, QObject *parent = nullptr);

    const PanelState &state() const { return state_; }

    // Where the button of slot n sits in the scroll area: 11 to a row.
    static QRect slotGeometry(int n);

    // Creates the button of address a in slot MicCount, its microphone closed. Does not
    // change MicCount or the online list. A second button for the same address is allowed.
    void createButton(quint8 address);
    // Start-up: a button for each restored address, in order; each counts as present and
    // goes into the online list.
    void restore(const std::vector<quint8> &addresses);
    // A check starts: no button, no unit present, an empty online list.
    void clearForCheck();
    // A unit answered the check: its state and type are kept; the first answer of a unit
    // in this check gives it a button and puts it in the online list.
    void unitAnswered(quint8 unit, quint8 status, quint8 kind);

    // The units of the panel, in creation order (the vote and sign-in walk this).
    const std::vector<quint8> &addresses() const { return addresses_; }
    int buttonCount() const { return int(addresses_.size()); }

    // A click toggles the flag first, then sends the open or close command.
    void toggleMic(quint8 address);
    // Closes one microphone the way a click on its open button does (the flag, then the
    // close command), without selecting the unit: the speaking time's automatic close.
    void closeMic(quint8 address);
    // closeMic only when the link can carry the close. While it cannot, nothing changes and
    // the result is false: the microphone stays on at the unit, so the console keeps it open.
    bool tryCloseMic(quint8 address);
    // Any mouse press on a button selects its unit.
    void selectUnit(quint8 address);

    // B1 aa 0B ss C2.
    void switchMic(quint8 address, quint8 open);
    // All flags 0, then B1 FF 10 00 C2.
    void closeAllMics();

    // The central unit reported a microphone's status byte (FD EF aa ss): 0 and 1 are the
    // state, higher values carry it plus two.
    void statusReport(quint8 address, quint8 status);

signals:
    void buttonCreated(quint8 address, int slot);
    void cleared();
    // MicOpen of one unit is now open (true) or closed.
    void micChanged(quint8 address, bool open);
    // Every microphone is closed.
    void allMicsClosed();

private:
    void setMicOpen(quint8 address, quint8 value);

    link::Link &link_;
    PanelState state_;
    std::vector<quint8> addresses_;
};

}  // namespace tavenra::conference
