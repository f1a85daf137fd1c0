#pragma once

#include "app/state.h"
#include "link/link.h"

#include <QObject>
#include <QRect>

#include <vector>

namespace tavenra::conference {

// The microphone panel as the rest of the console sees it: one button per online unit, in
// the order the buttons were created, and the open flags the buttons toggle. The window
// draws a button for every buttonCreated.
class MicPanel : public QObject {
    Q_OBJECT
public:
    MicPanel(SharedState &state, link::Link &link, QObject *parent = nullptr);

    // Where the button of slot n sits in the scroll area: 11 to a row.
    static QRect slotGeometry(int n);

    // Creates the button of address a in slot MicCount. Does not change MicCount: the
    // caller adds one right after. A second button for the same address is allowed.
    void MicOL_Creatbt(quint8 address);
    // Empties the panel (a microphone check starts).
    void clear();

    // The units of the panel, in creation order (the vote and sign-in walk this).
    const std::vector<quint8> &addresses() const { return addresses_; }
    int buttonCount() const { return int(addresses_.size()); }

    // A click toggles the flag first, then sends the open or close command.
    void NewButtonClick(quint8 address);
    // Any mouse press on a button selects its unit.
    void Pop2MouseDown(quint8 address);

    // B1 aa 0B ss C2.
    void CntrMic(quint8 address, quint8 open);
    // All flags 0, then B1 FF 10 00 C2.
    void CloseAllMic();

    // The dispatcher has set MicOpen[address] from a status report.
    void statusReport(quint8 address);

signals:
    void buttonCreated(quint8 address, int slot);
    void cleared();
    // MicOpen changed for one unit.
    void micChanged(quint8 address);
    // MicOpen changed for all units.
    void allMicsChanged();

private:
    SharedState &state_;
    link::Link &link_;
    std::vector<quint8> addresses_;
};

}  // namespace tavenra::conference
