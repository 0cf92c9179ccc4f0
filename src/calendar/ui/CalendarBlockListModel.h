#pragma once
// The blocks of the day and week grids: one row per event block or routine
// group, placed by the day geometry (the hour range grows to the events shown,
// overlapping blocks sit side by side). Crowded days fold their routine
// occurrences behind a count; the folding state lives here, per day key.
#include "calendar/ui/CalendarDayGeometry.h"
#include "core/KeyedRows.h"
#include "calendar/ui/CalendarViewModel.h"

#include <QPointer>
#include <QSet>
#include <QVariantList>

namespace velmo {

struct CalendarBlockRow {
    QString key;
    QString eventId; // empty for a routine group
    QString groupKey;
    QString title;
    QString timeText;
    QString tone; // "accent", "orange", "info" or "tertiary"
    int dayIndex = 0;
    double y = 0;
    double height = 0;
    int column = 0;
    int columns = 1;
    bool isProposed = false;
    bool isRoutine = false;
    // A routine occurrence (or a group of them) whose schedule is off: it shows, marked.
    bool isUnscheduled = false;
    bool isGroup = false;
    bool showTime = false;

    bool operator==(const CalendarBlockRow&) const = default;
};

class CalendarBlockListModel : public KeyedRows<CalendarBlockRow> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmo::CalendarViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(int dayCount READ dayCount WRITE setDayCount NOTIFY viewModelChanged)
    Q_PROPERTY(double hourHeight READ hourHeight WRITE setHourHeight NOTIFY viewModelChanged)
    Q_PROPERTY(double minHeight READ minHeight WRITE setMinHeight NOTIFY viewModelChanged)
    Q_PROPERTY(int startHour READ startHour NOTIFY rangeChanged)
    Q_PROPERTY(int endHour READ endHour NOTIFY rangeChanged)
    Q_PROPERTY(QStringList hourLabels READ hourLabels NOTIFY rangeChanged)
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, EventIdRole, GroupKeyRole, TitleRole, TimeTextRole, ToneRole, DayIndexRole,
        BlockYRole, BlockHeightRole, ColumnRole, ColumnsRole, IsProposedRole, IsRoutineRole, IsGroupRole,
        ShowTimeRole, IsUnscheduledRole
    };

    explicit CalendarBlockListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    CalendarViewModel* viewModel() const { return m_viewModel; }
    void setViewModel(CalendarViewModel* viewModel);
    // 1 shows the selected day; 7 the Monday-to-Sunday week of the period.
    int dayCount() const { return m_dayCount; }
    void setDayCount(int count);
    double hourHeight() const { return m_hourHeight; }
    void setHourHeight(double height);
    double minHeight() const { return m_minHeight; }
    void setMinHeight(double height);

    int startHour() const { return m_range.startHour; }
    int endHour() const { return m_range.endHour; }
    QStringList hourLabels() const;
    // Per column: date, weekday ("MON"), dayNumber, isToday, dayKey,
    // routineCount (non-zero only on a crowded day) and routinesShown.
    QVariantList days() const { return m_dayInfo; }
    const QList<QDate>& dates() const { return m_days; }

    // The start of a new event clicked y points below the first hour line of a column.
    Q_INVOKABLE QDateTime timeAt(int dayIndex, double y) const;
    Q_INVOKABLE void toggleRoutineDay(int dayIndex);
    Q_INVOKABLE void expandGroup(const QString& groupKey);

    // The colour family of an event's block or month dot, by source then status.
    static QString toneOf(const CalendarEvent& event);

signals:
    void viewModelChanged();
    void rangeChanged();
    void daysChanged();

private:
    struct Item {
        CalendarEvent event; // a group's stand-in: its anchor and average duration
        QString groupKey;
        int groupCount = 0;
        bool isUnscheduled = false;
    };
    void rebuild();
    QList<Item> itemsForDay(const QDate& day, QVariantMap& info) const;
    CalendarBlockRow rowFor(const Item& item, const CalendarBlock& block, int dayIndex) const;

    QPointer<CalendarViewModel> m_viewModel;
    int m_dayCount = 1;
    double m_hourHeight = 60;
    double m_minHeight = 20;
    CalendarHourRange m_range;
    QList<QDate> m_days;
    QVariantList m_dayInfo;
    QSet<QString> m_expandedDays;
    QSet<QString> m_expandedGroups;
};

} // namespace velmo
