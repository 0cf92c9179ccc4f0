#include "core/NumberText.h"

#include <algorithm>
#include <charconv>

namespace velmo {

QString fixedPointText(double value, int decimals)
{
    char buffer[400]; // the widest double in fixed notation, with its decimals
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString();
}

QString megabytesText(qint64 bytes)
{
    return fixedPointText(double(std::max<qint64>(bytes, 0)) / 1048576.0, 1) + QStringLiteral("MB");
}

} // namespace velmo
