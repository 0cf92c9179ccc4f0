#include "persistence/PersistedWait.h"

namespace velmo {

const ModelSchema& PersistedWait::modelSchema()
{
    static const ModelSchema schema{
        QStringLiteral("PersistedWait"),
        {
            {.name = QStringLiteral("childId"), .type = FieldType::text, .unique = true},
            {.name = QStringLiteral("callerId"), .type = FieldType::text, .indexed = true},
            {.name = QStringLiteral("childName"), .type = FieldType::text},
            {.name = QStringLiteral("givenAt"), .type = FieldType::date},
            {.name = QStringLiteral("givenOrder"), .type = FieldType::integer},
        },
        [] { return std::make_shared<PersistedWait>(); }};
    return schema;
}

PersistedWait::PersistedWait() : StoredObject(modelSchema()) {}

std::shared_ptr<PersistedWait> PersistedWait::create(const QString& childId, const QString& callerId,
                                                     const QString& childName, const QDateTime& givenAt, qint64 givenOrder)
{
    auto row = std::make_shared<PersistedWait>();
    row->setChildId(childId);
    row->setCallerId(callerId);
    row->setChildName(childName);
    row->setGivenAt(givenAt);
    row->setGivenOrder(givenOrder);
    return row;
}

} // namespace velmo
