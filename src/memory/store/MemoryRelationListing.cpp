#include "memory/store/MemoryRelationListing.h"

namespace velmo {

const QString& MemoryRelationListing::columns()
{
    static const QString columns =
        QStringLiteral(R"("id", "typeName", "deletedAt", "sourceId", "targetId", "weight")");
    return columns;
}

} // namespace velmo
