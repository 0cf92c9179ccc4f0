#pragma once
// One write transaction as the list of transactions reads it, straight off
// the store's statement while the read visits its row: the columns its rows
// show and search, never the payload. Each column is converted only when
// asked for.
#include "persistence/SqliteStatement.h"

#include <QDateTime>
#include <QStringList>

namespace velmo {

class MemoryTransactionListing {
public:
    // The columns the read selects, in the order the accessors read them.
    static const QString& columns();

    explicit MemoryTransactionListing(const SqliteStatement& row) : m_row(row) {}

    QString id() const { return m_row.text(0); }
    // The id's UTF-8 bytes as the store holds them: without a copy, or copied.
    QUtf8StringView rawId() const { return QUtf8StringView(m_row.utf8(0)); }
    QByteArray rawIdBytes() const { return m_row.bytes(0); }
    QDateTime timestamp() const;
    QString operation() const { return m_row.text(2); }
    QString validationOutcome() const { return m_row.text(3); }
    // As MemoryWriteTransaction::isAccepted, without making the text.
    bool isAccepted() const { return m_row.utf8(3) == "ok"; }
    QString agentId() const { return m_row.text(4); }
    QStringList affectedEntityIds() const;
    qsizetype affectedEntityCount() const;
    qsizetype affectedRelationCount() const;

private:
    const SqliteStatement& m_row;
};

} // namespace velmo
