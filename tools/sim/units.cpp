/*
 * Keeps the simulated chain of microphone units and answers the console's messages about them. A
 * direct message is decoded into a log line and then acted on, with replies leaving through the
 * Outlet; framed speech mode messages set or read back the rules that openMic applies. The chain,
 * a map ordered by address, is the state they share: setUnits replaces it as a whole, and renumber
 * rebuilds it and tells the registered listener which address became which. That listener has to
 * be registered before a numbering message arrives, or data kept elsewhere per address stays at
 * the old addresses.
 */
#include "units.h"

#include "hex.h"
#include "outlet.h"

#include <QCommandLineParser>
#include <QStringList>

namespace tavenra::sim {

namespace {

QString modeName(quint8 mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("free");
    case 1:
        return QStringLiteral("first in first out");
    case 2:
        return QStringLiteral("limited");
    default:
        return QStringLiteral("mode %1").arg(mode);
    }
}

// Leaves out untouched on failure. The base comes from the caller: "C1" in base 16 gives 193,
// while "256" in base 10 is refused because it does not fit a byte.
bool parseByte(const QString &text, int base, quint8 *out)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok, base);
    if (!ok || v > 255)
        return false;
    *out = quint8(v);
    return true;
}

}  // namespace

// The built-in default text is well formed, so its error can be ignored. The chain is filled from
// the start, and --units replaces it only when given.
Units::Units(Outlet &out) : out_(out)
{
    QString ignored;
    setUnits(defaultUnits(), &ignored);
}

void Units::addOptions(QCommandLineParser &parser)
{
    parser.addOption(
        {QStringLiteral("units"),
         QStringLiteral("The units on the chain: address or range, role (C0 delegate, C1 "
                        "chairman, C2 vice-chairman), optional check status byte; "
                        "default %1.")
             .arg(defaultUnits()),
         QStringLiteral("list")});
}

bool Units::applyOptions(const QCommandLineParser &parser, QString *error)
{
    // Without --units this succeeds and leaves both the chain and error as they were.
    return !parser.isSet(QStringLiteral("units")) ||
           setUnits(parser.value(QStringLiteral("units")), error);
}

bool Units::setUnits(const QString &units, QString *error)
{
    // Parsed into a local map, so a malformed item anywhere in the text leaves the present chain
    // unchanged.
    std::map<quint8, Unit> parsed;
    for (const QString &item : units.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char(':'));
        if (parts.size() < 2 || parts.size() > 3) {
            *error = QStringLiteral("unit item '%1': address:role[:status]").arg(item);
            return false;
        }
        const QStringList range = parts[0].split(QLatin1Char('-'));
        quint8 first = 0, last = 0, role = 0, status = 0;
        // A single address serves as both ends of its range. Addresses are decimal, role and
        // status hexadecimal: "3-12:C0" gives ten units with role 0xC0, and "5:C0:2" one unit with
        // status 2. A missing part reads as an empty string, which parseByte refuses.
        if (!parseByte(range.value(0), 10, &first) ||
            !parseByte(range.value(range.size() > 1 ? 1 : 0), 10, &last) || last < first ||
            range.size() > 2 || !parseByte(parts[1], 16, &role) ||
            (parts.size() == 3 && !parseByte(parts[2], 16, &status))) {
            *error = QStringLiteral("unit item '%1' is not valid").arg(item);
            return false;
        }
        // The counter is an int because a quint8 would wrap from 255 to 0 and never pass a last
        // address of 255. An address named twice takes the role and status of the later item.
        for (int a = first; a <= last; ++a) {
            Unit unit;
            unit.role = role;
            unit.status = status;
            parsed[quint8(a)] = unit;
        }
    }
    units_ = std::move(parsed);
    return true;
}

// Needs at least four bytes, as the first reads take indexes 1 to 3. False means that the command
// belongs to someone else, and nothing has been printed or changed then.
bool Units::handleDirect(const QByteArray &m)
{
    const quint8 address = at(m, 1);
    const quint8 command = at(m, 2);
    const quint8 operand = at(m, 3);
    QString what;
    switch (command) {
    case 0x0B:
        what = QStringLiteral("%1 microphone %2")
                   .arg(operand ? QStringLiteral("open") : QStringLiteral("close"))
                   .arg(address);
        break;
    case 0x10:
        what = QStringLiteral("all microphones off");
        break;
    case 0x0E:
        what = QStringLiteral("check unit %1").arg(address);
        break;
    case 0x0C:
        what = operand == 0x01 ? QStringLiteral("automatic numbering")
                               : QStringLiteral("start manual numbering");
        break;
    case 0x0D:
        what = QStringLiteral("download address %1").arg(operand);
        break;
    case 0x0F:
        what = QStringLiteral("stop numbering");
        break;
    default:
        return false;
    }
    out_.print(QStringLiteral("DIRECT %1 | %2").arg(hex(m), what));

    // Acting comes after printing, so the log shows the message ahead of whatever it causes.
    // Manual numbering, address download and stop numbering are only logged.
    switch (command) {
    case 0x0B:
        if (operand)
            openMic(address);
        else
            closeMic(address);
        break;
    case 0x10:
        // Reports just the units that were open, unlike closeMic, which confirms a close even for
        // a closed microphone.
        for (auto &[a, unit] : units_) {
            if (unit.micOpen) {
                unit.micOpen = false;
                reportMic(a, false);
            }
        }
        break;
    case 0x0E: {
        const auto it = units_.find(address);
        // An address that is not on the chain gets no reply, as if no unit were there.
        if (it != units_.end()) {
            QByteArray r;
            r.append(char(0xB2));
            r.append(char(address));
            r.append(char(0x0E));
            r.append(char(it->second.status));
            r.append(char(it->second.role));
            out_.send(r);
        }
        break;
    }
    case 0x0C:
        if (operand == 0x01)
            renumber();
        break;
    default:
        break;
    }
    return true;
}

