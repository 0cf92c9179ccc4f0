#pragma once
// The calendar panel's one state object: the folder, the period on screen, the
// persisted events of that period, the routine occurrences, the filters and the
// open sheet. File access runs on a worker thread and is published here on the
// main thread; the folder watcher's change reloads the period.
#include "calendar/CalendarFileWatcher.h"
#include "calendar/CalendarStorageService.h"
#include "calendar/ui/CalendarEventEditor.h"
#include "calendar/ui/CalendarEventRules.h"
#include "calendar/ui/CalendarRoutineOccurrences.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmo {

class CalendarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the calendar panel's host")
    Q_PROPERTY(int viewMode READ viewModeValue WRITE setViewModeValue NOTIFY periodChanged)
    Q_PROPERTY(QDateTime selectedDate READ selectedDate WRITE setSelectedDate NOTIFY periodChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY periodChanged)
    Q_PROPERTY(bool showRoutines READ showRoutines WRITE setShowRoutines NOTIFY filtersChanged)
    Q_PROPERTY(bool showProposed READ showProposed WRITE setShowProposed NOTIFY filtersChanged)
    Q_PROPERTY(bool filtersActive READ filtersActive NOTIFY filtersChanged)
    Q_PROPERTY(QString orgPath READ orgPath NOTIFY orgPathChanged)
    Q_PROPERTY(int todayCount READ todayCount NOTIFY todayCountChanged)
    Q_PROPERTY(QStringList unreadableFiles READ unreadableFiles NOTIFY eventsChanged)
    // The banner over the period naming the day files that could not be read; empty when all read.
    Q_PROPERTY(QString unreadableFilesText READ unreadableFilesText NOTIFY eventsChanged)
    Q_PROPERTY(CalendarEventEditor* editor READ editor NOTIFY editorChanged)
    Q_PROPERTY(QString sheetError READ sheetError NOTIFY sheetErrorChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyChanged)
public:
    using Clock = std::function<QDateTime()>;
    using TodayCount = std::function<int()>;

    explicit CalendarViewModel(Clock clock = {}, QObject* parent = nullptr);
    ~CalendarViewModel() override;

    // ---- folder and routines ----
    void setOrg(const std::optional<QString>& path);
    void setRoutines(const QList<Routine>& routines);
    // The routines whose automatic schedule is on; the others' occurrences are marked.
    void setScheduledRoutineIds(const QSet<QString>& ids);
    // A routine occurrence whose routine the scheduler does not run by itself.
    bool isUnscheduled(const CalendarEvent& event) const;
    // The bar's "N today" comes from the host's cached count.
    void setTodayCountSource(TodayCount source);
    Q_INVOKABLE void refreshTodayCount();

    // ---- period ----
    CalendarViewMode viewMode() const { return m_viewMode; }
    void setViewMode(CalendarViewMode mode);
    int viewModeValue() const { return int(m_viewMode); }
    void setViewModeValue(int mode) { setViewMode(CalendarViewMode(std::clamp(mode, 0, 2))); }
    QDateTime selectedDate() const { return m_selectedDate; }
    void setSelectedDate(const QDateTime& date);
    CalendarRange dateRange() const;
    QString headerTitle() const;
    QList<QDate> monthGridDays() const;
    Q_INVOKABLE void goToNext();
    Q_INVOKABLE void goToPrevious();
    Q_INVOKABLE void goToToday();
    Q_INVOKABLE void openDay(const QDate& day);

    // ---- events ----
    const QList<CalendarEvent>& events() const { return m_events; }
    const QList<CalendarEvent>& routineEvents() const { return m_routineEvents; }
    QList<CalendarEvent> filteredEvents() const;
    QList<CalendarEvent> eventsForDay(const QDate& day) const;
    QStringList unreadableFiles() const { return m_unreadable; }
    QString unreadableFilesText() const;
    void loadEvents();
    bool isBusy() const { return m_pendingWrites > 0; }

    // ---- filters ----
    const CalendarFilters& filters() const { return m_filters; }
    void updateFilters(const CalendarFilters& filters);
    bool showRoutines() const { return m_filters.showRoutines; }
    void setShowRoutines(bool on);
    bool showProposed() const { return m_filters.showProposed; }
    void setShowProposed(bool on);
    bool filtersActive() const { return CalendarEventRules::filtersActive(m_filters); }

    // ---- sheets ----
    CalendarEventEditor* editor() const { return m_editor; }
    QString sheetError() const { return m_sheetError; }
    // A blank event at `start` (now when invalid) in the create sheet.
    Q_INVOKABLE void startCreating(const QDateTime& start = {});
    // The event's sheet: read-only for a routine occurrence.
    Q_INVOKABLE void selectEvent(const QString& id);
    // Create or save; the sheet closes once the write succeeded.
    Q_INVOKABLE void saveSheet();
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void confirmSelected();
    Q_INVOKABLE void closeSheet();
    Q_INVOKABLE bool canDelete() const;
    Q_INVOKABLE bool canConfirm() const;

    // The moment the view model counts as now (today's marks, new events).
    Q_INVOKABLE QDateTime now() const { return m_clock(); }
    QString orgPath() const { return m_orgPath.value_or(QString()); }
    int todayCount() const { return m_todayCount; }

    static CalendarEvent makeNewEvent(const QDateTime& start, const QDateTime& now);

signals:
    void periodChanged();
    // Always followed by eventsChanged, which is what lists rebuild on.
    void filtersChanged();
    void orgPathChanged();
    void eventsChanged();
    void todayCountChanged();
    void editorChanged();
    void sheetErrorChanged();
    void busyChanged();
    // A write finished: true when it succeeded.
    void writeFinished(bool ok);

private:
    using Write = std::function<CalendarStorageService::OptionalError(const QString& orgPath)>;
    void runWrite(const QString& what, Write write);
    void rebuildRoutineEvents();
    void openEditor(CalendarEventEditor* editor);
    void setSheetError(const QString& text);
    std::optional<CalendarEvent> findEvent(const QString& id) const;

    Clock m_clock;
    CalendarViewMode m_viewMode = CalendarViewMode::week;
    QDateTime m_selectedDate;
    QList<CalendarEvent> m_events;
    QList<CalendarEvent> m_routineEvents;
    // The filtered, sorted events, worked out once per change of events or filters.
    mutable std::optional<QList<CalendarEvent>> m_filtered;
    QStringList m_unreadable;
    CalendarFilters m_filters;
    std::optional<QString> m_orgPath;
    CalendarFileWatcher m_watcher;
    QList<Routine> m_routines;
    QSet<QString> m_scheduledRoutineIds;
    TodayCount m_todayCountSource;
    int m_todayCount = 0;
    QPointer<CalendarEventEditor> m_editor;
    QString m_sheetError;
    quint64 m_loadGeneration = 0;
    int m_pendingWrites = 0;
};

} // namespace velmo
