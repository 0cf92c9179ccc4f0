#include "core/FileSizeText.h"

#include <cmath>

namespace velmo {
namespace {

const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB"};

// The unit a size is written in: -1 for bytes.
int unitOf(qint64 bytes)
{
    int unit = -1;
    for (double value = double(bytes); value >= 1000 && unit < 4; value /= 1000)
        ++unit;
    return unit;
}

QString bytesText(qint64 bytes)
{
    return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
}

QString unitText(qint64 bytes, int unit, int decimals, bool roundUp)
{
    double value = double(bytes) / std::pow(1000.0, unit + 1);
    if (roundUp) {
        const double scale = std::pow(10.0, decimals);
        value = std::ceil(value * scale - 1e-9) / scale;
    }
    return QString::number(value, 'f', decimals) + u' ' + QLatin1String(kUnits[unit]);
}

} // namespace

QString fileSizeText(qint64 bytes)
{
    bytes = std::max<qint64>(bytes, 0);
    const int unit = unitOf(bytes);
    if (unit < 0)
        return bytesText(bytes);
    // One decimal below 10 for the larger units, whole numbers otherwise.
    const double value = double(bytes) / std::pow(1000.0, unit + 1);
    const int decimals = (unit >= 1 && value < 10) ? 1 : 0;
    QString number = QString::number(value, 'f', decimals);
    if (decimals && number.endsWith(QLatin1String(".0")))
        number.chop(2);
    return number + u' ' + QLatin1String(kUnits[unit]);
}

SizeOverLimitText sizeOverLimitText(qint64 bytes, qint64 limit)
{
    limit = std::max<qint64>(limit, 0);
    const int unit = unitOf(limit);
    if (unit >= 0) {
        for (int decimals = 1; decimals <= 3; ++decimals) {
            SizeOverLimitText text{unitText(bytes, unit, decimals, true), unitText(limit, unit, decimals, false)};
            if (text.size != text.limit)
                return text;
        }
    }
    return {bytesText(bytes), bytesText(limit)};
}

} // namespace velmo
