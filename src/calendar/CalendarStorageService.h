#pragma once
// The only code that reads and writes the calendar's day and meta files below
// an organization folder. Stateless: every call takes the folder. Writes are
// read-modify-writes under the calendar's file lock, written atomically, and
// block: call them off the GUI thread. A file that does not decode is never
// written over; the caller is told to fix or remove it.
#include "calendar/CalendarCodec.h"
#include "calendar/CalendarStorageError.h"
#include <QObject>
#include <chrono>

namespace velmo {

// Process-wide: says that this app changed a day file (the folder watcher
// reports everyone's changes after its debounce).
class CalendarChangeNotifier : public QObject {
    Q_OBJECT
public:
    static CalendarChangeNotifier& instance();
signals:
    void calendarDidChange();
};

struct CalendarRangeLoad {
    QList<CalendarEvent> events; // sorted by start, stable
    QStringList unreadableFiles; // names of day files in the range that do not decode
};

class CalendarStorageService {
public:
    using OptionalError = std::optional<CalendarStorageError>;

    static QString calendarFolder(const QString& orgPath);
    static QString eventsFolder(const QString& orgPath);
    static QString metaFilePath(const QString& orgPath);
    static QString lockFilePath(const QString& orgPath);
    static QString dayFilePath(const QString& dayKey, const QString& orgPath);
    static QString dayFilePath(const QDateTime& instant, const QString& orgPath);

    static void ensureEventsDirectory(const QString& orgPath);

    // Events of the day files whose names lie between the day keys of `from`
    // and `to`, both included.
    static CalendarRangeLoad loadEvents(const QDateTime& from, const QDateTime& to, const QString& orgPath);
    // The events of one day's file in file order; empty when missing or unreadable.
    static QList<CalendarEvent> loadDayEvents(const QDateTime& date, const QString& orgPath);

    // Adds or replaces the event (by id) in the day file of its start. With
    // `previousStart` on another day, the copy there is removed afterwards, under
    // the same lock (a crash in between leaves a duplicate, never a loss).
    static OptionalError saveEvent(const CalendarEvent& event, const QString& orgPath,
                                   const std::optional<QDateTime>& previousStart = std::nullopt);
    // Removes every event with the id from the day file of `date`; an id the
    // file does not hold writes nothing.
    static OptionalError deleteEvent(const QString& id, const QDateTime& date, const QString& orgPath);
    // Confirms the first event with the id, stamping `updatedAt` with now.
    static OptionalError confirmEvent(const QString& id, const QDateTime& date, const QString& orgPath);

    // The meta file; nothing when missing, an error when it does not decode.
    static Result<std::optional<CalendarMeta>, CalendarStorageError> readMeta(const QString& orgPath);
    // Replaces the filters of the meta file (a fresh record when there is none).
    static OptionalError writeFilters(const CalendarFilters& filters, const QString& orgPath);

    // How long a writer waits for the lock before giving up.
    static std::chrono::milliseconds lockTimeout();
    static void setLockTimeoutForTesting(std::chrono::milliseconds timeout);
};

} // namespace velmo
