/*
 * Narrows a block down by its first byte, then by later ones, calls at most one owner with the
 * decoded bytes and returns the branch taken. Nothing is kept between calls, so each block is
 * judged alone and must start at the beginning of a message. The owner runs before route()
 * returns, and the two state questions are asked at that moment, so the same bytes can take
 * different branches at different times.
 */
#include "link/dispatcher.h"

#include "link/messages.h"

namespace tavenra::link {

namespace {

// Without the cast a signed char 0xEF would be -17 and match no constant. Callers check the length
// first.
quint8 at(const QByteArray &b, int i) { return quint8(b.at(i)); }

}  // namespace

Route Dispatcher::route(const QByteArray &block)
{
    const int n = int(block.size());
    if (n < 1)
        return Route::Unknown;
    const quint8 b0 = at(block, 0);

    // Row 1: status report of one unit.
    if (b0 == msg::StatusReport && n >= 2 && at(block, 1) == 0xEF) {
        if (n < StatusReportLength)
            return Route::Dropped;
        owners_.micStatus(at(block, 2), at(block, 3));
        return Route::StatusReport;
    }

    // Rows 2 to 4: every B2 block stops here.
    if (b0 == msg::UnitEvent) {
        if (n < 3)
            return Route::Dropped;
        const quint8 unit = at(block, 1);
        const quint8 kind = at(block, 2);
        if (kind == 0x0A) {
            if (n < KeyLength)
                return Route::Dropped;
            const quint8 key = at(block, 3);
            // Only key 1 during sign-in is a sign-in; other keys still go to voteKey then. Both
            // return Key.
            if (key == 1 && owners_.signInActive())
                owners_.signIn(unit);
            else
                owners_.voteKey(unit, key);
            return Route::Key;
        }
        // With no check running, a 0E block of any length from 3 bytes up is OtherUnitEvent, not
        // Dropped.
        if (kind == 0x0E && owners_.checkRunning()) {
            if (n < DiscoveryLength)
                return Route::Dropped;
            owners_.discoveryReply(unit, at(block, 3), at(block, 4));
            return Route::Discovery;
        }
        return Route::OtherUnitEvent;
    }

    // Rows 5 to 7: replies to framed commands. An FE 18 block never reaches row 10.
    if (b0 == msg::Reply && n >= 2 && at(block, 1) == 0x18) {
        if (n < 4)
            return Route::Dropped;
        const quint8 command = at(block, 3);
        if (command == 0x07) {
            if (n < ConnectLength)
                return Route::Dropped;
            owners_.connectReply(at(block, 4), at(block, 5), at(block, 6));
            return Route::Connect;
        }
        if (command == 0x0A) {
            if (n < SpeechModeReplyLength)
                return Route::Dropped;
            owners_.speechModeReply(block);
            return Route::SpeechMode;
        }
        return Route::OtherReply;
    }

    // Rows 8 and 9: an acknowledgement wins over a matrix status with the same b5.
    if (b0 == msg::VideoReply) {
        // BE 03 02 01 04 0D 02 03 fits both rows and is taken here as an acknowledgement. Too
        // short for this test, a block goes on to the next: BE 03 02 is then Dropped, BE 01 02
        // Unknown.
        if (n >= SaveAckLength && at(block, 5) == 0x0D) {
            owners_.storeAcknowledged(at(block, 1), at(block, 2), at(block, 3), at(block, 4));
            return Route::SaveAck;
        }
        if (n >= 3 && at(block, 1) == 0x03 && at(block, 2) == 0x02) {
            if (n < MatrixStatusLength)
                return Route::Dropped;
            owners_.matrixStatus(at(block, 3), at(block, 4), at(block, 5), at(block, 6),
                                 at(block, 7));
            return Route::MatrixStatus;
        }
        return Route::Unknown;
    }

    // Row 10: the central unit's network address.
    if (b0 == msg::Reply && n >= 3 && at(block, 2) == 0x23) {
        if (n < NetworkAddressLength)
            return Route::Dropped;
        // Byte 3 is skipped: FE 01 23 00 C0 A8 01 0A hands on 192, 168, 1, 10.
        owners_.networkAddress(at(block, 4), at(block, 5), at(block, 6), at(block, 7));
        return Route::NetworkAddress;
    }

    return Route::Unknown;
}

}  // namespace tavenra::link
