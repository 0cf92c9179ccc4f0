#include "calendar/ui/CalendarMonthGridModel.h"

#include "calendar/ui/CalendarBlockListModel.h"
#include "calendar/ui/CalendarEventRules.h"

namespace velmo {

namespace {
constexpr int kDots = 3;
}

CalendarMonthGridModel::CalendarMonthGridModel(QObject* parent)
    : KeyedRows<CalendarMonthCell>(parent)
{
}

QHash<int, QByteArray> CalendarMonthGridModel::roleNames() const
{
    return {{KeyRole, "key"}, {DayNumberRole, "dayNumber"}, {IsTodayRole, "isToday"},
        {IsCurrentMonthRole, "isCurrentMonth"}, {DotTonesRole, "dotTones"}, {MoreTextRole, "moreText"}};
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
        const QHash<QDate, QList<CalendarEvent>> days = CalendarEventRules::byDay(m_viewModel->filteredEvents());
        for (const QDate& day : m_viewModel->monthGridDays()) {
            CalendarMonthCell cell{day.toString(QStringLiteral("yyyy-MM-dd")), day, day == today,
                day.year() == selected.year() && day.month() == selected.month(), {}, 0};
            const QList<CalendarEvent> events = days.value(day);
            for (int i = 0; i < std::min<int>(kDots, int(events.size())); ++i)
                cell.dotTones.append(CalendarBlockListModel::toneOf(events[i]));
            cell.moreCount = std::max(0, int(events.size()) - kDots);
            cells.append(cell);
        }
    }
    applyRows(cells);
}

} // namespace velmo
