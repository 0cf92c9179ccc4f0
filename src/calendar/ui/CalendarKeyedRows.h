#pragma once
// A list model's rows brought to a new list by removes, moves and inserts keyed
// by each row's `key`; rows whose data changed are redrawn, so delegates keep
// their state across a reload.
#include <QAbstractListModel>
#include <QList>
#include <algorithm>

namespace velmo {

template <typename Row>
class CalendarKeyedRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }

protected:
    void applyRows(const QList<Row>& rows)
    {
        const auto listed = [&rows](const QString& key) {
            return std::any_of(rows.cbegin(), rows.cend(), [&key](const Row& r) { return r.key == key; });
        };
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (listed(m_rows[i].key))
                continue;
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
        for (int i = 0; i < rows.size(); ++i) {
            int from = -1;
            for (int j = i; j < m_rows.size(); ++j) {
                if (m_rows[j].key == rows[i].key) {
                    from = j;
                    break;
                }
            }
            if (from > i) {
                beginMoveRows({}, from, from, {}, i);
                m_rows.move(from, i);
                endMoveRows();
            } else if (from < 0) {
                beginInsertRows({}, i, i);
                m_rows.insert(i, rows[i]);
                endInsertRows();
                continue;
            }
            if (!(m_rows[i] == rows[i])) {
                m_rows[i] = rows[i];
                emit dataChanged(index(i), index(i));
            }
        }
    }

    QList<Row> m_rows;
};

} // namespace velmo
