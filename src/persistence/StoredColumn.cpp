#include "persistence/StoredColumn.h"

#include "core/Iso8601.h"
#include "persistence/ModelSchema.h"
#include "persistence/SqliteStatement.h"

#include <sqlite3.h>

namespace velmo {

QVariant readStoredColumn(const ModelField& field, const SqliteStatement& query, int column)
{
    return readStoredColumn(field, query, column, query.storageClass(column));
}

QVariant readStoredColumn(const ModelField& field, const SqliteStatement& query, int column, int stored)
{
    if (stored == SQLITE_NULL)
        return {};
    switch (field.type) {
    case FieldType::text:
    case FieldType::reference:
        if (stored == SQLITE_TEXT)
            return query.text(column); // an empty text reads as empty, never null
        break;
    case FieldType::integer:
        if (stored == SQLITE_INTEGER)
            return query.integer(column);
        break;
    case FieldType::boolean:
        if (stored == SQLITE_INTEGER)
            return query.integer(column) != 0;
        break;
    case FieldType::real:
        if (stored == SQLITE_FLOAT)
            return query.real(column);
        break;
    case FieldType::bytes:
        if (stored == SQLITE_BLOB)
            return query.bytes(column);
        break;
    case FieldType::date:
        if (stored == SQLITE_TEXT) {
            const QString text = query.text(column);
            if (const std::optional<QDateTime> written = readStoredDateTime(text))
                return *written;
            return decodeColumn(field, text);
        }
        break;
    case FieldType::stringList:
    case FieldType::uuid:
        break;
    }
    return decodeColumn(field, query.value(column));
}

} // namespace velmo
