#pragma once
// The month view's 42 day cells, Monday first: the day number, whether it is
// today or in the selected month, up to three event dots and the count beyond.
// A dot of a routine whose schedule is off is marked as such.
#include "core/KeyedRows.h"
#include "calendar/ui/CalendarViewModel.h"

#include <QPointer>

namespace velmo {

struct CalendarMonthCell {
    QString key; // "yyyy-MM-dd"
    QDate date;
    bool isToday = false;
    bool isCurrentMonth = false;
    QStringList dotTones; // at most three, by start
    QList<bool> unscheduledDots; // one per dot: a routine whose schedule is off
    int moreCount = 0;

    bool operator==(const CalendarMonthCell&) const = default;
};

class CalendarMonthGridModel : public KeyedRows<CalendarMonthCell> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmo::CalendarViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
public:
    enum Role { KeyRole = Qt::UserRole + 1, DayNumberRole, IsTodayRole, IsCurrentMonthRole, DotTonesRole, MoreTextRole,
        UnscheduledDotsRole };

    explicit CalendarMonthGridModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    CalendarViewModel* viewModel() const { return m_viewModel; }
    void setViewModel(CalendarViewModel* viewModel);

    // Opens the cell's day in the day view.
    Q_INVOKABLE void selectDay(int row);

signals:
    void viewModelChanged();

private:
    void rebuild();

    QPointer<CalendarViewModel> m_viewModel;
};

} // namespace velmo
