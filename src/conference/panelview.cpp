/*
 * Saves the choice first, so a throw leaves listeners untold.
 */
#include "conference/panelview.h"

namespace tavenra::conference {

void PanelView::choose(bool seatPlan)
{
    sysIni_.setPanelView(seatPlan ? 1 : 0);
    emit chosen(seatPlan);
}

}  // namespace tavenra::conference
