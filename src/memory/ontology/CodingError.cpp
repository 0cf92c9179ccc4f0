#include "memory/ontology/CodingError.h"

namespace velmo {

namespace {

QString where(const QString& path)
{
    return path.isEmpty() ? QStringLiteral("the top level") : QStringLiteral("`%1`").arg(path);
}

} // namespace

QString describe(const CodingError& error)
{
    switch (error.kind) {
    case CodingError::Kind::keyNotFound:
        return QStringLiteral("Missing required key at %1.").arg(where(error.path));
    case CodingError::Kind::valueNotFound:
        return QStringLiteral("Null where a value is required at %1; expected %2.").arg(where(error.path), error.detail);
    case CodingError::Kind::typeMismatch:
        return QStringLiteral("Type mismatch at %1: expected %2.").arg(where(error.path), error.detail);
    case CodingError::Kind::dataCorrupted:
        return QStringLiteral("Data corrupted at %1: %2.").arg(where(error.path), error.detail);
    case CodingError::Kind::invalidValue:
        return QStringLiteral("Invalid value at %1: %2.").arg(where(error.path), error.detail);
    case CodingError::Kind::malformedJson:
        return QStringLiteral("Malformed JSON: %1.").arg(error.detail);
    }
    return {};
}

QString codingPath(const QString& parent, const QString& key)
{
    return parent.isEmpty() ? key : parent + QLatin1Char('.') + key;
}

QString codingPath(const QString& parent, qsizetype index)
{
    return parent + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

} // namespace velmo
