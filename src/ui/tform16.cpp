/*
 * Builds a bare dialog that keeps a reference to the shared state.
 */
#include "ui/tform16.h"

namespace tavenra::ui {

TForm16::TForm16(SharedState &state, QWidget *parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("Form16"));
}

}  // namespace tavenra::ui
