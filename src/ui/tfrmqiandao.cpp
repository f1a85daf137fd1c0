/*
 * Builds a bare dialog keeping the shared state by reference.
 */
#include "ui/tfrmqiandao.h"

namespace tavenra::ui {

TfrmQianDao::TfrmQianDao(SharedState &state, QWidget *parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("frmQianDao"));
}

}  // namespace tavenra::ui
