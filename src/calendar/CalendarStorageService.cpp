#include "calendar/CalendarStorageService.h"
#include "calendar/CalendarFileLock.h"
#include "core/Log.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <atomic>

namespace velmo {

namespace {

std::atomic<qint64> g_lockTimeoutMs{5000};

using Error = CalendarStorageError;
using Kind = CalendarStorageErrorKind;
using OptionalError = CalendarStorageService::OptionalError;

// A file's bytes: nothing when it does not exist, an error when it cannot be read.
Result<std::optional<QByteArray>, Error> readBytes(const QString& path)
{
    QFile file(path);
    // Opened first: asking whether it exists only when the open fails saves
    // a look-up per file of a month.
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            return std::optional<QByteArray>();
        return Error{Kind::unreadableFile, QFileInfo(path).fileName()};
    }
    return std::optional<QByteArray>(file.readAll());
}

OptionalError writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Error{Kind::writeFailed, QFileInfo(path).fileName()};
    return std::nullopt;
}

// The day file at `path`: nothing when missing; an error when it does not decode.
Result<std::optional<CalendarDayFile>, Error> readDay(const QString& path)
{
    const auto bytes = readBytes(path);
    if (!bytes)
        return bytes.error();
    if (!bytes.value())
        return std::optional<CalendarDayFile>();
    auto day = CalendarCodec::decodeDayFile(*bytes.value());
    if (!day)
        return Error{Kind::unreadableFile, QFileInfo(path).fileName()};
    return std::optional<CalendarDayFile>(std::move(day.value()));
}

// Runs `change` while holding the calendar's lock.
template <typename Change>
OptionalError underLock(const QString& orgPath, Change change)
{
    if (orgPath.isEmpty())
        return Error{Kind::noFolder, {}};
    CalendarStorageService::ensureEventsDirectory(orgPath);
    CalendarFileLock lock(CalendarStorageService::lockFilePath(orgPath), CalendarStorageService::lockTimeout());
    if (!lock.isLocked())
        return Error{Kind::locked, {}};
    const auto error = change();
    if (!error)
        emit CalendarChangeNotifier::instance().calendarDidChange();
    return error;
}

// Puts the event in its day file: replaces the first with its id, else appends.
OptionalError putEvent(const CalendarEvent& event, const QString& key, const QString& orgPath)
{
    const QString path = CalendarStorageService::dayFilePath(key, orgPath);
    auto read = readDay(path);
    if (!read)
        return read.error();
    CalendarDayFile day = read.value().value_or(CalendarDayFile{key, {}, {}});
    const auto found = std::find_if(day.events.begin(), day.events.end(),
                                    [&](const CalendarEvent& e) { return e.id == event.id; });
    if (found != day.events.end())
        *found = event;
    else
        day.events.append(event);
    return writeAtomically(path, CalendarCodec::encodeDayFile(day));
}

// Removes the events with the id; writes only when one was there.
Result<bool, Error> removeEvents(const QString& id, const QString& key, const QString& orgPath)
{
    const QString path = CalendarStorageService::dayFilePath(key, orgPath);
    auto read = readDay(path);
    if (!read)
        return read.error();
    if (!read.value())
        return false;
    CalendarDayFile day = *read.value();
    const auto removed = day.events.removeIf([&](const CalendarEvent& e) { return e.id == id; });
    if (removed == 0)
        return false;
    if (const auto error = writeAtomically(path, CalendarCodec::encodeDayFile(day)))
        return *error;
    return true;
}

} // namespace

CalendarChangeNotifier& CalendarChangeNotifier::instance()
{
    static CalendarChangeNotifier notifier;
    return notifier;
}

QString CalendarStorageService::calendarFolder(const QString& orgPath)
{
    return QDir(orgPath).filePath(QStringLiteral("coordination/knowledge/calendar"));
}

QString CalendarStorageService::eventsFolder(const QString& orgPath)
{
    return QDir(calendarFolder(orgPath)).filePath(QStringLiteral("events"));
}

QString CalendarStorageService::metaFilePath(const QString& orgPath)
{
    return QDir(calendarFolder(orgPath)).filePath(QStringLiteral("meta.json"));
}

QString CalendarStorageService::lockFilePath(const QString& orgPath)
{
    return QDir(calendarFolder(orgPath)).filePath(QStringLiteral(".lock"));
}

QString CalendarStorageService::dayFilePath(const QString& dayKey, const QString& orgPath)
{
    return QDir(eventsFolder(orgPath)).filePath(dayKey + QStringLiteral(".json"));
}

QString CalendarStorageService::dayFilePath(const QDateTime& instant, const QString& orgPath)
{
    return dayFilePath(CalendarCodec::dayKey(instant), orgPath);
}

void CalendarStorageService::ensureEventsDirectory(const QString& orgPath)
{
    QDir().mkpath(eventsFolder(orgPath));
}

