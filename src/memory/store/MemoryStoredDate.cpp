#include "memory/store/MemoryStoredDate.h"

#include "core/Iso8601.h"

namespace velmo {

QDateTime memoryStoredDate(QByteArrayView utf8)
{
    if (const std::optional<QDateTime> stored = readStoredDateTime(utf8))
        return *stored;
    return QDateTime::fromString(QString::fromUtf8(utf8), Qt::ISODateWithMs);
}

} // namespace velmo
