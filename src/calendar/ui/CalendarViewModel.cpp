#include "calendar/ui/CalendarViewModel.h"

#include "core/Log.h"
#include "core/OffThread.h"

#include <QRandomGenerator>
#include <QThreadPool>

namespace velmo {

namespace {
QString randomString()
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QString text;
    for (int i = 0; i < 12; ++i)
        text += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return text;
}

struct LoadResult {
    CalendarRangeLoad load;
    std::optional<CalendarFilters> filters; // read from the meta file, when asked
};
} // namespace

CalendarViewModel::CalendarViewModel(Clock clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_selectedDate(m_clock())
{
    // Made first, so the cache is gone before any other listener reads it.
    connect(this, &CalendarViewModel::eventsChanged, this, [this] { m_filtered.reset(); });
    connect(&m_watcher, &CalendarFileWatcher::calendarDidChange, this, [this] {
        loadEvents();
        refreshTodayCount();
    });
}

CalendarViewModel::~CalendarViewModel()
{
    m_watcher.stop();
}

// ---- folder and routines ----

void CalendarViewModel::setOrg(const std::optional<QString>& path)
{
    logInfo(calendar) << QStringLiteral("setOrg: ") + path.value_or(QStringLiteral("nil"));
    m_orgPath = path;
    m_watcher.stop();
    // A load started for the folder before is dropped when it ends.
    ++m_loadGeneration;
    emit orgPathChanged();
    if (!path) {
        m_events.clear();
        m_routineEvents.clear();
        m_unreadable.clear();
        emit eventsChanged();
        refreshTodayCount();
        return;
    }
    m_watcher.start(*path);
    const CalendarRange range = dateRange();
    const quint64 generation = ++m_loadGeneration;
    const QString org = *path;
    const auto read = [range, org] {
        LoadResult result;
        const auto meta = CalendarStorageService::readMeta(org);
        result.filters = meta && meta.value() ? meta.value()->filters : CalendarFilters{};
        result.load = CalendarStorageService::loadEvents(range.start, range.end, org);
        return result;
    };
    runOffThread(this, read, [this, generation](const LoadResult& result) {
        if (generation != m_loadGeneration)
            return;
        m_filters = *result.filters;
        m_events = result.load.events;
        m_unreadable = result.load.unreadableFiles;
        emit filtersChanged();
        emit eventsChanged();
    });
    refreshTodayCount();
}

void CalendarViewModel::setRoutines(const QList<Routine>& routines)
{
    m_routines = routines;
    rebuildRoutineEvents();
}

void CalendarViewModel::setScheduledRoutineIds(const QSet<QString>& ids)
{
    if (ids == m_scheduledRoutineIds)
        return;
    m_scheduledRoutineIds = ids;
    emit eventsChanged();
}

bool CalendarViewModel::isUnscheduled(const CalendarEvent& event) const
{
    return event.source == CalendarEventSource::routine
        && !m_scheduledRoutineIds.contains(event.sourceRoutine.value_or(QString()));
}

void CalendarViewModel::rebuildRoutineEvents()
{
    const CalendarRange range = dateRange();
    m_routineEvents = CalendarRoutineOccurrences::materialize(m_routines, range, m_clock());
    logDebug(calendar) << QStringLiteral("loadRoutineEvents: materialized %1 routine events total")
                              .arg(m_routineEvents.size());
    emit eventsChanged();
}

QString CalendarViewModel::unreadableFilesText() const
{
    if (m_unreadable.isEmpty())
        return {};
    const QString lead = m_unreadable.size() == 1 ? QStringLiteral("This day file could not be read: ")
                                                  : QStringLiteral("These day files could not be read: ");
    return lead + m_unreadable.join(QStringLiteral(", "));
}

void CalendarViewModel::setTodayCountSource(TodayCount source)
{
    m_todayCountSource = std::move(source);
    refreshTodayCount();
}

void CalendarViewModel::refreshTodayCount()
{
    const int count = m_orgPath && m_todayCountSource ? m_todayCountSource() : 0;
    if (count == m_todayCount)
        return;
    m_todayCount = count;
    emit todayCountChanged();
}

// ---- period ----

void CalendarViewModel::setViewMode(CalendarViewMode mode)
{
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    emit periodChanged();
    loadEvents();
    rebuildRoutineEvents();
}

void CalendarViewModel::setSelectedDate(const QDateTime& date)
{
    if (date == m_selectedDate || !date.isValid())
        return;
    m_selectedDate = date;
    emit periodChanged();
    loadEvents();
    rebuildRoutineEvents();
}

CalendarRange CalendarViewModel::dateRange() const
{
    return CalendarPeriod::dateRange(m_viewMode, m_selectedDate);
}

QString CalendarViewModel::headerTitle() const
{
    return CalendarPeriod::headerTitle(m_viewMode, m_selectedDate);
}

QList<QDate> CalendarViewModel::monthGridDays() const
{
    return CalendarPeriod::monthGridDays(m_selectedDate.toLocalTime().date());
}

void CalendarViewModel::goToNext()
{
    setSelectedDate(CalendarPeriod::step(m_viewMode, m_selectedDate, 1));
}

void CalendarViewModel::goToPrevious()
{
    setSelectedDate(CalendarPeriod::step(m_viewMode, m_selectedDate, -1));
}

void CalendarViewModel::goToToday()
{
    setSelectedDate(m_clock());
}

void CalendarViewModel::openDay(const QDate& day)
{
    m_viewMode = CalendarViewMode::day;
    m_selectedDate = CalendarPeriod::startOfDay(day);
    emit periodChanged();
    loadEvents();
    rebuildRoutineEvents();
}

// ---- events ----

QList<CalendarEvent> CalendarViewModel::filteredEvents() const
{
    if (!m_filtered)
        m_filtered = CalendarEventRules::filtered(m_events, m_routineEvents, m_filters);
    return *m_filtered;
}

QList<CalendarEvent> CalendarViewModel::eventsForDay(const QDate& day) const
{
    return CalendarEventRules::onDay(filteredEvents(), day);
}

void CalendarViewModel::loadEvents()
{
    if (!m_orgPath)
        return;
    const CalendarRange range = dateRange();
    const quint64 generation = ++m_loadGeneration;
    const QString org = *m_orgPath;
    const auto read = [range, org] { return CalendarStorageService::loadEvents(range.start, range.end, org); };
    runOffThread(this, read, [this, generation, range](const CalendarRangeLoad& load) {
        if (generation != m_loadGeneration)
            return;
        m_events = load.events;
        m_unreadable = load.unreadableFiles;
        logDebug(calendar) << QStringLiteral("loadEvents: %1 persisted events for %2 \u2013 %3")
                                  .arg(m_events.size())
                                  .arg(range.start.toUTC().toString(Qt::ISODate), range.end.toUTC().toString(Qt::ISODate));
        emit eventsChanged();
    });
}

// ---- filters ----

void CalendarViewModel::updateFilters(const CalendarFilters& filters)
{
    m_filters = filters;
    emit filtersChanged();
    emit eventsChanged();
    if (!m_orgPath)
        return;
    // An unreadable meta file is left as it is: the filters then live in memory only.
    const QString org = *m_orgPath;
    QThreadPool::globalInstance()->start([filters, org] {
        if (const auto error = CalendarStorageService::writeFilters(filters, org))
            logError(calendar) << QStringLiteral("storage: ") + error->description();
    });
}

void CalendarViewModel::setShowRoutines(bool on)
{
    CalendarFilters filters = m_filters;
    filters.showRoutines = on;
    if (filters != m_filters)
        updateFilters(filters);
}

void CalendarViewModel::setShowProposed(bool on)
{
    CalendarFilters filters = m_filters;
    filters.showProposed = on;
    if (filters != m_filters)
        updateFilters(filters);
}

// ---- sheets ----

CalendarEvent CalendarViewModel::makeNewEvent(const QDateTime& start, const QDateTime& now)
{
    CalendarEvent event;
    event.id = QStringLiteral("evt_") + randomString();
    event.start = start.isValid() ? start : now;
    event.end = event.start.addSecs(3600);
    event.durationMinutes = 60;
    event.source = CalendarEventSource::user;
    event.status = CalendarEventStatus::confirmed;
    event.createdAt = now;
    event.updatedAt = now;
    return event;
}

void CalendarViewModel::startCreating(const QDateTime& start)
{
    openEditor(new CalendarEventEditor(makeNewEvent(start, m_clock()), CalendarEventEditor::Create, this));
}

void CalendarViewModel::selectEvent(const QString& id)
{
    const std::optional<CalendarEvent> event = findEvent(id);
    if (!event)
        return;
    const auto mode = event->source == CalendarEventSource::routine ? CalendarEventEditor::ReadOnly
                                                                     : CalendarEventEditor::Edit;
    auto* editor = new CalendarEventEditor(*event, mode, this);
    editor->setUnscheduled(isUnscheduled(*event));
    openEditor(editor);
}

std::optional<CalendarEvent> CalendarViewModel::findEvent(const QString& id) const
{
    for (const CalendarEvent& event : m_events + m_routineEvents)
        if (event.id == id)
            return event;
    return std::nullopt;
}

void CalendarViewModel::openEditor(CalendarEventEditor* editor)
{
    if (m_editor)
        m_editor->deleteLater();
    m_editor = editor;
    setSheetError({});
    emit editorChanged();
}

void CalendarViewModel::closeSheet()
{
    openEditor(nullptr);
}

bool CalendarViewModel::canDelete() const
{
    return m_editor && m_editor->mode() == CalendarEventEditor::Edit;
}

bool CalendarViewModel::canConfirm() const
{
    return m_editor && m_editor->original().status == CalendarEventStatus::proposed
        && m_editor->mode() != CalendarEventEditor::Create;
}

void CalendarViewModel::saveSheet()
{
    if (!m_editor || !m_editor->canSave())
        return;
    const CalendarEvent event = m_editor->finished(m_clock());
    const bool creating = m_editor->mode() == CalendarEventEditor::Create;
    const std::optional<QDateTime> previous = creating ? std::nullopt : std::optional(m_editor->original().start);
    runWrite(creating ? QStringLiteral("create") : QStringLiteral("update"), [event, previous](const QString& org) {
        return CalendarStorageService::saveEvent(event, org, previous);
    });
}

void CalendarViewModel::deleteSelected()
{
    if (!canDelete())
        return;
    const CalendarEvent event = m_editor->original();
    runWrite(QStringLiteral("delete"), [event](const QString& org) {
        return CalendarStorageService::deleteEvent(event.id, event.start, org);
    });
}

void CalendarViewModel::confirmSelected()
{
    if (!canConfirm() || m_editor->isRoutine())
        return;
    const CalendarEvent event = m_editor->original();
    runWrite(QStringLiteral("confirm"), [event](const QString& org) {
        return CalendarStorageService::confirmEvent(event.id, event.start, org);
    });
}

// The sheet stays open with the error when the write fails, so nothing typed is lost.
void CalendarViewModel::runWrite(const QString& what, Write write)
{
    if (!m_orgPath) {
        setSheetError(CalendarStorageError{CalendarStorageErrorKind::noFolder, {}}.description());
        emit writeFinished(false);
        return;
    }
    ++m_pendingWrites;
    emit busyChanged();
    const QString org = *m_orgPath;
    QPointer<CalendarEventEditor> editor = m_editor;
    runOffThread(this, [write, org] { return write(org); },
        [this, what, editor](const CalendarStorageService::OptionalError& error) {
            --m_pendingWrites;
            emit busyChanged();
            if (error) {
                logError(calendar) << QStringLiteral("failed to %1 event: ").arg(what) + error->description();
                if (editor == m_editor)
                    setSheetError(error->description());
                emit writeFinished(false);
                return;
            }
            if (editor == m_editor)
                closeSheet();
            loadEvents();
            emit writeFinished(true);
        });
}

void CalendarViewModel::setSheetError(const QString& text)
{
    if (text == m_sheetError)
        return;
    m_sheetError = text;
    emit sheetErrorChanged();
}

} // namespace velmo
