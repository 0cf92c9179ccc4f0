#pragma once
// Sizes as the app writes them (files, messages): SI units (1 kB = 1000
// bytes), like the desktop's file managers. "Zero KB" is "0 bytes".
#include <QString>

namespace velmo {

QString fileSizeText(qint64 bytes);

// A size over a limit and that limit, written with as many decimals as it
// takes for the two to read differently: the size is rounded up, so that it
// never reads as the limit it is over.
struct SizeOverLimitText {
    QString size;
    QString limit;
};
SizeOverLimitText sizeOverLimitText(qint64 bytes, qint64 limit);

} // namespace velmo
