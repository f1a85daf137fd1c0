#include "ui/tform13.h"

namespace tavenra::ui {

TForm13::TForm13(SharedState &state, QWidget *parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("Form13"));
}

}  // namespace tavenra::ui
