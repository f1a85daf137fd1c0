#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "settings/sysini.h"

namespace tavenra::settings {

// The operator's language: read from Sys.ini at start, chosen again from the language popup.
// Owns UseEnglish.
class Language {
public:
    const LanguageState &state() const { return state_; }

    // Start-up: UseEnglish := low 8 bits of [Language] setlanguage.
    void load(const SysIni &sysIni);
    // The operator chose a language for the next start: the message comes in the language in
    // use until now, then the choice takes effect for every text chosen from here on, and is
    // stored. Throws tavenra::Error when Sys.ini cannot be written.
    void choose(bool english, SysIni &sysIni, Notifier &notifier);

private:
    LanguageState state_;
};

}  // namespace tavenra::settings
