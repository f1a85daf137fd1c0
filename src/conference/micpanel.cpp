/*
 * Keeps the state of the units and their microphones and reports changes by signal. Buttons come
 * from restore() with a given list, or from a check, in which clearForCheck() empties the panel
 * and unitAnswered() adds the units as they reply. Opening or closing a microphone changes the
 * state and raises the signal before the command is sent; statusReport() sets the state from a
 * received status.
 */
#include "conference/micpanel.h"

#include "link/messages.h"

#include <algorithm>

namespace tavenra::conference {

MicPanel::MicPanel(link::Link &link, QObject *parent) : QObject(parent), link_(link) {}

// Eleven slots make a row. Slot 13 is column 2 of row 1, so it sits at x = 190, y = 112.
QRect MicPanel::slotGeometry(int n)
{
    return QRect((n % 11) * 90 + 10, (n / 11) * 100 + 12, 80, 90);
}

void MicPanel::setMicOpen(quint8 address, quint8 value)
{
    state_.MicOpen[address] = value;
    emit micChanged(address, value != 0);
}

void MicPanel::createButton(quint8 address)
{
    // The count before the increment is the new button's slot, so callers must raise MicCount only
    // after this call.
    const int slot = state_.MicCount;
    addresses_.push_back(address);
    state_.MicOpen[address] = 0;
    emit buttonCreated(address, slot);
    emit micChanged(address, false);
}

void MicPanel::restore(const std::vector<quint8> &addresses)
{
    state_.MicCount = 0;
    for (quint8 address : addresses) {
        createButton(address);
        state_.UnitState[address] = 1;
        state_.MicOLList += QString::number(address) + QLatin1Char(',');
        ++state_.MicCount;
    }
}

void MicPanel::clearForCheck()
{
    state_.UnitState.fill(0);
    state_.MicOLList.clear();
    addresses_.clear();
    emit cleared();
    state_.MicCount = 0;
}

void MicPanel::unitAnswered(quint8 unit, quint8 status, quint8 kind)
{
    // Stored one higher than the status, which leaves 0 for units that have not answered since
    // clearForCheck().
    state_.UnitState[unit] = quint8(status + 1);
    state_.UnitKind[unit] = kind;
    // A unit that answers twice in one check is still one unit: a second button would make
    // the panel, and the vote's count of units, hold it twice.
    if (std::find(addresses_.begin(), addresses_.end(), unit) != addresses_.end())
        return;
    createButton(unit);
    state_.MicOLList += QString::number(unit) + QLatin1Char(',');
    ++state_.MicCount;
}

void MicPanel::toggleMic(quint8 address)
{
    state_.SelectedMic = address;
    if (state_.MicOpen[address] != 0) {
        closeMic(address);
    } else {
        setMicOpen(address, 1);
        switchMic(address, 1);
    }
}

void MicPanel::closeMic(quint8 address)
{
    setMicOpen(address, 0);
    switchMic(address, 0);
}

bool MicPanel::tryCloseMic(quint8 address)
{
    // Tested first because closeMic() changes the shown state before it sends; a link that cannot
    // send thus leaves the microphone as it was.
    if (!link_.canSend())
        return false;
    closeMic(address);
    return true;
}

void MicPanel::selectUnit(quint8 address) { state_.SelectedMic = address; }

void MicPanel::switchMic(quint8 address, quint8 open)
{
    link_.sendRaw(link::msg::direct(address, 0x0B, open));
}

void MicPanel::closeAllMics()
{
    // All entries are zeroed under one signal, without a micChanged for each address.
    state_.MicOpen.fill(0);
    emit allMicsClosed();
    link_.sendRaw(link::msg::direct(0xFF, 0x10, 0x00));
}

void MicPanel::statusReport(quint8 address, quint8 status)
{
    // Status 0 and 1 are stored as they are and higher ones lose 2, so 2 reads as closed and 3 as
    // open.
    setMicOpen(address, (status == 0 || status == 1) ? status : quint8(status - 2));
}

}  // namespace tavenra::conference
