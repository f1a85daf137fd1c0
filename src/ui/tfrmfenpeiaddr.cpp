/*
 * Builds a bare dialog that holds the shared state by reference.
 */
#include "ui/tfrmfenpeiaddr.h"

namespace tavenra::ui {

TfrmFenPeiAddr::TfrmFenPeiAddr(SharedState &state, QWidget *parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("frmFenPeiAddr"));
}

}  // namespace tavenra::ui
