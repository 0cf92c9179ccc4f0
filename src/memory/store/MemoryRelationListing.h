#pragma once
// One relation as a list of relations reads it, straight off the store's
// statement while the read visits its row; each column is converted only
// when asked for.
#include "persistence/SqliteStatement.h"

#include <QAnyStringView>
#include <QString>
#include <optional>

namespace velmo {

class MemoryRelationListing {
public:
    // The columns the read selects, in the order the accessors read them.
    static const QString& columns();

    explicit MemoryRelationListing(const SqliteStatement& row) : m_row(row) {}

    QString id() const { return m_row.text(0); }
    // The id's UTF-8 bytes as the store holds them: without a copy, or copied.
    QUtf8StringView rawId() const { return QUtf8StringView(m_row.utf8(0)); }
    QByteArray rawIdBytes() const { return m_row.bytes(0); }
    // The type name; `recent` itself when it is the same name (rows of one
    // type often come in runs), so that a run shares one string.
    QString typeName(const QString& recent = {}) const
    {
        return !recent.isEmpty() && QAnyStringView::equal(QUtf8StringView(m_row.utf8(1)), recent) ? recent : m_row.text(1);
    }
    bool isLive() const { return m_row.isNull(2); }
    QString sourceId() const { return m_row.text(3); }
    QString targetId() const { return m_row.text(4); }
    std::optional<double> weight() const
    {
        return m_row.isNull(5) ? std::nullopt : std::optional<double>(m_row.real(5));
    }

private:
    const SqliteStatement& m_row;
};

} // namespace velmo
