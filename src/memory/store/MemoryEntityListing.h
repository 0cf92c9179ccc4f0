#pragma once
// One entity as a list of entities reads it, straight off the store's
// statement while the read visits its row. Each column is converted only when
// asked for, so a list that finds the row unchanged pays for its keys alone.
#include "persistence/SqliteStatement.h"

#include <QAnyStringView>
#include <QStringList>

namespace velmo {

class MemoryEntityListing {
public:
    // The columns the read selects, in the order the accessors read them.
    static const QString& columns();

    explicit MemoryEntityListing(const SqliteStatement& row) : m_row(row) {}

    QString id() const { return m_row.text(0); }
    // The id's UTF-8 bytes as the store holds them: without a copy, or copied.
    QUtf8StringView rawId() const { return QUtf8StringView(m_row.utf8(0)); }
    QByteArray rawIdBytes() const { return m_row.bytes(0); }
    // The type name; `recent` itself when it is the same name (rows of one
    // type often come in runs), so that a run shares one string.
    QString typeName(const QString& recent = {}) const;
    QByteArray lastUpdateTxnId() const { return m_row.bytes(2); }
    // Whether the last update's transaction id has these UTF-8 bytes.
    bool hasLastUpdateTxnId(const QByteArray& txnId) const { return m_row.utf8(2) == QByteArrayView(txnId); }
    bool isLive() const { return m_row.isNull(3); }
    QByteArray attributesJSON() const { return m_row.bytes(4); }
    QStringList labels() const;

private:
    const SqliteStatement& m_row;
};

} // namespace velmo
