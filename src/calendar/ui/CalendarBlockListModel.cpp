#include "calendar/ui/CalendarBlockListModel.h"

#include "calendar/ui/CalendarPeriod.h"

#include <QLocale>
#include <algorithm>

namespace velmo {

namespace {
constexpr double kTimeTextHeight = 30; // natural height above which the time range shows

QString timeRangeText(const QDateTime& start, const QDateTime& end)
{
    return CalendarPeriod::timeText(start.toLocalTime().time()) + QStringLiteral(" - ")
        + CalendarPeriod::timeText(end.toLocalTime().time());
}
} // namespace

CalendarBlockListModel::CalendarBlockListModel(QObject* parent)
    : KeyedRows<CalendarBlockRow>(parent)
{
}

QHash<int, QByteArray> CalendarBlockListModel::roleNames() const
{
    return {{KeyRole, "key"}, {EventIdRole, "eventId"}, {GroupKeyRole, "groupKey"}, {TitleRole, "title"},
        {TimeTextRole, "timeText"}, {ToneRole, "tone"}, {DayIndexRole, "dayIndex"}, {BlockYRole, "blockY"},
        {BlockHeightRole, "blockHeight"}, {ColumnRole, "column"}, {ColumnsRole, "columns"},
        {IsProposedRole, "isProposed"}, {IsRoutineRole, "isRoutine"}, {IsGroupRole, "isGroup"},
        {ShowTimeRole, "showTime"}, {IsUnscheduledRole, "isUnscheduled"}};
}

QVariant CalendarBlockListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CalendarBlockRow& row = m_rows[index.row()];
    switch (role) {
    case KeyRole: return row.key;
    case EventIdRole: return row.eventId;
    case GroupKeyRole: return row.groupKey;
    case TitleRole: return row.title;
    case TimeTextRole: return row.timeText;
    case ToneRole: return row.tone;
    case DayIndexRole: return row.dayIndex;
    case BlockYRole: return row.y;
    case BlockHeightRole: return row.height;
    case ColumnRole: return row.column;
    case ColumnsRole: return row.columns;
    case IsProposedRole: return row.isProposed;
    case IsRoutineRole: return row.isRoutine;
    case IsGroupRole: return row.isGroup;
    case ShowTimeRole: return row.showTime;
    case IsUnscheduledRole: return row.isUnscheduled;
    default: return {};
    }
}

void CalendarBlockListModel::setViewModel(CalendarViewModel* viewModel)
{
    if (viewModel == m_viewModel)
        return;
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = viewModel;
    if (m_viewModel) {
        connect(m_viewModel, &CalendarViewModel::eventsChanged, this, &CalendarBlockListModel::rebuild);
        connect(m_viewModel, &CalendarViewModel::periodChanged, this, &CalendarBlockListModel::rebuild);
    }
    emit viewModelChanged();
    rebuild();
}

void CalendarBlockListModel::setDayCount(int count)
{
    count = count == 7 ? 7 : 1;
    if (count == m_dayCount)
        return;
    m_dayCount = count;
    emit viewModelChanged();
    rebuild();
}

void CalendarBlockListModel::setHourHeight(double height)
{
    if (height <= 0 || height == m_hourHeight)
        return;
    m_hourHeight = height;
    emit viewModelChanged();
    rebuild();
}

void CalendarBlockListModel::setMinHeight(double height)
{
    if (height < 0 || height == m_minHeight)
        return;
    m_minHeight = height;
    emit viewModelChanged();
    rebuild();
}

QStringList CalendarBlockListModel::hourLabels() const
{
    QStringList labels;
    for (int hour = m_range.startHour; hour < m_range.endHour; ++hour)
        labels.append(CalendarPeriod::hourLabel(hour));
    return labels;
}

QDateTime CalendarBlockListModel::timeAt(int dayIndex, double y) const
{
    if (dayIndex < 0 || dayIndex >= m_days.size())
        return {};
    return CalendarDayGeometry::timeAt(y, m_days[dayIndex], m_range, m_hourHeight);
}

void CalendarBlockListModel::toggleRoutineDay(int dayIndex)
{
    if (dayIndex < 0 || dayIndex >= m_days.size())
        return;
    const QString dayKey = m_days[dayIndex].toString(QStringLiteral("yyyy-MM-dd"));
    if (m_expandedDays.remove(dayKey)) {
        // Hiding a day's routines forgets that day's expanded groups only.
        m_expandedGroups.removeIf([&dayKey](const QString& key) { return key.startsWith(dayKey); });
    } else {
        m_expandedDays.insert(dayKey);
    }
    rebuild();
}

void CalendarBlockListModel::expandGroup(const QString& groupKey)
{
    m_expandedGroups.insert(groupKey);
    rebuild();
}

QString CalendarBlockListModel::toneOf(const CalendarEvent& event)
{
    switch (event.source) {
    case CalendarEventSource::user: return QStringLiteral("accent");
    case CalendarEventSource::routine: return QStringLiteral("tertiary");
    case CalendarEventSource::agent: break;
    }
    return event.status == CalendarEventStatus::proposed ? QStringLiteral("orange") : QStringLiteral("info");
}

