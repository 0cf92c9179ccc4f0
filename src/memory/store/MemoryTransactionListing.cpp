#include "memory/store/MemoryTransactionListing.h"

#include "memory/store/MemoryStoredDate.h"
#include "memory/store/MemoryTextList.h"

namespace velmo {

const QString& MemoryTransactionListing::columns()
{
    static const QString columns = QStringLiteral(
        R"("id", "timestamp", "operation", "validationOutcome", "agentId", "affectedEntityIds", "affectedRelationIds")");
    return columns;
}

QDateTime MemoryTransactionListing::timestamp() const
{
    return memoryStoredDate(m_row.utf8(1));
}

QStringList MemoryTransactionListing::affectedEntityIds() const
{
    return memoryTextListFrom(m_row.utf8(5));
}

qsizetype MemoryTransactionListing::affectedEntityCount() const
{
    return memoryTextListSize(m_row.utf8(5));
}

qsizetype MemoryTransactionListing::affectedRelationCount() const
{
    return memoryTextListSize(m_row.utf8(6));
}

} // namespace velmo
