#pragma once
// The rows a list showed after its last read, in their order, handed to the
// worker with the next read so that a row is built again only when its record
// changed. A read mostly finds the rows as they were and where they were: a
// row is looked for at its old place first, by the id's bytes as the store
// holds them (no string is made for it), and only a row that moved is looked
// up by id. When every row is found unchanged at its old place, the next read
// is handed the lists of the last one as they are, still shared, and so is
// the view.
#include "ui/controls/RecordRowModel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUtf8StringView>

namespace velmo {

// `Known` is what tells, besides the id, that a row is unchanged.
template <typename Known>
class MemoryListedRows {
public:
    // What a read leaves for the next one: three lists in the rows' order.
    struct State {
        QList<QByteArray> ids; // UTF-8, as the store holds them
        QList<Known> known;
        QList<RecordRow> rows;
    };

    explicit MemoryListedRows(const State& last) : m_last(last) {}

    // Lists the last read's row of `id` again when `unchanged(known)` holds.
    template <typename Unchanged>
    bool relist(QUtf8StringView id, Unchanged unchanged)
    {
        if (m_inOrder && m_inOrderCount < m_last.ids.size() && QUtf8StringView(m_last.ids[m_inOrderCount]) == id) {
            if (!unchanged(m_last.known[m_inOrderCount]))
                return false;
            ++m_inOrderCount;
            return true;
        }
        const qsizetype at = lastIndexOf(id);
        if (at < 0 || !unchanged(m_last.known[at]))
            return false;
        append(m_last.ids[at], m_last.known[at], m_last.rows[at]);
        return true;
    }
    // Lists a row built afresh.
    void list(QByteArray id, Known known, RecordRow row)
    {
        append(std::move(id), std::move(known), std::move(row));
    }
    // Keeps the next place for a row built after the read, by fill().
    qsizetype listLater(QByteArray id)
    {
        append(std::move(id), Known(), RecordRow());
        return m_next.rows.size() - 1;
    }
    void fill(qsizetype place, Known known, RecordRow row)
    {
        m_next.known[place] = std::move(known);
        m_next.rows[place] = std::move(row);
    }

    State result() const
    {
        if (!m_inOrder)
            return m_next;
        if (m_inOrderCount == m_last.ids.size())
            return m_last;
        return {m_last.ids.first(m_inOrderCount), m_last.known.first(m_inOrderCount),
                m_last.rows.first(m_inOrderCount)};
    }

private:
    void append(QByteArray id, Known known, RecordRow row)
    {
        if (m_inOrder) {
            // The rows so far stood where they were: they start the new lists.
            m_next = result();
            m_inOrder = false;
        }
        m_next.ids.append(std::move(id));
        m_next.known.append(std::move(known));
        m_next.rows.append(std::move(row));
    }

    qsizetype lastIndexOf(QUtf8StringView id)
    {
        if (m_index.isEmpty() && !m_last.ids.isEmpty()) {
            m_index.reserve(m_last.ids.size());
            for (qsizetype i = 0; i < m_last.ids.size(); ++i)
                m_index.insert(m_last.ids[i], i);
        }
        // A key over the view's bytes, without a copy, for the look-up alone.
        return m_index.value(QByteArray::fromRawData(reinterpret_cast<const char*>(id.data()), id.size()), -1);
    }

    const State& m_last;
    State m_next;
    bool m_inOrder = true;
    qsizetype m_inOrderCount = 0; // rows found unchanged at their old places, while all were
    QHash<QByteArray, qsizetype> m_index;
};

} // namespace velmo
