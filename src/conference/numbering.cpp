/*
 * Sends each numbering command as one raw message to address 0xFF; download bounds its address
 * first, so the cast to a byte cannot wrap 256 to 0.
 */
#include "conference/numbering.h"

#include "link/messages.h"

#include <QtGlobal>

namespace tavenra::conference {

void Numbering::autoNumber()
{
    link_.sendRaw(link::msg::direct(0xFF, 0x0C, QByteArray("\x01\x01", 2)));
}

void Numbering::startManual() { link_.sendRaw(link::msg::direct(0xFF, 0x0C, 0x00)); }

void Numbering::download(int address)
{
    link_.sendRaw(link::msg::direct(0xFF, 0x0D, quint8(qBound(0, address, 255))));
}

void Numbering::stop() { link_.sendRaw(link::msg::direct(0xFF, 0x0F, 0x00)); }

}  // namespace tavenra::conference
