#pragma once
// What the environment uses of the memory service: bootstraps, with and
// without a project's template ontology.
#include "core/Result.h"

#include <QString>
#include <optional>

namespace velmo {

class MemoryServiceLink {
public:
    struct TemplateCounts {
        int entityTypes = 0;
        int relationTypes = 0;
    };
    virtual ~MemoryServiceLink() = default;
    // The failure's description; none on success.
    virtual std::optional<QString> bootstrap() = 0;
    // Imports "<folder>/entity-types" and "relation-types" as "template:<name>" and bootstraps with it.
    virtual Result<TemplateCounts, QString> bootstrapWithTemplate(const QString& name, const QString& folder) = 0;
};

} // namespace velmo
