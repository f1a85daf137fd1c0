// Voting and sign-in messages of the simulated central unit.
#include "centralunit.h"

void CentralUnit::addVotingOptions(QCommandLineParser &parser) { Q_UNUSED(parser); }

bool CentralUnit::applyVotingOptions(const QCommandLineParser &parser, QString *error)
{
    Q_UNUSED(parser);
    Q_UNUSED(error);
    return true;
}

bool CentralUnit::handleVoting(const QByteArray &message)
{
    Q_UNUSED(message);
    return false;
}
