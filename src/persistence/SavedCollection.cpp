#include "persistence/SavedCollection.h"

#include "persistence/ModelContext.h"
#include "persistence/SavedHookFormula.h"

namespace velmo {

const ModelSchema& SavedCollection::modelSchema()
{
    static const ModelSchema schema{
        QStringLiteral("SavedCollection"),
        {
            {.name = QStringLiteral("id"), .type = FieldType::text, .unique = true},
            {.name = QStringLiteral("name"), .type = FieldType::text},
            {.name = QStringLiteral("descriptionText"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("createdAt"), .type = FieldType::date},
            {.name = QStringLiteral("updatedAt"), .type = FieldType::date},
        },
        [] { return std::make_shared<SavedCollection>(); }};
    return schema;
}

SavedCollection::SavedCollection() : StoredObject(modelSchema()) {}

std::shared_ptr<SavedCollection> SavedCollection::create(const QString& id, const QString& name, const QDateTime& createdAt)
{
    auto collection = std::make_shared<SavedCollection>();
    collection->setId(id);
    collection->setName(name);
    collection->setCreatedAt(createdAt);
    collection->setUpdatedAt(createdAt);
    return collection;
}

QList<std::shared_ptr<SavedHookFormula>> SavedCollection::formulas() const
{
    if (!context())
        return {};
    auto result = context()->fetch<SavedHookFormula>(FetchDescriptor{Predicate::equals(QStringLiteral("collection"), id()), {}, std::nullopt});
    return result ? result.value() : QList<std::shared_ptr<SavedHookFormula>>{};
}

void SavedCollection::addFormula(const std::shared_ptr<SavedHookFormula>& formula)
{
    if (formula)
        formula->setCollection(std::static_pointer_cast<SavedCollection>(const_cast<SavedCollection*>(this)->shared_from_this()));
}

} // namespace velmo
