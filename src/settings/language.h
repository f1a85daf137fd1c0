#pragma once

#include "app/notifier.h"
#include "app/state.h"
#include "settings/sysini.h"

namespace tavenra::settings {

// The operator chose a language for the next start: the message comes in the language in
// use until now, then the choice takes effect for every text chosen from here on, and is
// stored. Throws tavenra::Error when Sys.ini cannot be written.
void chooseLanguage(SharedState &state, SysIni &sysIni, Notifier &notifier, bool english);

}  // namespace tavenra::settings
