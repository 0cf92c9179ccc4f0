#pragma once
// A list model's rows brought to a new list by removes, moves and inserts
// keyed by each row's `key`; only rows whose content changed are redrawn. Keys
// are looked up in a hash, so a refresh of thousands of rows stays linear when
// rows keep their relative order (the usual case: new writes at the top).
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

namespace velmo {

template <typename Row>
class KeyedRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }

    // The row index of a key, or -1.
    int indexOfKey(const QString& key) const
    {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].key == key)
                return i;
        }
        return -1;
    }

protected:
    void applyRows(QList<Row> rows)
    {
        if (sameKeys(rows)) {
            // The usual refresh: the same rows in the same order, some changed.
            for (int i = 0; i < rows.size(); ++i)
                updateRow(i, std::move(rows[i]));
            return;
        }
        QSet<QString> wanted;
        wanted.reserve(rows.size());
        for (const Row& row : rows)
            wanted.insert(row.key);
        removeUnwanted(wanted);

        QSet<QString> present;
        present.reserve(m_rows.size());
        for (const Row& row : m_rows)
            present.insert(row.key);

        for (int i = 0; i < rows.size(); ++i) {
            if (i < m_rows.size() && m_rows[i].key == rows[i].key) {
                updateRow(i, std::move(rows[i]));
                continue;
            }
            if (!present.contains(rows[i].key)) {
                beginInsertRows({}, i, i);
                m_rows.insert(i, std::move(rows[i]));
                endInsertRows();
                continue;
            }
            int from = i + 1;
            while (m_rows[from].key != rows[i].key)
                ++from;
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            updateRow(i, std::move(rows[i]));
        }
    }

    QList<Row> m_rows;

private:
    bool sameKeys(const QList<Row>& rows) const
    {
        if (rows.size() != m_rows.size())
            return false;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].key != m_rows[i].key)
                return false;
        }
        return true;
    }

    void removeUnwanted(const QSet<QString>& wanted)
    {
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (wanted.contains(m_rows[i].key))
                continue;
            int first = i;
            while (first > 0 && !wanted.contains(m_rows[first - 1].key))
                --first;
            beginRemoveRows({}, first, i);
            m_rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first;
        }
    }

    void updateRow(int i, Row row)
    {
        if (m_rows[i] == row)
            return;
        m_rows[i] = std::move(row);
        emit dataChanged(index(i), index(i));
    }
};

} // namespace velmo
