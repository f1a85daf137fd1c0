/*
 * Simulates votes and sign-in on top of the chain that Units owns, which it reads but never
 * changes. The options decide beforehand which keys units hold and which units stay away; direct
 * messages then open and close a vote or sign-in and read the outcome unit by unit. Reads are
 * answered only after closing, so the console has to close first and ask afterwards. When the
 * chain is renumbered, renumber has to be called with the same moves, so that keys and absences
 * follow their units.
 */
#include "voting.h"

#include "hex.h"
#include "outlet.h"

#include <QCommandLineParser>
#include <QList>
#include <QStringList>

namespace tavenra::sim {

namespace {

// "3,5-9": addresses and ranges.
bool parseAddresses(const QString &text, QList<quint8> *out, QString *error)
{
    // Addresses are appended as they are parsed, so out may already hold some when a later item
    // fails. Duplicates are kept.
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = item.trimmed().split(QLatin1Char('-'));
        bool ok1 = false, ok2 = false;
        const uint first = range.value(0).toUInt(&ok1);
        const uint last = range.size() > 1 ? range.value(1).toUInt(&ok2) : first;
        // For a single address last is a copy of first, so it shares that parse result.
        if (range.size() == 1)
            ok2 = ok1;
        // Checking last against 255 covers first as well and keeps the casts below from wrapping:
        // "250-260" is refused.
        if (!ok1 || !ok2 || range.size() > 2 || last < first || last > 255) {
            *error = QStringLiteral("address item '%1' is not valid").arg(item);
            return false;
        }
        for (uint a = first; a <= last; ++a)
            out->append(quint8(a));
    }
    return true;
}

}  // namespace

Voting::Voting(const Units &units, Outlet &out) : units_(units), out_(out) {}

void Voting::addOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("keys"),
                      QStringLiteral("Keys the units hold in every vote, address:key, e.g. "
                                     "3:1,5:2,7:3 (0 = no key). Units not listed hold no key "
                                     "unless --vote-seed is given."),
                      QStringLiteral("list")});
    parser.addOption({QStringLiteral("vote-seed"),
                      QStringLiteral("Units without a --keys entry draw a key 0..3 at every "
                                     "vote opening, from this seed."),
                      QStringLiteral("seed")});
    parser.addOption({QStringLiteral("present"),
                      QStringLiteral("The units that sign in when sign-in opens, addresses and "
                                     "ranges (default: every unit)."),
                      QStringLiteral("list")});
}

bool Voting::applyOptions(const QCommandLineParser &parser, QString *error)
{
    if (parser.isSet(QStringLiteral("keys"))) {
        const QString text = parser.value(QStringLiteral("keys"));
        // Items are stored one by one under their address, so a later item for the same unit wins.
        for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = item.trimmed().split(QLatin1Char(':'));
            bool ok1 = false, ok2 = false;
            const uint address = parts.value(0).toUInt(&ok1);
            const uint key = parts.value(1).toUInt(&ok2);
            // The address is limited to a byte before it is cast, otherwise 259 would pass as unit
            // 3. A missing key part reads as an empty string and fails the parse.
            if (parts.size() != 2 || !ok1 || !ok2 || address > 255 || key > 255) {
                *error = QStringLiteral("key item '%1': address:key").arg(item);
                return false;
            }
            if (!units_.contains(quint8(address))) {
                *error =
                    QStringLiteral("key item '%1': no unit %2 on the chain").arg(item).arg(address);
                return false;
            }
            // Two maps are needed: scriptedKeys_ marks the units that must not draw at random,
            // while keys_ is what a read returns. Scripted keys are thus readable even before a
            // first vote.
            scriptedKeys_[quint8(address)] = quint8(key);
            keys_[quint8(address)] = quint8(key);
        }
    }
    if (parser.isSet(QStringLiteral("vote-seed"))) {
        bool ok = false;
        const uint seed = parser.value(QStringLiteral("vote-seed")).toUInt(&ok);
        if (!ok) {
            *error = QStringLiteral("--vote-seed takes a number");
            return false;
        }
        randomKeys_ = true;
        // A fixed seed makes the draws repeatable from run to run, provided the chain and the
        // course of votes are the same.
        keyDice_.seed(seed);
    }
    if (parser.isSet(QStringLiteral("present"))) {
        QList<quint8> present;
        if (!parseAddresses(parser.value(QStringLiteral("present")), &present, error))
            return false;
        // The option names who is present, but the absent are stored, so an empty set means that
        // everyone signs in. On a chain 1 to 8, "3,5-7" leaves 1, 2, 4 and 8 absent. Listed
        // addresses that are not on the chain have no effect.
        absent_.clear();
        for (const auto &entry : units_.chain()) {
            if (!present.contains(entry.first))
                absent_.insert(entry.first);
        }
    }
    return true;
}

