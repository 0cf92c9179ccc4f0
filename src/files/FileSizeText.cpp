#include "files/FileSizeText.h"

namespace velmo {

QString fileSizeText(qint64 bytes)
{
    if (bytes < 0)
        bytes = 0;
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB"};
    double value = double(bytes);
    int unit = -1;
    while (value >= 1000 && unit < 4) {
        value /= 1000;
        ++unit;
    }
    // One decimal below 10 for the larger units, whole numbers otherwise.
    const int decimals = (unit >= 1 && value < 10) ? 1 : 0;
    QString number = QString::number(value, 'f', decimals);
    if (decimals && number.endsWith(QLatin1String(".0")))
        number.chop(2);
    return number + u' ' + QLatin1String(units[unit]);
}

} // namespace velmo
