#include "persistence/ModelRegistry.h"

#include "persistence/PersistenceModels.h"

namespace velmo {

ModelRegistry& ModelRegistry::shared()
{
    static ModelRegistry registry;
    return registry;
}

ModelRegistry::ModelRegistry()
{
    registerPersistenceModels(*this);
}

bool ModelRegistry::add(const ModelSchema& schema)
{
    if (!find(schema.className))
        m_classes.append(&schema);
    return true;
}

QList<const ModelSchema*> ModelRegistry::classes() const { return m_classes; }

const ModelSchema* ModelRegistry::find(const QString& className) const
{
    for (const ModelSchema* s : m_classes)
        if (s->className == className)
            return s;
    return nullptr;
}

} // namespace velmo
