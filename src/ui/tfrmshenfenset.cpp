/*
 * Builds a bare dialog around a state reference, which must outlive it.
 */
#include "ui/tfrmshenfenset.h"

namespace tavenra::ui {

Tfrmshenfenset::Tfrmshenfenset(SharedState &state, QWidget *parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("frmshenfenset"));
}

}  // namespace tavenra::ui
