#include "voting/votetexts.h"

namespace tavenra::voting {

void VoteTexts::setTitle(const QString &text)
{
    sysIni_.setVoteTitle(text);
    emit titleChanged(text);
}

void VoteTexts::setOption(int option, const QString &text)
{
    // The key written, so an option out of range is told as the one it was stored as.
    const int stored = qBound(1, option, 3);
    sysIni_.setVoteContent(stored, text);
    emit optionChanged(stored, text);
}

}  // namespace tavenra::voting
