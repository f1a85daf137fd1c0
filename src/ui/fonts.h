#pragma once

#include <QFont>

namespace tavenra::ui {

// A Kai-style CJK face where the system has one (KaiTi on Windows, AR PL UKai on Linux),
// falling back to the default CJK face.
// The size is in pixels, as the windows were laid out in pixels.
QFont kaiFont(int pixelSize, bool bold = false);

}  // namespace tavenra::ui
