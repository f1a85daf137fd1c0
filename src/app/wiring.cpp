#include "app/wiring.h"

#include "core/core.h"
#include "ui/networkdialog.h"

namespace tavenra::app {

void wireNetworkDialog(core::Core &core, ui::NetworkDialog &dialog)
{
    QObject::connect(&core, &core::Core::networkAddressReceived, &dialog,
                     &ui::NetworkDialog::showAddress);
}

}  // namespace tavenra::app
