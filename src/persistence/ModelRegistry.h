#pragma once
// The list of stored model classes the store opens with. The chat and content
// classes of this folder are always present; other areas add theirs before
// the store opens (see ObjectStore.h).
#include "persistence/ModelSchema.h"

#include <QList>

namespace velmo {

class ModelRegistry {
public:
    static ModelRegistry& shared();

    // Adds a class; a second registration of the same class name is ignored.
    // Returns true so it can initialise a static in a registering .cpp file.
    bool add(const ModelSchema& schema);
    QList<const ModelSchema*> classes() const;
    const ModelSchema* find(const QString& className) const;

private:
    ModelRegistry();
    QList<const ModelSchema*> m_classes;
};

} // namespace velmo
