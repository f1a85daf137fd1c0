#pragma once

#include "conference/seatplan.h"
#include "records/event.h"
#include "records/texts.h"

#include <QImage>
#include <QString>

namespace tavenra::reports {

class PdfDocument;

// The attendance report's page of the seat plan for one sign-in, on a page of its own: the
// plan with its picture faint under it, each seat with its participant as the records name
// them, the seats signed in marked, and a key to the marks. A seat whose unit the sign-in did
// not read is drawn faint.
void seatPlanPage(PdfDocument &doc, const conference::SeatPlan &plan, const QImage &background,
                  const records::SignInSession &session, const QString &heading,
                  const records::Texts &t);

}  // namespace tavenra::reports
