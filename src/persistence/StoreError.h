#pragma once
// How the object store reports failures: a small error enum with fixed English
// texts, plus the engine's own message for the log.
#include <QString>

namespace velmo {

enum class StoreError {
    openFailed,        // the file could not be opened or is not a store
    schemaFailed,      // a table of a model class could not be created or matched
    unknownClass,      // a model class the store was not opened with
    unknownField,      // a predicate or sort named a field the class does not have
    invalidValue,      // a value of the wrong type for its field
    queryFailed,       // a fetch failed in the engine
    constraintFailed,  // a save broke a unique, not-null or reference rule
    recordDeleted,     // a changed object's record was deleted meanwhile
    saveFailed,        // any other failure of a save
};

QString describe(StoreError error);

struct StoreFailure {
    StoreError error = StoreError::queryFailed;
    QString detail; // the engine's text, empty when there is none

    // "<describe(error)>: <detail>", or the fixed text alone.
    QString description() const;
};

} // namespace velmo