CalendarRangeLoad CalendarStorageService::loadEvents(const QDateTime& from, const QDateTime& to,
                                                    const QString& orgPath)
{
    CalendarRangeLoad load;
    if (orgPath.isEmpty())
        return load;
    const QDir folder(eventsFolder(orgPath));
    const QString startKey = CalendarCodec::dayKey(from);
    const QString endKey = CalendarCodec::dayKey(to);
    const auto entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QList<QList<CalendarEvent>> days;
    qsizetype eventCount = 0;
    for (const auto& name : entries) {
        if (!name.endsWith(QStringLiteral(".json")))
            continue;
        const QString base = name.chopped(5);
        if (base < startKey || endKey < base)
            continue;
        auto day = readDay(folder.filePath(name));
        if (!day) {
            load.unreadableFiles.append(name);
            continue;
        }
        if (day.value()) {
            eventCount += day.value()->events.size();
            days.append(std::move(day.value()->events));
        }
    }
    // Moved, not copied, into a list sized once: a month holds hundreds of events.
    load.events.reserve(eventCount);
    for (QList<CalendarEvent>& events : days)
        for (CalendarEvent& event : events)
            load.events.append(std::move(event));
    sortByStart(load.events);
    return load;
}

QList<CalendarEvent> CalendarStorageService::loadDayEvents(const QDateTime& date, const QString& orgPath)
{
    if (orgPath.isEmpty())
        return {};
    const auto day = readDay(dayFilePath(date, orgPath));
    if (!day || !day.value())
        return {};
    return day.value()->events;
}

CalendarStorageService::OptionalError CalendarStorageService::saveEvent(
    const CalendarEvent& event, const QString& orgPath, const std::optional<QDateTime>& previousStart)
{
    if (event.end < event.start)
        return Error{Kind::endBeforeStart, {}};
    const QString key = CalendarCodec::dayKey(event.start);
    const QString previousKey = previousStart ? CalendarCodec::dayKey(*previousStart) : key;
    const auto error = underLock(orgPath, [&]() -> OptionalError {
        if (previousKey != key) {
            // Check the old day first so a refused move writes nothing at all.
            if (const auto old = readDay(dayFilePath(previousKey, orgPath)); !old)
                return old.error();
        }
        if (const auto error = putEvent(event, key, orgPath))
            return error;
        if (previousKey != key) {
            const auto removed = removeEvents(event.id, previousKey, orgPath);
            if (!removed)
                return removed.error();
        }
        return std::nullopt;
    });
    if (!error)
        logInfo(calendar) << "storage: saved event " << event.id << " to " << key;
    return error;
}

CalendarStorageService::OptionalError CalendarStorageService::deleteEvent(const QString& id, const QDateTime& date,
                                                                          const QString& orgPath)
{
    const QString key = CalendarCodec::dayKey(date);
    bool removed = false;
    const auto error = underLock(orgPath, [&]() -> OptionalError {
        const auto result = removeEvents(id, key, orgPath);
        if (!result)
            return result.error();
        removed = result.value();
        return std::nullopt;
    });
    if (!error && removed)
        logInfo(calendar) << "storage: deleted event " << id << " from " << key;
    return error;
}

CalendarStorageService::OptionalError CalendarStorageService::confirmEvent(const QString& id, const QDateTime& date,
                                                                           const QString& orgPath)
{
    const QString key = CalendarCodec::dayKey(date);
    bool confirmed = false;
    const auto error = underLock(orgPath, [&]() -> OptionalError {
        const QString path = dayFilePath(key, orgPath);
        auto read = readDay(path);
        if (!read)
            return read.error();
        if (!read.value())
            return std::nullopt;
        CalendarDayFile day = *read.value();
        const auto found = std::find_if(day.events.begin(), day.events.end(),
                                        [&](const CalendarEvent& e) { return e.id == id; });
        if (found == day.events.end())
            return std::nullopt;
        found->status = CalendarEventStatus::confirmed;
        found->updatedAt = QDateTime::currentDateTimeUtc();
        confirmed = true;
        return writeAtomically(path, CalendarCodec::encodeDayFile(day));
    });
    if (!error && confirmed)
        logInfo(calendar) << "storage: confirmed event " << id;
    return error;
}

Result<std::optional<CalendarMeta>, CalendarStorageError> CalendarStorageService::readMeta(const QString& orgPath)
{
    const QString path = metaFilePath(orgPath);
    const auto bytes = readBytes(path);
    if (!bytes)
        return bytes.error();
    if (!bytes.value())
        return std::optional<CalendarMeta>();
    auto meta = CalendarCodec::decodeMeta(*bytes.value());
    if (!meta)
        return Error{Kind::unreadableFile, QFileInfo(path).fileName()};
    return std::optional<CalendarMeta>(std::move(meta.value()));
}

CalendarStorageService::OptionalError CalendarStorageService::writeFilters(const CalendarFilters& filters,
                                                                           const QString& orgPath)
{
    return underLock(orgPath, [&]() -> OptionalError {
        const auto read = readMeta(orgPath);
        if (!read)
            return read.error();
        CalendarMeta meta = read.value().value_or(CalendarMeta::fresh());
        meta.filters = filters;
        return writeAtomically(metaFilePath(orgPath), CalendarCodec::encodeMeta(meta));
    });
}

std::chrono::milliseconds CalendarStorageService::lockTimeout()
{
    return std::chrono::milliseconds(g_lockTimeoutMs.load());
}

void CalendarStorageService::setLockTimeoutForTesting(std::chrono::milliseconds timeout)
{
    g_lockTimeoutMs = timeout.count();
}

} // namespace velmo
