#include "memory/store/MemoryFailure.h"

namespace velmo {

QString describe(MemoryError error)
{
    switch (error) {
    case MemoryError::storeFailed: return QStringLiteral("The memory store could not be read or saved");
    case MemoryError::layerUnreadable: return QStringLiteral("An ontology layer could not be read or written");
    case MemoryError::overlayMissing: return QStringLiteral("Org overlay missing after bootstrap");
    }
    return {};
}

QString MemoryFailure::description() const
{
    return detail.isEmpty() ? describe(error) : describe(error) + QStringLiteral(": ") + detail;
}

} // namespace velmo
