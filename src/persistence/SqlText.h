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

// Fields the objects write (all but the references the store keeps in step).
QList<int> writableFields(const ModelSchema& schema);
QString selectColumns(const ModelSchema& schema); // "pk", then every field in order
QString insertStatement(const ModelSchema& schema);
QString updateStatement(const ModelSchema& schema, const QList<int>& fields);

} // namespace velmo::sql
