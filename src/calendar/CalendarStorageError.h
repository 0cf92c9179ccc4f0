#pragma once
// Why a change to the calendar's files was not made. Nothing is written in
// any of these cases.
#include <QString>

namespace velmo {

enum class CalendarStorageErrorKind { noFolder, locked, unreadableFile, writeFailed, endBeforeStart };

struct CalendarStorageError {
    CalendarStorageErrorKind kind;
    QString fileName; // the file concerned, for unreadableFile and writeFailed

    QString description() const;
};

} // namespace velmo
