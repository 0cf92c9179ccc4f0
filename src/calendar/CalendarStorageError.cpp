#include "calendar/CalendarStorageError.h"

namespace velmo {

QString CalendarStorageError::description() const
{
    switch (kind) {
    case CalendarStorageErrorKind::noFolder:
        return QStringLiteral("No organization folder is open");
    case CalendarStorageErrorKind::locked:
        return QStringLiteral("The calendar is being changed by another program; try again");
    case CalendarStorageErrorKind::unreadableFile:
        return fileName + QStringLiteral(" cannot be read; fix or remove it");
    case CalendarStorageErrorKind::writeFailed:
        return fileName + QStringLiteral(" could not be written");
    case CalendarStorageErrorKind::endBeforeStart:
        return QStringLiteral("The event ends before it starts");
    }
    return {};
}

} // namespace velmo
