#pragma once
// File sizes as the viewer and the explorer write them: SI units (1 kB =
// 1000 bytes), like the desktop's file managers. "Zero KB" is "0 bytes".
#include <QString>

namespace velmo {

QString fileSizeText(qint64 bytes);

} // namespace velmo
