#include "app/wiring.h"

#include "core/core.h"
#include "ui/listimportdialog.h"
#include "ui/networkdialog.h"
#include "ui/participantpage.h"

namespace tavenra::app {

void wireNetworkDialog(core::Core &core, ui::NetworkDialog &dialog)
{
    QObject::connect(&core, &core::Core::networkAddressReceived, &dialog,
                     &ui::NetworkDialog::showAddress);
}

void wireListImport(ui::ParticipantPage &page, ui::ListImportDialog &preview)
{
    QObject::connect(&page, &ui::ParticipantPage::listRead, &preview,
                     &ui::ListImportDialog::preview);
}

}  // namespace tavenra::app