void Units::renumber()
{
    // The chain is renumbered 1..N in its order; an address is one byte, so at most 255 stay.
    std::map<quint8, Unit> renumbered;
    // Units at 2, 5 and 9 become 1, 2 and 3, and moves holds 2 to 1, 5 to 2 and 9 to 3. Each unit
    // is copied whole, so an open microphone stays open and keeps its place in the opening order.
    Renumbering moves;
    int next = 1;
    for (const auto &[a, unit] : units_) {
        if (next > 255)
            break;
        moves[a] = quint8(next);
        renumbered[quint8(next++)] = unit;
    }
    units_ = std::move(renumbered);
    if (renumbered_)
        renumbered_(moves);
    out_.print(QStringLiteral("NOTE units renumbered 1..%1").arg(units_.size()));
}

void Units::openMic(quint8 address)
{
    auto it = units_.find(address);
    if (it == units_.end())
        return;
    // A repeated request is confirmed without a new openedAt, so it does not move the speaker back
    // in the first-in-first-out order.
    if (it->second.micOpen) {
        reportMic(address, true);
        return;
    }
    int openCount = 0;
    for (const auto &entry : units_)
        openCount += entry.second.micOpen ? 1 : 0;
    if (mode_ == 2 && openCount >= limitSpeakers_) {
        reportMic(address, false);  // refused: the limit is reached
        return;
    }
    // With two speakers allowed and units 3 and 5 opened in that order, opening 7 first closes 3
    // and reports it, then opens 7.
    if (mode_ == 1 && openCount >= fifoSpeakers_) {
        auto earliest = units_.end();
        for (auto e = units_.begin(); e != units_.end(); ++e) {
            if (e->second.micOpen &&
                (earliest == units_.end() || e->second.openedAt < earliest->second.openedAt))
                earliest = e;
        }
        // With a speaker count of 0 this branch is entered even when nothing is open, and then
        // there is nobody to close.
        if (earliest != units_.end()) {
            earliest->second.micOpen = false;
            reportMic(earliest->first, false);
        }
    }
    it->second.micOpen = true;
    it->second.openedAt = ++openCounter_;
    reportMic(address, true);
}

void Units::closeMic(quint8 address)
{
    auto it = units_.find(address);
    if (it == units_.end())
        return;
    it->second.micOpen = false;
    reportMic(address, false);
}

// Tells the state after a request, not the request itself: a refused opening of unit 9 goes out as
// FD EF 09 00.
void Units::reportMic(quint8 address, bool open)
{
    QByteArray r("\xFD\xEF", 2);
    r.append(char(address));
    r.append(char(open ? 0x01 : 0x00));
    out_.send(r);
}

void Units::setSpeechMode(const QByteArray &p)
{
    mode_ = at(p, 2);
    chairmanTone_ = at(p, 3);
    silentMode_ = at(p, 4);
    chairmanPriority_ = at(p, 5);
    // Only the number belonging to the chosen mode is taken over; the other keeps its earlier
    // value. The payload must therefore reach index 6 in mode 1 and index 7 in mode 2.
    if (mode_ == 1)
        fifoSpeakers_ = at(p, 6);
    else if (mode_ == 2)
        limitSpeakers_ = at(p, 7);
    out_.print(QStringLiteral("NOTE speech mode %1, speakers %2, tone %3, silent %4, priority %5")
                   .arg(modeName(mode_))
                   .arg(mode_ == 1   ? fifoSpeakers_
                        : mode_ == 2 ? limitSpeakers_
                                     : 0)
                   .arg(chairmanTone_)
                   .arg(silentMode_)
                   .arg(chairmanPriority_));
}

void Units::readSpeechMode()
{
    // Both speaker numbers are sent whatever the mode. Before any change the reply is FE 18 01 0A
    // 00 00 00 00 04 04 FF.
    QByteArray r("\xFE\x18\x01\x0A", 4);
    r.append(char(mode_));
    r.append(char(chairmanTone_));
    r.append(char(silentMode_));
    r.append(char(chairmanPriority_));
    r.append(char(fifoSpeakers_));
    r.append(char(limitSpeakers_));
    r.append(char(0xFF));
    out_.send(r);
}

}  // namespace tavenra::sim
