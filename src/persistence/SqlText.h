#pragma once
// The SQL text the store runs. Only class and field names (checked as plain
// identifiers when the store opens) and "?" placeholders ever appear in it.
#include "persistence/ModelSchema.h"

#include <QStringList>

namespace velmo::sql {

QString quoted(const QString& identifier);
QString createTable(const ModelSchema& schema);
QString addColumn(const ModelSchema& schema, const ModelField& field);
QStringList indexesAndTriggers(const ModelSchema& schema);
// The indexes the class declares (single fields and composites), by field
// lists, and their names in the store.
QList<QStringList> declaredIndexes(const ModelSchema& schema);
QStringList declaredIndexNames(const ModelSchema& schema);
// Whether an index of this name on the class's table is one the store makes
// (and so one it removes once the class no longer declares it).
bool isStoreIndexName(const ModelSchema& schema, const QString& name);

// Fields the objects write (all but the references the store keeps in step).
QList<int> writableFields(const ModelSchema& schema);
QString selectColumns(const ModelSchema& schema); // "pk", then every field in order
// Binds the writable fields in order (parameter k + 1 for the k-th); each
// kept reference is filled from its link field's parameter.
QString insertStatement(const ModelSchema& schema);
QString updateStatement(const ModelSchema& schema, const QList<int>& fields);

} // namespace velmo::sql
