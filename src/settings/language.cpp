/*
 * Moves the language flag between Sys.ini and memory; choose switches memory before it stores, so
 * a failed write still leaves the new language in use.
 */
#include "settings/language.h"

namespace tavenra::settings {

void Language::load(const SysIni &sysIni) { state_.UseEnglish = quint8(sysIni.language() & 0xFF); }

void Language::choose(bool english, SysIni &sysIni, Notifier &notifier)
{
    notifier.information(state_.text("语言选择完成，请重启软件使设置生效！",
                                     "Select Language OK,please Reset the Soft!"));
    state_.UseEnglish = english ? 1 : 0;
    sysIni.setLanguage(state_.UseEnglish);
}

}  // namespace tavenra::settings
