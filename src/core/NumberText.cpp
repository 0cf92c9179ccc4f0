#include "core/NumberText.h"

#include <charconv>

namespace velmo {

QString fixedPointText(double value, int decimals)
{
    char buffer[400]; // the widest double in fixed notation, with its decimals
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString();
}

} // namespace velmo
