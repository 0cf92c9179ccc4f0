#pragma once
// Why the memory service could not bootstrap or read its ontology.
#include <QString>

namespace velmo {

enum class MemoryError {
    storeFailed,       // reading or saving the store failed
    layerUnreadable,   // a stored ontology layer could not be read or written
    overlayMissing,    // the organisation overlay was missing after its bootstrap
};

QString describe(MemoryError error);

struct MemoryFailure {
    MemoryError error = MemoryError::storeFailed;
    QString detail;

    // The fixed text, followed by ": " and the detail when there is one.
    QString description() const;
};

} // namespace velmo
