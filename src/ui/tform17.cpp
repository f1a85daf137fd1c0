#include "ui/tform17.h"

namespace tavenra::ui {

TForm17::TForm17(SharedState &state, QWidget *parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("Form17"));
}

}  // namespace tavenra::ui
