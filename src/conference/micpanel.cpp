#include "conference/micpanel.h"

#include "link/messages.h"

namespace tavenra::conference {

MicPanel::MicPanel(SharedState &state, link::Link &link, QObject *parent)
    : QObject(parent), state_(state), link_(link)
{
}

QRect MicPanel::slotGeometry(int n)
{
    return QRect((n % 11) * 90 + 10, (n / 11) * 100 + 12, 80, 90);
}

void MicPanel::MicOL_Creatbt(quint8 address)
{
    const int slot = state_.MicCount;
    addresses_.push_back(address);
    state_.MicOpen[address] = 0;
    emit buttonCreated(address, slot);
    emit micChanged(address);
}

void MicPanel::clear()
{
    addresses_.clear();
    emit cleared();
}

void MicPanel::NewButtonClick(quint8 address)
{
    state_.SelectedMic = address;
    if (state_.MicOpen[address] != 0) {
        state_.MicOpen[address] = 0;
        emit micChanged(address);
        CntrMic(address, 0);
    } else {
        state_.MicOpen[address] = 1;
        emit micChanged(address);
        CntrMic(address, 1);
    }
}

void MicPanel::Pop2MouseDown(quint8 address) { state_.SelectedMic = address; }

void MicPanel::CntrMic(quint8 address, quint8 open)
{
    link_.sendRaw(link::msg::direct(address, 0x0B, open));
}

void MicPanel::CloseAllMic()
{
    state_.MicOpen.fill(0);
    emit allMicsChanged();
    link_.sendRaw(link::msg::direct(0xFF, 0x10, 0x00));
}

void MicPanel::statusReport(quint8 address) { emit micChanged(address); }

}  // namespace tavenra::conference
