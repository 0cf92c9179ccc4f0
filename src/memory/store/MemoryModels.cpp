#include "memory/store/MemoryModels.h"

#include "persistence/ModelRegistry.h"

namespace velmo {
namespace {

ModelField field(const char* name, FieldType type, bool optional = false)
{
    ModelField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.optional = optional;
    return f;
}

ModelField uniqueId()
{
    ModelField f = field("id", FieldType::text);
    f.unique = true;
    return f;
}

ModelField indexed(ModelField f)
{
    f.indexed = true;
    return f;
}

ModelSchema schema(const char* className, QList<ModelField> fields)
{
    ModelSchema s;
    s.className = QString::fromLatin1(className);
    s.fields = std::move(fields);
    s.stableKeys = false; // memory records are never deleted and are held by id, not by key
    return s;
}

} // namespace

const ModelSchema& memoryEntitySchema()
{
    static const ModelSchema s = schema(
        "MemoryEntity",
        // typeName has no index of its own: the graph store's (typeName, updatedAt) one serves it.
        {uniqueId(), field("typeName", FieldType::text), field("attributesJSON", FieldType::bytes),
         field("labels", FieldType::stringList), field("createdAt", FieldType::date),
         indexed(field("updatedAt", FieldType::date)), field("createdByAgent", FieldType::text),
         field("lastUpdatedByAgent", FieldType::text), field("creationTxnId", FieldType::text),
         field("lastUpdateTxnId", FieldType::text), field("deletedAt", FieldType::date, true),
         field("deletedByAgent", FieldType::text, true), field("deletionTxnId", FieldType::text, true),
         field("bodyPath", FieldType::text, true)});
    return s;
}

const ModelSchema& memoryRelationSchema()
{
    static const ModelSchema s = schema(
        "MemoryRelation",
        {uniqueId(), field("typeName", FieldType::text), indexed(field("sourceId", FieldType::text)),
         indexed(field("targetId", FieldType::text)), field("weight", FieldType::real, true),
         field("attributesJSON", FieldType::bytes), indexed(field("createdAt", FieldType::date)),
         field("createdByAgent", FieldType::text), field("creationTxnId", FieldType::text),
         field("deletedAt", FieldType::date, true), field("deletedByAgent", FieldType::text, true),
         field("deletionTxnId", FieldType::text, true)});
    return s;
}

const ModelSchema& memoryWriteTransactionSchema()
{
    static const ModelSchema s = schema(
        "MemoryWriteTransaction",
        {uniqueId(), indexed(field("timestamp", FieldType::date)), field("agentId", FieldType::text),
         field("executionId", FieldType::text), field("operation", FieldType::text),
         field("inputPayloadJSON", FieldType::bytes), field("validationOutcome", FieldType::text),
         field("validationErrorsJSON", FieldType::bytes, true), field("affectedEntityIds", FieldType::stringList),
         field("affectedRelationIds", FieldType::stringList), field("reverted", FieldType::boolean),
         field("revertedAt", FieldType::date, true), field("revertedByTxnId", FieldType::text, true),
         field("note", FieldType::text, true)});
    return s;
}

const ModelSchema& memoryOntologyRecordSchema()
{
    static const ModelSchema s =
        schema("MemoryOntologyRecord",
               {uniqueId(), field("version", FieldType::text), field("extendsId", FieldType::text, true),
                field("contentJSON", FieldType::bytes), field("loadedAt", FieldType::date),
                field("lastModifiedAt", FieldType::date)});
    return s;
}

QList<const ModelSchema*> memoryModelSchemas()
{
    return {&memoryEntitySchema(), &memoryRelationSchema(), &memoryWriteTransactionSchema(),
            &memoryOntologyRecordSchema()};
}

void registerMemoryModels()
{
    for (const ModelSchema* s : memoryModelSchemas())
        ModelRegistry::shared().add(*s);
}

} // namespace velmo
