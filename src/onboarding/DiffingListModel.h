#pragma once
// A list model that takes a new list as row changes, position by position:
// rows past the new end are removed, changed rows announced, new rows
// appended. Delegates and scroll positions survive a reload that way.
#include <QAbstractListModel>
#include <QList>

namespace velmo {

class DiffingListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    template <typename T>
    void applyRows(QList<T>& rows, const QList<T>& next)
    {
        const int oldCount = static_cast<int>(rows.size());
        const int newCount = static_cast<int>(next.size());
        if (newCount < oldCount) {
            beginRemoveRows({}, newCount, oldCount - 1);
            rows.resize(newCount);
            endRemoveRows();
        }
        for (int row = 0; row < std::min(oldCount, newCount); ++row) {
            if (rows.at(row) == next.at(row))
                continue;
            rows[row] = next.at(row);
            emit dataChanged(index(row), index(row));
        }
        if (newCount > oldCount) {
            beginInsertRows({}, oldCount, newCount - 1);
            rows.append(next.mid(oldCount));
            endInsertRows();
        }
    }
};

} // namespace velmo