// What a day column draws: its other events, then its routine content as the
// folding state asks, sorted by start for the side-by-side layout.
QList<CalendarBlockListModel::Item> CalendarBlockListModel::itemsForDay(const QDate& day, QVariantMap& info) const
{
    QList<Item> items;
    QList<CalendarEvent> routines;
    for (const CalendarEvent& event : m_viewModel->eventsForDay(day)) {
        if (event.source == CalendarEventSource::routine)
            routines.append(event);
        else
            items.append({event, {}, 0, false});
    }
    const QString dayKey = day.toString(QStringLiteral("yyyy-MM-dd"));
    const bool crowded = routines.size() >= 3;
    const bool shown = m_expandedDays.contains(dayKey);
    info[QStringLiteral("routineCount")] = crowded ? int(routines.size()) : 0;
    info[QStringLiteral("routinesShown")] = shown;
    const auto unscheduled = [this](const CalendarEvent& event) { return m_viewModel->isUnscheduled(event); };
    if (!crowded) {
        for (const CalendarEvent& event : routines)
            items.append({event, {}, 0, unscheduled(event)});
    } else if (shown) {
        for (const RoutineTimeGroup& group : CalendarEventRules::groupRoutineEvents(routines)) {
            const QString key = dayKey + QLatin1Char('_') + group.id();
            if (group.events.size() < 2 || m_expandedGroups.contains(key)) {
                for (const CalendarEvent& event : group.events)
                    items.append({event, {}, 0, unscheduled(event)});
                continue;
            }
            CalendarEvent standIn = group.events.first();
            standIn.id = key;
            standIn.start = group.anchorTime;
            standIn.durationMinutes = group.averageDurationMinutes();
            standIn.end = standIn.start.addSecs(standIn.durationMinutes * 60);
            items.append({standIn, key, int(group.events.size()),
                std::all_of(group.events.cbegin(), group.events.cend(), unscheduled)});
        }
    }
    std::stable_sort(items.begin(), items.end(),
        [](const Item& a, const Item& b) { return a.event.start < b.event.start; });
    return items;
}

CalendarBlockRow CalendarBlockListModel::rowFor(const Item& item, const CalendarBlock& block, int dayIndex) const
{
    const CalendarEvent& event = item.event;
    CalendarBlockRow row;
    row.dayIndex = dayIndex;
    row.y = block.y;
    row.height = block.height;
    row.column = block.column;
    row.columns = block.columns;
    row.isRoutine = event.source == CalendarEventSource::routine;
    row.isUnscheduled = item.isUnscheduled;
    if (!item.groupKey.isEmpty()) {
        row.key = QStringLiteral("group:") + item.groupKey;
        row.groupKey = item.groupKey;
        row.isGroup = true;
        row.title = QStringLiteral("%1 routines").arg(item.groupCount);
        row.timeText = CalendarPeriod::timeText(event.start.toLocalTime().time());
        row.tone = QStringLiteral("tertiary");
        return row;
    }
    row.key = QString::number(dayIndex) + QLatin1Char(':') + event.id;
    row.eventId = event.id;
    row.title = event.title.isEmpty() ? QStringLiteral("Untitled") : event.title;
    row.timeText = timeRangeText(event.start, event.end);
    row.tone = toneOf(event);
    row.isProposed = event.status == CalendarEventStatus::proposed;
    row.showTime = event.durationMinutes / 60.0 * m_hourHeight > kTimeTextHeight;
    return row;
}

void CalendarBlockListModel::rebuild()
{
    QList<QDate> days;
    if (m_viewModel) {
        const QDate first = m_dayCount == 7 ? CalendarPeriod::mondayOf(m_viewModel->selectedDate().toLocalTime().date())
                                            : m_viewModel->selectedDate().toLocalTime().date();
        for (int i = 0; i < m_dayCount; ++i)
            days.append(first.addDays(i));
    }
    const QDate today = m_viewModel ? m_viewModel->now().toLocalTime().date() : QDate();
    QList<QList<Item>> perDay;
    QVariantList info;
    CalendarHourRange range;
    for (const QDate& day : days) {
        QVariantMap dayInfo{{QStringLiteral("date"), day},
            {QStringLiteral("weekday"), QLocale().toString(day, QStringLiteral("ddd")).toUpper()},
            {QStringLiteral("dayNumber"), day.day()}, {QStringLiteral("isToday"), day == today},
            {QStringLiteral("dayKey"), day.toString(QStringLiteral("yyyy-MM-dd"))}};
        perDay.append(itemsForDay(day, dayInfo));
        info.append(dayInfo);
        QList<CalendarEvent> events;
        for (const Item& item : perDay.last())
            events.append(item.event);
        const CalendarHourRange dayRange = CalendarDayGeometry::hourRange(events, day);
        range.startHour = std::min(range.startHour, dayRange.startHour);
        range.endHour = std::max(range.endHour, dayRange.endHour);
    }
    QList<CalendarBlockRow> rows;
    for (int d = 0; d < perDay.size(); ++d) {
        QList<CalendarEvent> events;
        for (const Item& item : perDay[d])
            events.append(item.event);
        for (const CalendarBlock& block : CalendarDayGeometry::layout(events, days[d], range, m_hourHeight, m_minHeight))
            rows.append(rowFor(perDay[d][block.index], block, d));
    }
    const bool rangeMoved = range.startHour != m_range.startHour || range.endHour != m_range.endHour;
    m_range = range;
    m_days = days;
    if (rangeMoved)
        emit rangeChanged();
    if (info != m_dayInfo) {
        m_dayInfo = info;
        emit daysChanged();
    }
    applyRows(rows);
}

} // namespace velmo
