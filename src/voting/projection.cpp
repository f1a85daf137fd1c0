#include "voting/projection.h"

namespace tavenra::voting {

void Projection::toggle()
{
    ProjectionShown = ProjectionShown == 1 ? 0 : 1;
    emit shownChanged(shown());
}

}  // namespace tavenra::voting
