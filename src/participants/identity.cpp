/*
 * Builds the five-byte identity command and passes it to the link as it is; unit 5 as chairman
 * gives EE 05 11 00 00.
 */
#include "participants/identity.h"

namespace tavenra::participants {

QByteArray identityMessage(quint8 address, bool chairman)
{
    QByteArray m;
    m.append(char(0xEE));
    m.append(char(address));
    m.append(char(chairman ? 0x11 : 0x10));
    m.append(char(0x00));
    m.append(char(0x00));
    return m;
}

void UnitIdentity::set(quint8 address, bool chairman)
{
    link_.sendRaw(identityMessage(address, chairman));
}

}  // namespace tavenra::participants
