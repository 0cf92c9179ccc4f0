#include "memory/store/MemoryEntityListing.h"

#include "memory/store/MemoryTextList.h"

namespace velmo {

const QString& MemoryEntityListing::columns()
{
    static const QString columns =
        QStringLiteral(R"("id", "typeName", "lastUpdateTxnId", "deletedAt", "attributesJSON", "labels")");
    return columns;
}

QString MemoryEntityListing::typeName(const QString& recent) const
{
    return !recent.isEmpty() && QAnyStringView::equal(QUtf8StringView(m_row.utf8(1)), recent) ? recent : m_row.text(1);
}

QStringList MemoryEntityListing::labels() const
{
    return memoryTextListFrom(m_row.bytes(5));
}

} // namespace velmo
