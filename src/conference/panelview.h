#pragma once

#include "settings/sysini.h"

#include <QObject>

namespace tavenra::conference {

// How the conference page shows the units: as buttons in the order of the panel (as it
// always has) or on the seat plan. Kept in Sys.ini, [Panel] View (0 buttons, 1 the plan), a
// later addition: a file without it shows the buttons, and the key is written only when the
// operator switches. Owns the key.
class PanelView : public QObject {
    Q_OBJECT
public:
    explicit PanelView(settings::SysIni &sysIni, QObject *parent = nullptr)
        : QObject(parent), sysIni_(sysIni)
    {
    }

    bool seatPlan() const { return sysIni_.panelView() == 1; }
    // Stores the choice, then emits it. Throws tavenra::Error when Sys.ini cannot be written:
    // the file and the choice then stay as they were and nothing is emitted.
    void choose(bool seatPlan);

signals:
    void chosen(bool seatPlan);

private:
    settings::SysIni &sysIni_;
};

}  // namespace tavenra::conference
