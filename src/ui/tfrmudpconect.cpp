/*
 * Sets up an empty dialog that refers to the caller's state, uncopied.
 */
#include "ui/tfrmudpconect.h"

namespace tavenra::ui {

TfrmUDPconect::TfrmUDPconect(SharedState &state, QWidget *parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("frmUDPconect"));
}

}  // namespace tavenra::ui
