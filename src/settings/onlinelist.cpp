#include "settings/onlinelist.h"

namespace tavenra::settings {

void OnlineList::setMicOL(const QString &text)
{
    sysIni_.setMicOL(text);
    emit micOLChanged(text);
}

}  // namespace tavenra::settings
