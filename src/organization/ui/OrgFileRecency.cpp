#include "organization/ui/OrgFileRecency.h"

#include <QColor>

namespace velmo {

std::optional<OrgFileRecency> recencyForElapsed(qint64 elapsedSeconds)
{
    if (elapsedSeconds < 60)
        return OrgFileRecency::underOneMinute;
    if (elapsedSeconds < 300)
        return OrgFileRecency::underFiveMinutes;
    if (elapsedSeconds < 900)
        return OrgFileRecency::underFifteenMinutes;
    if (elapsedSeconds < 3600)
        return OrgFileRecency::underOneHour;
    return std::nullopt;
}

QString recencyColor(std::optional<OrgFileRecency> level)
{
    if (!level)
        return {};
    QColor color;
    switch (*level) {
    case OrgFileRecency::underOneMinute: color = QColor(52, 199, 89); color.setAlphaF(0.9); break;
    case OrgFileRecency::underFiveMinutes: color = QColor(52, 199, 89); color.setAlphaF(0.6); break;
    case OrgFileRecency::underFifteenMinutes: color = QColor(255, 255, 255); color.setAlphaF(0.4); break;
    case OrgFileRecency::underOneHour: color = QColor(255, 255, 255); color.setAlphaF(0.2); break;
    }
    return color.name(QColor::HexArgb);
}

} // namespace velmo
