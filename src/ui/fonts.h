#pragma once

#include <QFont>

namespace tavenra::ui {

// A Kai-style CJK face where the system has one (KaiTi on Windows, AR PL UKai on Linux),
// falling back to the default CJK face.
QFont kaiFont(int pointSize, bool bold = false);

}  // namespace tavenra::ui
