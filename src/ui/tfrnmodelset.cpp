/*
 * Constructs a dialog with no widgets, holding shared state by reference only.
 */
#include "ui/tfrnmodelset.h"

namespace tavenra::ui {

TfrnModelSet::TfrnModelSet(SharedState &state, QWidget *parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("frnModelSet"));
}

}  // namespace tavenra::ui
