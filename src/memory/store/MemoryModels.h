#pragma once
// The four memory record classes as the object store knows them: their tables,
// fields in declaration order, the unique `id` and the indexes the graph reads
// use. Register them before the store opens.
#include "persistence/ModelSchema.h"

#include <QList>

namespace velmo {

const ModelSchema& memoryEntitySchema();
const ModelSchema& memoryRelationSchema();
const ModelSchema& memoryWriteTransactionSchema();
const ModelSchema& memoryOntologyRecordSchema();

QList<const ModelSchema*> memoryModelSchemas();

// Adds the four classes to ModelRegistry::shared(); harmless when repeated.
void registerMemoryModels();

} // namespace velmo
