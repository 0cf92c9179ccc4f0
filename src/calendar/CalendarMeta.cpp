#include "calendar/CalendarMeta.h"
#include <QTimeZone>

namespace velmo {

CalendarMeta CalendarMeta::fresh()
{
    CalendarMeta meta;
    meta.timezone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return meta;
}

} // namespace velmo
