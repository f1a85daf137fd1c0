#pragma once

#include "units.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <map>
#include <set>

class QCommandLineParser;

namespace tavenra::sim {

class Outlet;

// Votes and sign-in: the keys the units hold, which of them sign in, and the reads of both.
class Voting {
public:
    Voting(const Units &units, Outlet &out);

    static void addOptions(QCommandLineParser &parser);
    bool applyOptions(const QCommandLineParser &parser, QString *error);

    // A direct message B1 ...; false when it is not about votes or sign-in.
    bool handleDirect(const QByteArray &message);
    // Keys and presence belong to a unit, not to an address.
    void renumber(const Units::Renumbering &moves);

private:
    quint8 key(quint8 address) const;

    const Units &units_;
    Outlet &out_;
    bool voteOpen_ = false;
    bool signInOpen_ = false;
    std::map<quint8, quint8> keys_;          // the key each unit holds now; none: 0
    std::map<quint8, quint8> scriptedKeys_;  // --keys: the key a unit holds in every vote
    bool randomKeys_ = false;                // --vote-seed: the others draw a key per vote
    QRandomGenerator keyDice_;
    std::set<quint8> absent_;          // --present: the units that do not sign in
    std::map<quint8, bool> signedIn_;  // units that signed in since sign-in last opened
};

}  // namespace tavenra::sim
