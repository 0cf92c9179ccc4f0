#include "persistence/PersistedDraft.h"

namespace velmo {

const ModelSchema& PersistedDraft::modelSchema()
{
    static const ModelSchema schema{
        QStringLiteral("PersistedDraft"),
        {
            {.name = QStringLiteral("id"), .type = FieldType::text, .unique = true},
            {.name = QStringLiteral("title"), .type = FieldType::text},
            {.name = QStringLiteral("contentText"), .type = FieldType::text},
            {.name = QStringLiteral("status"), .type = FieldType::text},
            {.name = QStringLiteral("lastSyncedAt"), .type = FieldType::date, .optional = true},
            {.name = QStringLiteral("locallyModified"), .type = FieldType::boolean},
        },
        [] { return std::make_shared<PersistedDraft>(); }};
    return schema;
}

PersistedDraft::PersistedDraft() : StoredObject(modelSchema()) {}

} // namespace velmo
