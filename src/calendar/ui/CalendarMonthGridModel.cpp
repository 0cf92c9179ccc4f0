#include "calendar/ui/CalendarMonthGridModel.h"

#include "calendar/ui/CalendarBlockListModel.h"
#include "calendar/CalendarCodec.h"
#include "calendar/CalendarWallClock.h"

#include <algorithm>

namespace velmo {

namespace {
constexpr int kDots = 3;

// "yyyy-MM-dd": the day key where it has one, which costs far less than a date format.
QString cellKey(const QDate& day)
{
    const QString key = CalendarCodec::dayKey(day);
    return key.isEmpty() ? day.toString(QStringLiteral("yyyy-MM-dd")) : key;
}

// The cell whose local day holds `start`; -1 outside the cells. `dayStarts`
// holds each cell's local start of day and the end of the last, in msecs
// since the epoch: comparing instants costs no time zone lookup per event.
qsizetype cellOf(const QList<qint64>& dayStarts, const QDateTime& start)
{
    const qint64 at = start.toMSecsSinceEpoch();
    const auto after = std::upper_bound(dayStarts.begin(), dayStarts.end(), at);
    if (after == dayStarts.begin() || after == dayStarts.end())
        return -1;
    return after - dayStarts.begin() - 1;
}

// One pass over the events, each counted in its local day's cell; `cells`
// stand for consecutive days from the first.
void countEvents(QList<CalendarMonthCell>& cells, const QList<CalendarEvent>& events,
                 const CalendarViewModel& viewModel)
{
    if (cells.isEmpty() || events.isEmpty())
        return;
    const QList<qint64> dayStarts = localDayStarts(cells.first().date, int(cells.size()));
    for (const CalendarEvent& event : events) {
        const qsizetype row = cellOf(dayStarts, event.start);
        if (row < 0)
            continue;
        CalendarMonthCell& cell = cells[row];
        if (cell.dotTones.size() < kDots) {
            cell.dotTones.append(CalendarBlockListModel::toneOf(event));
            cell.unscheduledDots.append(viewModel.isUnscheduled(event));
        } else
            ++cell.moreCount;
    }
}
} // namespace

CalendarMonthGridModel::CalendarMonthGridModel(QObject* parent)
    : KeyedRows<CalendarMonthCell>(parent)
{
}

QHash<int, QByteArray> CalendarMonthGridModel::roleNames() const
{
    return {{KeyRole, "key"}, {DayNumberRole, "dayNumber"}, {IsTodayRole, "isToday"},
        {IsCurrentMonthRole, "isCurrentMonth"}, {DotTonesRole, "dotTones"}, {MoreTextRole, "moreText"},
        {UnscheduledDotsRole, "unscheduledDots"}};
}

QVariant CalendarMonthGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CalendarMonthCell& cell = m_rows[index.row()];
    switch (role) {
    case KeyRole: return cell.key;
    case DayNumberRole: return cell.date.day();
    case IsTodayRole: return cell.isToday;
    case IsCurrentMonthRole: return cell.isCurrentMonth;
    case DotTonesRole: return cell.dotTones;
    case MoreTextRole: return cell.moreCount > 0 ? QStringLiteral("+%1").arg(cell.moreCount) : QString();
    case UnscheduledDotsRole: return QVariant::fromValue(cell.unscheduledDots);
    default: return {};
    }
}

void CalendarMonthGridModel::setViewModel(CalendarViewModel* viewModel)
{
    if (viewModel == m_viewModel)
        return;
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = viewModel;
    if (m_viewModel) {
        connect(m_viewModel, &CalendarViewModel::eventsChanged, this, &CalendarMonthGridModel::rebuild);
        connect(m_viewModel, &CalendarViewModel::periodChanged, this, &CalendarMonthGridModel::rebuild);
    }
    emit viewModelChanged();
    rebuild();
}

void CalendarMonthGridModel::selectDay(int row)
{
    if (m_viewModel && row >= 0 && row < m_rows.size())
        m_viewModel->openDay(m_rows[row].date);
}

void CalendarMonthGridModel::rebuild()
{
    QList<CalendarMonthCell> cells;
    if (m_viewModel) {
        const QDate selected = m_viewModel->selectedDate().toLocalTime().date();
        const QDate today = m_viewModel->now().toLocalTime().date();
        for (const QDate& day : m_viewModel->monthGridDays()) {
            cells.append({cellKey(day), day, day == today,
                day.year() == selected.year() && day.month() == selected.month(), {}, {}, 0});
        }
        countEvents(cells, m_viewModel->filteredEvents(), *m_viewModel);
    }
    applyRows(cells);
}

} // namespace velmo
