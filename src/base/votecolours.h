#pragma once

#include <QtGlobal>

namespace tavenra {

// One colour per point of a vote's chart (options 1, 2, 3, then the units that did not
// vote), as 0xRRGGBB: the same in the console's views and in the printed vote report, so a
// glance from one to the other finds the same option in the same colour.
constexpr quint32 VoteColours[4] = {0x209fdf, 0x99ca53, 0xf6a625, 0x6d5fd5};

}  // namespace tavenra
