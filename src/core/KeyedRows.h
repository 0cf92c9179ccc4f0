#pragma once
// A list model's rows brought to a new list by removes, moves and inserts
// keyed by each row's `key`; only rows whose content changed are redrawn, and
// neighbouring new rows arrive as one insert, so a view takes a first fill of
// thousands of rows in one change. Keys are looked up in a hash, so a refresh
// of thousands of rows stays linear when rows keep their relative order (the
// usual case: new writes at the top). A key may repeat: its rows keep their
// order among themselves.
//
// `rowKey` reads a row's key: a member (by default `key`) or a const member
// function, as `&Row::id` or `&Row::rowId`.
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <functional>
#include <utility>

namespace velmo {

template <typename Row, auto rowKey = &Row::key>
class KeyedRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }

    // The row index of a key, or -1.
    int indexOfKey(const QString& key) const
    {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (keyOf(m_rows[i]) == key)
                return i;
        }
        return -1;
    }

protected:
    enum class Applied {
        unchanged, // every row the same
        inPlace,   // the same keys in the same order, some rows changed
        reordered, // rows came, went or moved
        replaced,  // none of the earlier rows kept, and some rows now
    };

    static QString keyOf(const Row& row) { return std::invoke(rowKey, row); }

    Applied applyRows(QList<Row> rows)
    {
        // The very list shown, handed back: nothing changed.
        if (rows.constData() == m_rows.constData() && rows.size() == m_rows.size())
            return Applied::unchanged;
        if (m_rows.isEmpty()) {
            // A first fill: every row in one insert, with no keys to match.
            if (rows.isEmpty())
                return Applied::unchanged;
            beginInsertRows({}, 0, int(rows.size()) - 1);
            m_rows = std::move(rows);
            endInsertRows();
            return Applied::replaced;
        }
        if (sameKeys(rows)) {
            // The usual refresh: the same rows in the same order, some changed.
            bool changed = false;
            for (int i = 0; i < rows.size(); ++i)
                changed = updateRow(i, std::as_const(rows)[i]) || changed;
            // Equal now: the caller's list is kept, so handing it back again costs nothing.
            m_rows = std::move(rows);
            return changed ? Applied::inPlace : Applied::unchanged;
        }
        // A key may stand on several rows: rows are matched by key in order,
        // the n-th row of a key to its n-th row in the new list.
        QHash<QString, int> wanted;
        wanted.reserve(rows.size());
        for (const Row& row : rows)
            ++wanted[keyOf(row)];
        removeUnwanted(wanted);
        const bool replaced = m_rows.isEmpty() && !rows.isEmpty();

        // How many rows of each key are still ahead of the position being placed.
        QHash<QString, int> ahead;
        ahead.reserve(m_rows.size());
        for (const Row& row : m_rows)
            ++ahead[keyOf(row)];

        for (int i = 0; i < rows.size(); ++i) {
            const QString key = keyOf(std::as_const(rows)[i]);
            if (i < m_rows.size() && keyOf(std::as_const(m_rows)[i]) == key) {
                --ahead[key];
                updateRow(i, std::as_const(rows)[i]);
                continue;
            }
            // The key is ahead, and not at `i`: a later row holds it. The
            // search stops at the end, whatever the counts say.
            int from = i + 1;
            if (ahead.value(key) > 0) {
                while (from < m_rows.size() && keyOf(std::as_const(m_rows)[from]) != key)
                    ++from;
            }
            if (ahead.value(key) == 0 || from == m_rows.size()) {
                ahead.remove(key);
                i = insertRun(rows, i, ahead) - 1;
                continue;
            }
            --ahead[key];
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            updateRow(i, std::as_const(rows)[i]);
        }
        return replaced ? Applied::replaced : Applied::reordered;
    }

    // The rows from `first` on become `tail`; those before stay as they are.
    // Rows that keep their key at the start and at the end of the tail are
    // redrawn where they changed, and what lies between goes as one remove
    // and comes as one insert: a streamed change costs its own rows.
    void applyTail(int first, QList<Row> tail)
    {
        const int oldEnd = int(m_rows.size());
        const int oldCount = oldEnd - first;
        const int newCount = int(tail.size());
        int head = 0;
        while (head < std::min(oldCount, newCount)
               && keyOf(std::as_const(m_rows)[first + head]) == keyOf(std::as_const(tail)[head]))
            ++head;
        int back = 0;
        while (back < std::min(oldCount, newCount) - head
               && keyOf(std::as_const(m_rows)[oldEnd - 1 - back]) == keyOf(std::as_const(tail)[newCount - 1 - back]))
            ++back;
        for (int i = 0; i < head; ++i)
            updateRow(first + i, std::as_const(tail)[i]);
        const int at = first + head;
        if (const int gone = oldCount - head - back; gone > 0) {
            beginRemoveRows({}, at, at + gone - 1);
            m_rows.remove(at, gone);
            endRemoveRows();
        }
        if (const int added = newCount - head - back; added > 0) {
            beginInsertRows({}, at, at + added - 1);
            m_rows.insert(at, added, Row());
            for (int i = 0; i < added; ++i)
                m_rows[at + i] = std::move(tail[head + i]);
            endInsertRows();
        }
        for (int i = newCount - back; i < newCount; ++i)
            updateRow(first + i, std::as_const(tail)[i]);
    }

    QList<Row> m_rows;

private:
    bool sameKeys(const QList<Row>& rows) const
    {
        if (rows.size() != m_rows.size())
            return false;
        for (int i = 0; i < rows.size(); ++i) {
            if (keyOf(rows[i]) != keyOf(m_rows[i]))
                return false;
        }
        return true;
    }

    // Inserts the new rows from `first` on that hold no key still ahead, as
    // one change: a view takes a block of new rows at once, not row by row.
    // Returns the position after them.
    int insertRun(QList<Row>& rows, int first, const QHash<QString, int>& ahead)
    {
        int end = first + 1;
        while (end < rows.size() && ahead.value(keyOf(std::as_const(rows)[end])) == 0)
            ++end;
        beginInsertRows({}, first, end - 1);
        m_rows.insert(first, end - first, Row());
        for (int i = first; i < end; ++i)
            m_rows[i] = std::move(rows[i]);
        endInsertRows();
        return end;
    }

    // Drops the rows of keys the new list lacks, and a key's rows beyond its
    // count there (its last ones).
    void removeUnwanted(const QHash<QString, int>& wanted)
    {
        QHash<QString, int> kept;
        QList<bool> keep(m_rows.size(), false);
        for (int i = 0; i < m_rows.size(); ++i) {
            const QString key = keyOf(std::as_const(m_rows)[i]);
            int& count = kept[key];
            keep[i] = count < wanted.value(key);
            if (keep[i])
                ++count;
        }
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (keep[i])
                continue;
            int first = i;
            while (first > 0 && !keep[first - 1])
                --first;
            beginRemoveRows({}, first, i);
            m_rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first;
        }
    }

    bool updateRow(int i, const Row& row)
    {
        if (std::as_const(m_rows)[i] == row)
            return false;
        m_rows[i] = row;
        emit dataChanged(index(i), index(i));
        return true;
    }
};

} // namespace velmo
