#include "persistence/StoreError.h"

namespace velmo {

QString describe(StoreError error)
{
    switch (error) {
    case StoreError::openFailed: return QStringLiteral("The store could not be opened");
    case StoreError::schemaFailed: return QStringLiteral("The store's tables could not be prepared");
    case StoreError::unknownClass: return QStringLiteral("Unknown model class");
    case StoreError::unknownField: return QStringLiteral("Unknown field");
    case StoreError::invalidValue: return QStringLiteral("Invalid value for field");
    case StoreError::queryFailed: return QStringLiteral("The fetch failed");
    case StoreError::constraintFailed: return QStringLiteral("The save broke a constraint of the store");
    case StoreError::recordDeleted: return QStringLiteral("The record was deleted before the save");
    case StoreError::saveFailed: return QStringLiteral("The save failed");
    }
    return QStringLiteral("Unknown store error");
}

QString StoreFailure::description() const
{
    return detail.isEmpty() ? describe(error) : describe(error) + QStringLiteral(": ") + detail;
}

} // namespace velmo
