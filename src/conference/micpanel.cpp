#include "conference/micpanel.h"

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
    QByteArray m;
    m.append(char(0xB1));
    m.append(char(address));
    m.append(char(0x0B));
    m.append(char(open));
    m.append(char(0xC2));
    link_.sendRaw(m);
}

void MicPanel::CloseAllMic()
{
    state_.MicOpen.fill(0);
    emit allMicsChanged();
    link_.sendRaw(QByteArray::fromHex("B1FF1000C2"));
}

void MicPanel::statusReport(quint8 address) { emit micChanged(address); }

}  // namespace tavenra::conference