void Voting::renumber(const Units::Renumbering &moves)
{
    // Built in new containers because a new address may still be another unit's old one. With
    // moves 0 to 1 and 1 to 2, writing in place would overwrite the key of unit 1 before it was
    // moved. Units without a move are dropped.
    std::map<quint8, quint8> keys;
    std::set<quint8> absent;
    for (const auto &[from, to] : moves) {
        if (const auto it = keys_.find(from); it != keys_.end())
            keys[to] = it->second;
        if (absent_.count(from))
            absent.insert(to);
    }
    keys_ = std::move(keys);
    absent_ = std::move(absent);
}

quint8 Voting::key(quint8 address) const
{
    // A unit without an entry reads as 0, the same as a unit scripted to hold no key.
    const auto it = keys_.find(address);
    return it == keys_.end() ? 0 : it->second;
}

// Needs at least four bytes. True means the message was recognised and logged, even if no reply
// follows; false leaves it to others.
bool Voting::handleDirect(const QByteArray &m)
{
    const quint8 address = at(m, 1);
    const quint8 command = at(m, 2);
    const quint8 operand = at(m, 3);
    const QString bytes = hex(m);

    if (command == 0x09 && address == 0xFF) {
        switch (operand) {
        case 0x00:
            voteOpen_ = true;
            // Draws happen at opening, in address order, so each vote gets fresh keys from 0 to 3
            // that stay fixed until the next opening. Without a seed, keys_ is left as it is.
            if (randomKeys_) {
                for (const auto &entry : units_.chain()) {
                    if (scriptedKeys_.find(entry.first) == scriptedKeys_.end())
                        keys_[entry.first] = quint8(keyDice_.bounded(4));
                }
            }
            out_.print(QStringLiteral("DIRECT %1 | open vote").arg(bytes));
            return true;
        case 0x01:
            voteOpen_ = false;
            out_.print(QStringLiteral("DIRECT %1 | close vote").arg(bytes));
            return true;
        case 0x02:
            // A shorter announcement is treated as not recognised. The check comes before the
            // reads of bytes 4 to 7.
            if (m.size() < 9)
                return false;
            out_.print(QStringLiteral("DIRECT %1 | announce result %2 %3 %4 not %5")
                           .arg(bytes)
                           .arg(at(m, 4))
                           .arg(at(m, 5))
                           .arg(at(m, 6))
                           .arg(at(m, 7)));
            return true;
        case 0x03:
            out_.print(QStringLiteral("DIRECT %1 | stop announcing").arg(bytes));
            return true;
        case 0x04: {
            signInOpen_ = true;
            // Each opening starts afresh, and all units that are not absent sign in at once. With
            // the default eight units and --present 3,5-7 the count is 4.
            signedIn_.clear();
            int count = 0;
            for (const auto &entry : units_.chain()) {
                if (!absent_.count(entry.first)) {
                    signedIn_[entry.first] = true;
                    ++count;
                }
            }
            out_.print(
                QStringLiteral("DIRECT %1 | open sign-in, %2 units sign in").arg(bytes).arg(count));
            return true;
        }
        case 0x05:
            // The signed-in units are kept, because reads are answered from them only from now on.
            signInOpen_ = false;
            out_.print(QStringLiteral("DIRECT %1 | close sign-in").arg(bytes));
            return true;
        default:
            return false;
        }
    }

    // A read must also end in C3; operand 00 asks for the key and 10 for the sign-in.
    if (command == 0x0A && at(m, m.size() - 1) == 0xC3 && (operand == 0x00 || operand == 0x10)) {
        const bool signIn = operand == 0x10;
        out_.print(QStringLiteral("DIRECT %1 | read %2 unit %3")
                       .arg(bytes, signIn ? QStringLiteral("sign-in") : QStringLiteral("key"))
                       .arg(address));
        // The read is logged and counts as handled, but a unit that is not on the chain cannot
        // answer.
        if (!units_.contains(address))
            return true;
        quint8 answer = 0;
        if (signIn) {
            // Only a unit that signed in answers; the others keep quiet.
            if (signInOpen_ || signedIn_.find(address) == signedIn_.end())
                return true;
            answer = 0x01;
        } else {
            // Keys are read once the vote is closed.
            if (voteOpen_)
                return true;
            answer = key(address);
        }
        // The reply repeats address and command ahead of the value: unit 5 holding key 2 answers
        // B2 05 0A 02. Unlike a missing sign-in, a missing key is answered, with 0.
        QByteArray r;
        r.append(char(0xB2));
        r.append(char(address));
        r.append(char(0x0A));
        r.append(char(answer));
        out_.send(r);
        return true;
    }
    return false;
}

}  // namespace tavenra::sim
