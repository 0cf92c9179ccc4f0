#pragma once
// A stored column read into its field's value straight from a statement.
#include <QVariant>

namespace velmo {

struct ModelField;
class SqliteStatement;

// The value `decodeColumn` gives for the same column, without building the
// column's value first: a column holding what the store writes for its field
// (text for texts and dates, an integer for numbers and flags, and so on) is
// read directly, and any other (older stores, other writers) goes through
// `decodeColumn`.
QVariant readStoredColumn(const ModelField& field, const SqliteStatement& query, int column);
// The same for a column whose storage class (SQLITE_TEXT and so on) the caller has read.
QVariant readStoredColumn(const ModelField& field, const SqliteStatement& query, int column, int storageClass);

} // namespace velmo
