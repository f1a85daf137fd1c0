#include "conference/numbering.h"

#include <QtGlobal>

namespace tavenra::conference {

void Numbering::autoNumber() { link_.sendRaw(QByteArray::fromHex("B1FF0C0101C2")); }

void Numbering::startManual() { link_.sendRaw(QByteArray::fromHex("B1FF0C00C2")); }

void Numbering::download(int address)
{
    QByteArray m = QByteArray::fromHex("B1FF0D");
    m.append(char(qBound(0, address, 255)));
    m.append(char(0xC2));
    link_.sendRaw(m);
}

void Numbering::stop() { link_.sendRaw(QByteArray::fromHex("B1FF0F00C2")); }

}  // namespace tavenra::conference
