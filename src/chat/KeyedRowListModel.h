#pragma once
// A list model whose rows each carry a stable id. A new list is applied as row
// removes, moves, inserts and dataChanged by id, so a change to one row (an
// answer streaming into a long thread) touches that row alone, and the view's
// delegates and scroll position survive.
#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

namespace velmo {

// `Row` has `QString rowId() const` and `operator==`.
template <typename Row>
class KeyedRowListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

protected:
    enum class Applied {
        unchanged,   // every row the same
        inPlace,     // the same ids in the same order, some rows changed
        reordered,   // rows came, went or moved
        replaced,    // none of the earlier rows kept, and some rows now
    };

    Applied applyRows(const QList<Row>& rows)
    {
        if (sameIds(rows))
            return updateInPlace(rows) ? Applied::inPlace : Applied::unchanged;
        removeMissing(rows);
        const bool replaced = m_rows.isEmpty() && !rows.isEmpty();
        QSet<QString> present;
        present.reserve(m_rows.size());
        for (const Row& row : std::as_const(m_rows))
            present.insert(row.rowId());
        for (int i = 0; i < rows.size();) {
            if (i < m_rows.size() && m_rows[i].rowId() == rows[i].rowId()) {
                replaceIfChanged(i, rows[i]);
                ++i;
                continue;
            }
            if (present.contains(rows[i].rowId())) {
                int from = i + 1;
                while (m_rows[from].rowId() != rows[i].rowId())
                    ++from;
                moveUp(from, i);
                continue; // the moved row is compared on the next pass
            }
            int end = i + 1;
            while (end < rows.size() && !present.contains(rows[end].rowId()))
                ++end;
            insertRun(i, rows.mid(i, end - i));
            i = end;
        }
        return replaced ? Applied::replaced : Applied::reordered;
    }

    QList<Row> m_rows;

private:
    bool sameIds(const QList<Row>& rows) const
    {
        if (rows.size() != m_rows.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].rowId() != m_rows[i].rowId())
                return false;
        return true;
    }

    bool updateInPlace(const QList<Row>& rows)
    {
        bool changed = false;
        for (int i = 0; i < rows.size(); ++i)
            changed = replaceIfChanged(i, rows[i]) || changed;
        return changed;
    }

    bool replaceIfChanged(int i, const Row& row)
    {
        if (m_rows[i] == row)
            return false;
        m_rows[i] = row;
        emit this->dataChanged(this->index(i), this->index(i));
        return true;
    }

    void removeMissing(const QList<Row>& rows)
    {
        QSet<QString> wanted;
        wanted.reserve(rows.size());
        for (const Row& row : rows)
            wanted.insert(row.rowId());
        // Bottom up, one signal per contiguous run.
        for (int last = int(m_rows.size()) - 1; last >= 0;) {
            if (wanted.contains(m_rows[last].rowId())) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !wanted.contains(m_rows[first - 1].rowId()))
                --first;
            this->beginRemoveRows({}, first, last);
            m_rows.remove(first, last - first + 1);
            this->endRemoveRows();
            last = first - 1;
        }
    }

    void insertRun(int at, const QList<Row>& rows)
    {
        this->beginInsertRows({}, at, at + int(rows.size()) - 1);
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_rows.insert(at + i, rows[i]);
        this->endInsertRows();
    }

    void moveUp(int from, int to)
    {
        // Only ever moves a later row up to `to`.
        this->beginMoveRows({}, from, from, {}, to);
        m_rows.move(from, to);
        this->endMoveRows();
    }
};

} // namespace velmo
