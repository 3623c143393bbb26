#pragma once
// The font of the library's windows and dialogs: 宋体 (SimSun) at a pixel size, with a Chinese
// font of the system where neither is installed.

#include <QFont>

namespace vorbel {

QFont WindowFont(int pixelSize);

} // namespace vorbel
