#include "settings/language.h"

namespace tavenra::settings {

void chooseLanguage(SharedState &state, SysIni &sysIni, Notifier &notifier, bool english)
{
    notifier.information(state.text("语言选择完成，请重启软件使设置生效！",
                                    "Select Language OK,please Reset the Soft!"));
    state.UseEnglish = english ? 1 : 0;
    sysIni.setLanguage(state.UseEnglish);
}

}  // namespace tavenra::settings
